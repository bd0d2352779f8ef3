#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: wayland_window_test.sh QUORVANE DEMO_GAME [SCREENSHOT]
# The real program on a real Wayland compositor: weston, drawn into an X window on Xvfb so that
# xdotool's clicks reach it as a pointer would. Weston draws no title bars, so Qt draws its own,
# with minimise, maximise and close buttons at fixed places from the frame's top right corner.
# Each button of the window and of its failure box is clicked: maximise leaves the window at its
# size and the program alive (Enter still patches), the box's close button closes the box,
# minimise keeps the program running, and the window's close button ends it with 0. A Wayland
# display that cannot be reached is told in one line with exit status 1. SCREENSHOT, when given,
# is where the window is shown as the compositor drew it. Waits are for what must happen, however
# long a busy machine takes: they fail at once only if quorvane or weston has ended, and CTest's
# timeout ends a hang. A click that may be lost on a busy machine is repeated until its effect is
# seen.
set -euo pipefail
quorvane=$1 demo=$2 screenshot=${3:-}
frames=$(dirname "$0")/weston_frames.py

# A Wayland display that is not there: one line that names it and exit status 1.
runtime=$(mktemp -d)
status=0
said=$(env -u DISPLAY XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=no-such-display \
  "$quorvane" 2>&1) || status=$?
rmdir "$runtime"
if [ "$status" -ne 1 ] || [ "$said" != "quorvane: cannot open the display no-such-display" ]; then
  echo "quorvane on a Wayland display that is not there: exit $status, said: $said" >&2
  exit 1
fi

if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/on_xvfb.sh" bash "$0" "$@"
fi
screen_width=1024 width=800 height=600 background=204060
work=$(mktemp -d)
pids=()
# A quorvane left over is killed outright: one stuck in its shutdown no longer reads SIGTERM.
trap 'kill -KILL "${pid:-}" 2>/dev/null || true; kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A plain background, no panel and no animations: a window is what is not the background, and
# it shows whole the moment it is mapped.
cat >"$work/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff$background
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
EOF
weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --width=$width \
  --height=$height --socket=quorvane-test >"$work/weston.log" 2>&1 &
pids+=($!)
until [ -S "$XDG_RUNTIME_DIR/quorvane-test" ]; do
  kill -0 "${pids[0]}" 2>/dev/null || { echo "weston ended:" >&2; cat "$work/weston.log" >&2; exit 1; }
  sleep 0.1
done

# The failure box's own background is marked with a colour of its own, so that it can be found
# over the window.
mark=ff00ff
echo "QMessageBox { background-color: #$mark; }" >"$work/marked.qss"
run() {
  (cd "$work" && exec env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=quorvane-test \
    HOME="$work" "$quorvane" -stylesheet "$work/marked.qss" --game-dir "$work/game") \
    >"$work/quorvane.log" 2>&1 &
  pid=$!
}
alive() {
  kill -0 "$pid" 2>/dev/null || { echo "quorvane ended after $1:" >&2; cat "$work/quorvane.log" >&2; exit 1; }
}
# Prints the frame (left top right bottom) of the window alone, or of the marked box.
frame() {
  # The pointer is kept in the output's bottom right corner, which the frames leave out.
  xdotool mousemove $((width - 1)) $((height - 1))
  import -window root -depth 8 "rgb:$work/shot.rgb"
  python3 "$frames" "$work/shot.rgb" $screen_width $width $height $background "$@"
}
# Waits until the frame is `wanted` (a size "W H", or "none") and sets left top right bottom.
# Each frame it passes on the way is told, so that a hang ended by CTest's timeout shows where
# it stood.
await() {
  local wanted=$1 found told=
  shift
  while :; do
    found=$(frame "$@")
    if [ "$found" = none ]; then
      [ "$wanted" = none ] && return 0
    else
      read -r left top right bottom <<<"$found"
      [ "$wanted" = "$((right - left + 1)) $((bottom - top + 1))" ] && return 0
      [ "$wanted" = any ] && return 0
    fi
    alive "waiting for $wanted"
    [ "$found" = "$told" ] || echo "the frame is $found, not yet $wanted" >&2
    told=$found
    sleep 0.2
  done
}
# Qt's title bar: 30 pixels high, buttons 18 wide, 5 apart, 8 from the frame's right edge.
click() {
  local offset
  case $1 in
    close) offset=16 ;;
    maximise) offset=39 ;;
    minimise) offset=62 ;;
  esac
  xdotool mousemove $((right - offset)) $((top + 15)) click 1
}
# Clicks the button $1 until the frame is `wanted` ($2, as for await, with await's further
# arguments): a click can be lost on the way to a busy client, and a second one, where the
# first only came late, falls on what is behind the closed window. Each frame taken is a fresh
# look, so a click is repeated only once a frame after it still shows the window.
clickUntil() {
  local button=$1 wanted=$2 found
  shift 2
  while :; do
    click "$button"
    found=$(frame "$@")
    [ "$found" = "$wanted" ] && return 0
    alive "the $button button"
    echo "the frame is $found after the $button button, clicking it again" >&2
    read -r left top right bottom <<<"$found"
  done
}
awaitPatch() {
  local told=
  while cmp -s "$work/game/save1.gam" "$work/before.gam"; do
    alive "$1"
    [ -n "$told" ] || { echo "Enter has not patched yet after $1" >&2; told=1; }
    sleep 0.1
  done
}
awaitExit() {
  echo "waiting for quorvane to end" >&2
  status=0
  wait "$pid" || status=$?
  pid=
}

"$demo" "$work/game" >/dev/null
cp "$work/game/save1.gam" "$work/before.gam"
# The window's 488 x 192 within Qt's title bar and borders.
windowSize="494 225"
run
await "$windowSize"
[ -z "$screenshot" ] || import -window root -crop ${width}x${height}+0+0 "$screenshot"

# Maximise leaves the window as it is; the keys then repaint it (the compositor checks each
# new picture against what it was told) and Enter patches.
click maximise
await "$windowSize"
xdotool key Tab shift+Tab Return
awaitPatch "maximise"

# The failure box: maximise leaves it as it is, also once another window took the focus from
# it and it was drawn again; its close button closes it.
mv "$work/game/save1.gam" "$work/saved.gam"
xdotool key Return
await any "$mark"
boxSize="$((right - left + 1)) $((bottom - top + 1))"
box=("$left" "$top" "$right" "$bottom")
click maximise
await "$boxSize" "$mark"
xdotool mousemove 20 20 click 1
alive "the box's maximise"
read -r left top right bottom <<<"${box[*]}"
clickUntil close none "$mark"
alive "the box's close"

# The window is still there and works.
await "$windowSize"
cp "$work/before.gam" "$work/game/save1.gam"
# A click on the empty margin right of the form gives the window the focus back; one on the
# title bar would start a move, which the compositor may take over.
xdotool mousemove $((right - 5)) $((top + 100)) click 1 key Return
awaitPatch "the box"

# Its close button ends the program with 0.
await "$windowSize"
clickUntil close none
awaitExit
[ "$status" -eq 0 ] || { echo "the close button ended quorvane with $status" >&2; exit 1; }

# Minimise takes the window away and keeps the program: it still ends with 0 at the end of the
# session.
run
await "$windowSize"
clickUntil minimise none
alive "minimise"
kill -TERM "$pid"
awaitExit
[ "$status" -eq 0 ] || { echo "quorvane ended with $status after minimise" >&2; exit 1; }
echo "on weston every title-bar button left quorvane alive, and close ended it with 0"
