#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: windows_window_check.sh LINUX_BIN WINDOWS_BIN NAME_LISTS [GAME]
# quorvane.exe as a user starts it, under Wine on the display the caller gives (WINEPREFIX
# set by the caller), from its own folder as a Start menu entry starts it: --version answers;
# with --game-dir its window shows, Enter patches the game's first save with the same bytes as
# the Linux command line's (and so the Linux window's) patch for Slot 1 and Average, and Alt+F4
# ends it with 0. The game is a demo game made in a folder of its own with NAME_LISTS in its
# tool folder; or GAME, a game folder the caller made (with no quorvane folder of name lists,
# so that the program takes the ones beside it).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
linux=$1
windows=$2
names=$3
wine=$QUORVANE_WINE
work=$(mktemp -d)
game=${4:-$work/game}
pid=
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

version=$("$wine" "$windows/quorvane.exe" --version)
[[ $version == "quorvane "[0-9]* ]] || { echo "quorvane.exe --version: $version" >&2; exit 1; }

if [ $# -lt 4 ]; then
  "$linux/quorvane-demo-game" "$game" >/dev/null
  mkdir -p "$game/quorvane"
  cp "$names/tech.txt" "$names/techfields.txt" "$game/quorvane/"
fi
cp -r "$game" "$work/expected"
"$linux/quorvane-cli" patch --slot 1 --preset average --game-dir "$work/expected"
cp "$game/save1.gam" "$work/before.gam"

(cd "$windows" && exec "$wine" "$windows/quorvane.exe" --game-dir "$("$wine" winepath -w "$game")") &
pid=$!
# Each wait is for a state, for as long as the program runs, however busy the machine is. A
# search fails with BadWindow when a window it looks at goes away meanwhile (Wine makes and
# ends windows of its own while a program starts): that search is made again.
running() { kill -0 "$pid" 2>/dev/null || { echo "quorvane.exe ended early" >&2; exit 1; }; }
window=
while [ -z "$window" ]; do
  running
  window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null) || window=
  [ -n "$window" ] || sleep 0.2
done
window=${window%%$'\n'*}
xdotool windowfocus --sync "$window"
xdotool key Return
# The save changes once the command has run.
while cmp -s "$game/save1.gam" "$work/before.gam"; do
  running
  sleep 0.1
done
cmp "$game/save1.gam" "$work/expected/save1.gam"
for slot in 2 3 4 5 6 7 8 9 10; do cmp "$game/save$slot.gam" "$work/expected/save$slot.gam"; done
xdotool key alt+F4
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { echo "quorvane.exe ended with $status" >&2; exit 1; }
echo "quorvane.exe: Enter patched Slot 1 as the Linux command line does; Alt+F4 ended it with 0"
