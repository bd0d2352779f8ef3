#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: game_dir_window_test.sh QUORVANE QUORVANE_CLI DEMO_GAME NAME_LISTS_DIR
# The real program on a real display (Xvfb), started from an empty home folder with
# --game-dir: its window shows with its icon and no failure box, and Enter patches the game's
# save1.gam with the Average levels (which the window has only once its menus are filled),
# byte for byte as quorvane-cli patches it; Alt+F4 then ends it with 0. Waits are for what must
# happen, however long a busy machine takes: they fail at once only if quorvane has ended, and
# CTest's timeout ends a hang.
set -euo pipefail
quorvane=$1 cli=$2 demo=$3 names=$4

# --help and --version answer without any display.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$quorvane" --help)
grep -q -- '--game-dir DIR' <<<"$help"
# It fits an 80-column terminal.
if awk 'length($0) > 80 {wide = 1} END {exit !wide}' <<<"$help"; then
  echo "quorvane --help has lines wider than 80 columns" >&2
  exit 1
fi
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$quorvane" --version)
grep -q '^quorvane [0-9]' <<<"$version"
# The toolkit's options before --help leave it to be answered, display or none.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$quorvane" -platform offscreen --help)
grep -q -- '--game-dir DIR' <<<"$help"
# Without a display (none set, or X's platform asked for by name): one line and exit status 1,
# where the toolkit alone would abort.
for platform in "" "QT_QPA_PLATFORM=xcb" "-platform xcb"; do
  status=0
  # The case's words are the environment or the options it adds.
  # shellcheck disable=SC2086
  if [[ $platform == -* ]]; then
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$quorvane" $platform 2>&1) || status=$?
  else
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $platform "$quorvane" 2>&1) || status=$?
  fi
  if [ "$status" -ne 1 ] || [ "$said" != "quorvane: cannot open a display (is DISPLAY set?)" ]; then
    echo "quorvane without a display ($platform): exit $status, said: $said" >&2
    exit 1
  fi
done
# A display that cannot be reached: one line that names it and exit status 1, where the
# toolkit alone would abort.
status=0
said=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:65000 "$quorvane" 2>&1) || status=$?
if [ "$status" -ne 1 ] || [ "$said" != "quorvane: cannot open the display :65000" ]; then
  echo "quorvane on a display that is not there: exit $status, said: $said" >&2
  exit 1
fi
# A wrong command line is told in one line and a pointer to --help, exit status 2.
for wrong in --frobnicate "--game-dir" "--game-dir=" extra; do
  status=0
  refusal=$("$quorvane" "$wrong" 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 2 ] || { echo "quorvane $wrong ended with $status" >&2; exit 1; }
  grep -q "^quorvane: .* --help" <<<"${refusal//$'\n'/ }" || { echo "quorvane $wrong: $refusal" >&2; exit 1; }
done
# A --game-dir that is no game's folder is told in one line with exit status 2 before any
# window, display or none.
nogame=$(mktemp -d)
for folder in "$nogame/missing" "$nogame"; do
  status=0
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$quorvane" --game-dir "$folder" 2>&1) || status=$?
  if [ "$status" -ne 2 ] || [ "$(wc -l <<<"$said")" -ne 1 ] || [[ $said != "quorvane: "*"$folder"* ]]; then
    echo "quorvane --game-dir $folder: exit $status, said: $said" >&2
    exit 1
  fi
done
rmdir "$nogame"

# Sets `status` to the exit status of the program started last, once it has ended.
awaitExit() {
  echo "waiting for quorvane to end" >&2
  status=0
  wait "$pid" || status=$?
  pid=
}
# Fails at once if the program started last has ended: what is waited for will not come. Says
# what is waited for the first time a wait goes round, so that a hang ended by CTest's timeout
# shows where it stood.
waiting=
alive() {
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    pid=
    echo "quorvane ended with $status while waiting for $1" >&2
    exit 1
  fi
  [ "$waiting" = "$1" ] || { echo "waiting for $1" >&2; waiting=$1; }
}
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/on_xvfb.sh" bash "$0" "$@"
fi
work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/home"
# A fresh user's environment: the home folder, the display and the path; and the sanitizers'
# settings where the build has them.
clean=(HOME="$work/home" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" PATH="$PATH")
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!name:-}" ] && clean+=("$name=${!name}")
done

# The name lists in the game's own quorvane folder, then only beside the program.
# The game's own lists, those beside the program, and the game's own named in upper case (as
# DOS-era copies are) for a copy of the program that has none beside it: no other lists to
# fall back to.
mkdir "$work/programs"
cp "$quorvane" "$work/programs/quorvane"
for lists in own beside upper; do
  rm -rf "$work/game" "$work/expected"
  "$demo" "$work/game" >/dev/null
  program=$quorvane
  if [ "$lists" = own ]; then
    cp "$names/tech.txt" "$names/techfields.txt" "$work/game/quorvane/"
  elif [ "$lists" = upper ]; then
    cp "$names/tech.txt" "$work/game/quorvane/TECH.TXT"
    cp "$names/techfields.txt" "$work/game/quorvane/TECHFIELDS.TXT"
    program=$work/programs/quorvane
  else
    rm -rf "$work/game/quorvane"
    [ -f "$(dirname "$quorvane")/tech.txt" ] || { echo "no name lists beside $quorvane" >&2; exit 1; }
  fi
  cp -r "$work/game" "$work/expected"
  "$cli" patch --slot 1 --preset average --game-dir "$work/expected"
  cp "$work/game/save1.gam" "$work/before.gam"

  (cd "$work/home" && exec env -i "${clean[@]}" "$program" --game-dir "$work/game") &
  pid=$!
  # Pipes are kept out of the checks: a reader that stops early would fail its writer.
  until window=$(xdotool search --onlyvisible --name '^Quorvane$'); do
    alive "its window (name lists $lists)"
    sleep 0.1
  done
  window=${window%%$'\n'*}
  icon=$(xprop -id "$window" _NET_WM_ICON)
  grep -q 'Icon (64 x 64)' <<<"$icon" || { echo "no icon" >&2; exit 1; }
  xdotool windowfocus --sync "$window"
  # Enter patches with the Average levels, which the window has only once its menus are filled.
  xdotool key Return
  while cmp -s "$work/game/save1.gam" "$work/before.gam"; do
    alive "Enter to patch (name lists $lists)"
    sleep 0.1
  done
  cmp "$work/game/save1.gam" "$work/expected/save1.gam" || { echo "name lists $lists: not patched" >&2; exit 1; }
  windows=$(xdotool search --onlyvisible --name '^Quorvane$')
  boxes=$(wc -l <<<"$windows")
  [ "$boxes" -eq 1 ] || { echo "name lists $lists: a failure box is open" >&2; exit 1; }
  xdotool key alt+F4
  awaitExit
  [ "$status" -eq 0 ] || { echo "quorvane ended with $status" >&2; exit 1; }
done

# --choose-game asks for the folder; cancelling the dialog ends the program with 0.
(cd "$work/home" && exec env -i "${clean[@]}" "$quorvane" --choose-game) &
pid=$!
until dialog=$(xdotool search --onlyvisible --name "^Choose the game's folder$"); do
  alive "the folder dialog"
  sleep 0.1
done
dialog=${dialog%%$'\n'*}
xdotool windowfocus --sync "$dialog"
xdotool key Escape
awaitExit
[ "$status" -eq 0 ] || { echo "quorvane --choose-game ended with $status after a cancel" >&2; exit 1; }
echo "quorvane --game-dir patched the save on Enter; --choose-game ended with 0 on cancel"
