#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the tool and opens its window on a demo game folder:
# demo/game holds ten saves with a few players each, and the tool's folder demo/game/quorvane
# (one level below them) holds the name lists.
# The path is worked out at run time; this names the file for shellcheck.
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages xvfb xauth
build="$QUORVANE_ROOT/build/run"
quorvane_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF

game="$QUORVANE_ROOT/demo/game"
# Made once; later runs keep the demo saves as the window left them.
[ -e "$game/save1.gam" ] || "$build/bin/quorvane-demo-game" "$game"
mkdir -p "$game/quorvane"
cp "$build/bin/tech.txt" "$build/bin/techfields.txt" "$game/quorvane/"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to open the window on; run it on a virtual one: xvfb-run -a bash tools/run.sh" >&2
  exit 1
fi
echo "Opening Quorvane on the demo game in $game (saves save1.gam to save10.gam)."
cd "$game/quorvane" || exit
exec "$build/bin/quorvane"
