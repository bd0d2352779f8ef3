#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: orca_speech_test.sh QUORVANE DEMO_GAME
# The real window as a blind player meets it: the Orca screen reader running on a virtual
# display with a window manager, in a D-Bus session of its own with the accessibility bus, the
# program started after it, and Tab pressed through every control. What Orca says is read from
# its own debug log: each control must be told by name and role as the focus reaches it.
# Every wait is for a line of the log, for as long as Orca and the program run; CTest's timeout
# ends a hang.
set -euo pipefail
quorvane=$1 demo=$2
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/on_xvfb.sh" bash "$0" "$@"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${QUORVANE_OWN_BUS:-}" ]; then
  exec env QUORVANE_OWN_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
work=$(mktemp -d -t orca-speech.XXXXXX)
trap 'kill "${pid:-}" "${orca:-}" "${wm:-}" "${bus:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# Orca's words in English, its settings its own, whatever the machine's are.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
export LANG=C.UTF-8 LANGUAGE='' LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/speech-dispatcher"
# No speech server: Orca logs what it would say all the same. Its client would start one, which
# on a machine without sound may never answer and hold Orca with it.
echo DisableAutoSpawn >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
chmod 700 "$XDG_RUNTIME_DIR"
log=$work/orca.log
touch "$log"

openbox --sm-disable >"$work/openbox.out" 2>&1 &
wm=$!
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
# Orca is started once the accessibility bus answers: started before, it may wait for ever.
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >/dev/null 2>&1; do
  kill -0 "$bus" 2>/dev/null || { echo "FAILED: the accessibility bus did not start" >&2; exit 1; }
  sleep 0.1
done
# Orca itself, its debug log written line by line (Orca buffers it, and the test reads it as it
# grows): its program run with only the opening of that file changed.
ORCA_LOG=$log /usr/bin/python3 -c '
import builtins, os, runpy, sys
log, plain_open = os.environ.pop("ORCA_LOG"), builtins.open
def line_buffered(file, mode="r", *args, **kwargs):
    if file == log:
        return plain_open(file, mode, 1)
    return plain_open(file, mode, *args, **kwargs)
builtins.open = line_buffered
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
' --user-prefs "$work/orca" --debug-file="$log" >"$work/orca.out" 2>&1 &
orca=$!

fail() {
  echo "FAILED: $*" >&2
  echo "--- what Orca said" >&2
  grep -o "SPEECH OUTPUT: .*" "$log" >&2 || true
  exit 1
}

# What Orca has said from line FROM of its log on: its utterances, one line each.
said() { tail -n "+$1" "$log" | sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)' *{.*}$/\1/p"; }
# The same as one sentence, the full stops dropped: what a listener hears.
heard() { said "$1" | sed 's/\. *$//; s/ *$//' | tr '\n' ' '; }

# Waits until Orca has said TEXT, an extended regular expression (in one utterance or in several
# in a row), from line FROM of its log on, as long as Orca and the program (once started) run.
await() {
  local text=$1 from=$2
  until heard "$from" | grep -q -E -- "$text"; do
    # Orca's own account of passing over the focus: it took the window for an inactive one.
    if tail -n "+$from" "$log" | grep -q -F "is not active and showing"; then
      fail "Orca took the window for an inactive one, waiting for '$text'"
    fi
    kill -0 "$orca" 2>/dev/null || fail "Orca ended before saying '$text'"
    if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
      fail "quorvane ended before Orca said '$text'"
    fi
    sleep 0.1
  done
}

await "Screen reader on" 1
"$demo" "$work/game" >/dev/null
# As a player starts it: no variable forces the toolkit's accessibility on; the running screen
# reader turns it on.
start=$(($(wc -l <"$log") + 1))
(cd "$work" && exec env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_QPA_PLATFORM=xcb \
  "$quorvane" --game-dir "$work/game") &
pid=$!

# The window is told by its title, and the control that has the focus first.
await "Quorvane" "$start"
# Orca 43 (Debian 12) calls the button a "push button" and tells a spin button's value before
# its role; later ones (Debian 13) say "button" and tell the value last.
button="Quorvanize (push )?button"
await "$button" "$start"

# Tab by Tab, the control the focus reaches, in the window's Tab order: the checked preset,
# the area menus (named for their areas, with the field each shows), the tech levels' box, the
# checked slot, the cash and its box, and back to the button.
expected=("Average selected radio button")
for area in 1 5 6 2 3 7 8 4; do expected+=("Tech area $area combo box Field "); done
expected+=(
  "Change tech levels check box checked"
  "Slot 1 selected radio button"
  "Cash (100 spin button|spin button 100)"
  "Change cash check box not checked"
  "$button"
)
for utterance in "${expected[@]}"; do
  from=$(($(wc -l <"$log") + 1))
  xdotool key Tab
  await "$utterance" "$from"
  echo "Tab: $(heard "$from")"
done
