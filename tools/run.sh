#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the tool and opens its window on a demo game folder:
# demo/game holds ten saves with a few players each, and the tool's folder demo/game/quorvane
# (one level below them) holds the name lists.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages "${QUORVANE_BUILD_PACKAGES[@]}" xvfb xauth
build="$QUORVANE_ROOT/build/run"
quorvane_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF

game="$QUORVANE_ROOT/demo/game"
# Made once; later runs keep the demo saves as the window left them.
[ -e "$game/save1.gam" ] || "$build/bin/quorvane-demo-game" "$game"
mkdir -p "$game/quorvane"
cp "$build/bin/tech.txt" "$build/bin/techfields.txt" "$game/quorvane/"

echo "Opening Quorvane on the demo game in $game (saves save1.gam to save10.gam)."
cd "$game/quorvane" || exit
# Without a display of its own (a server, a container, a fresh root), the window opens on a
# virtual X display, the one xvfb-run starts and ends with it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the window opens on a virtual one (Xvfb), where no one sees it; Ctrl+C ends it." >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$build/bin/quorvane"
fi
exec "$build/bin/quorvane"
