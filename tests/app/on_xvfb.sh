#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: on_xvfb.sh COMMAND [ARG...]
# Runs COMMAND on a virtual X display of 1024 x 768 of its own and ends with COMMAND's status.
# The server picks a free display number itself and tells it once it takes connections, so tests
# started side by side never race for one number or wait on a signal that came too early; only
# clients with its cookie may connect.
set -euo pipefail
dir=$(mktemp -d)
server=
trap '[ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }; rm -rf "$dir"' EXIT
cookie=$(mcookie)
# The server takes every cookie of its file, whatever display the entry names.
touch "$dir/auth"
xauth -q -f "$dir/auth" add :0 . "$cookie"
mkfifo "$dir/number"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -auth "$dir/auth" 3>"$dir/number" \
  >"$dir/xvfb.log" 2>&1 &
server=$!
# The server writes its number once it is ready; it closes the pipe without one if it failed.
number=
read -r number <"$dir/number" || true
if [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$dir/auth" add ":$number" . "$cookie"
status=0
DISPLAY=:$number XAUTHORITY=$dir/auth "$@" || status=$?
exit "$status"
