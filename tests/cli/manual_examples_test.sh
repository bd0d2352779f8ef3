#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: manual_examples_test.sh QUORVANE_CLI DEMO_GAME MANUAL_PAGE
# Runs the EXAMPLES of the manual page as written, in one shell, from the tool folder of a demo
# game (its quorvane folder), with a second demo game at $HOME/games/mygame: every command ends with 0, and where the
# page shows what a command prints, it prints exactly that. Each JSON it prints parses (jq).
set -euo pipefail
cli=$(realpath "$1") demo=$2 page=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$demo" "$work/game" >/dev/null
mkdir -p "$work/home/games"
"$demo" "$work/home/games/mygame" >/dev/null
mkdir -p "$work/bin" "$work/out"
ln -s "$cli" "$work/bin/quorvane-cli"

# The lines of the page's examples, as man shows them: "$ COMMAND", then what it prints.
examples=$(sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$page" | sed -n '/^\.RS/,/^\.RE/p' |
  grep -v '^\.R[SE]' | sed 's/\\-/-/g')
[ -n "$examples" ] || { echo "no examples in $page" >&2; exit 1; }

# One script: each command's output to a file of its own, its expected output beside it.
script="$work/examples.sh"
printf 'set -euo pipefail\ncd %q\n' "$work/game/quorvane" >"$script"
count=0
while IFS= read -r line; do
  if [[ $line == '$ '* ]]; then
    count=$((count + 1))
    : >"$work/out/$count.expected"
    printf '%s >%q\n' "${line#\$ }" "$work/out/$count.printed" >>"$script"
  else
    printf '%s\n' "$line" >>"$work/out/$count.expected"
  fi
done <<<"$examples"

HOME="$work/home" PATH="$work/bin:$PATH" bash "$script" || {
  echo "an example of the manual page failed:" >&2
  cat "$script" >&2
  exit 1
}
for ((n = 1; n <= count; n++)); do
  command=$(sed -n "$((n + 2))p" "$script")
  if [ -s "$work/out/$n.expected" ]; then
    diff -u "$work/out/$n.expected" "$work/out/$n.printed" ||
      { echo "example $n prints otherwise than the page says: $command" >&2; exit 1; }
  fi
  if [[ $command == *--json\ \>* ]]; then
    jq -e . "$work/out/$n.printed" >/dev/null || { echo "not JSON: $command" >&2; exit 1; }
  fi
done
echo "manual examples: $count commands ran as the page shows them"
