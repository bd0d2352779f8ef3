#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: completion_test.sh QUORVANE_CLI BASH_COMPLETION
# The bash completion offers what the program's own table of commands offers: every command
# that --help lists, and for each exactly the options its help lists, -h aside. A command or
# option added to the program and not to the completion, or the other way round, fails here;
# and it completes what is typed as a user expects.
set -euo pipefail
cli=$1 completion=$2
# shellcheck source=../../src/cli/quorvane-cli.bash-completion
source "$completion"
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _quorvane_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

# The commands: the lines after "Commands" in the program's help, one word at the start each.
commands=$("$cli" --help | sed -n '/^Commands/,$p' | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' | sort)
[ -n "$commands" ] || { echo "the program's help lists no command" >&2; exit 1; }
want=$commands
got=$(offered quorvane-cli "" | grep -v '^-' || true)
[ "$got" = "$want" ] || { printf 'commands offered:\n%s\nlisted by --help:\n%s\n' "$got" "$want" >&2; exit 1; }

for command in $commands; do
  # "  --slot N   ...", "  -h,--help   ...": each option's long name.
  want=$("$cli" "$command" --help | sed -n 's/^  \(-[a-zA-Z],\)\{0,1\}\(--[a-z-]*\).*/\2/p' | sort)
  got=$(offered quorvane-cli "$command" --)
  if [ "$got" != "$want" ]; then
    printf '%s: completion offers\n%s\nits help lists\n%s\n' "$command" "$got" "$want" >&2
    exit 1
  fi
done

# What it completes from what is typed: words begun, option values, "=" forms.
check() {
  local want=$1
  shift
  local got
  got=$(offered "$@" | paste -sd ' ')
  if [ "$got" != "$want" ]; then
    echo "completion of '$*': got '$got', want '$want'" >&2
    exit 1
  fi
}
check "patch" quorvane-cli pa
check "restore" quorvane-cli re
check "--help --version" quorvane-cli --
check "pre-warp" quorvane-cli patch --preset p
check "advanced" quorvane-cli patch --preset = adv
check "1 10" quorvane-cli show --slot 1
check "--json" quorvane-cli show --j
check "--no-tech" quorvane-cli patch --n
check "--dry-run" quorvane-cli patch --slot 2 --d
check "--player" quorvane-cli show --p
check "--json" quorvane-cli list --j
check "" quorvane-cli patch -- --s
echo "completion: every command and option of the program's help, and nothing else"
