#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: accessibility_test.sh QUORVANE DEMO_GAME
# The real window on a virtual display, read from outside through the accessibility bus
# (AT-SPI), as a screen reader reads it, in a D-Bus session of its own: accessible_tree.py
# prints the tree, checks the names, roles and order, and drives the window through it.
set -euo pipefail
quorvane=$1 demo=$2
tree=$(cd "$(dirname "$0")" && pwd)/accessible_tree.py
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/on_xvfb.sh" bash "$0" "$@"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${QUORVANE_OWN_BUS:-}" ]; then
  exec env QUORVANE_OWN_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
work=$(mktemp -d)
trap 'kill "${pid:-}" "${bus:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
"$demo" "$work/game" >/dev/null
(cd "$work" && exec env HOME="$work" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$quorvane" --game-dir "$work/game") &
pid=$!
# Debian's own Python, which python3-pyatspi is installed for; unbuffered, so that a hang ended
# by CTest's timeout shows all that was printed.
/usr/bin/python3 -u "$tree" quorvane "$pid"
