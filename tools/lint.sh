#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what the compiler does not: the scripts with shellcheck, the manual pages with mandoc
# and man, the desktop entry and the AppStream metadata, and the shell completion's answers.
# The path is worked out at run time; this names the file for shellcheck.
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

lint_packages=(shellcheck mandoc man-db desktop-file-utils appstream)
# Only these are needed here, not the build's packages.
QUORVANE_PACKAGES=()
quorvane_install_packages "${lint_packages[@]}"
cd "$QUORVANE_ROOT"

shellcheck -x tools/*.sh bench/*.sh .ci/run
bash tools/check_layers.sh
shellcheck -s bash src/cli/quorvane-cli.bash-completion

pages=(src/app/quorvane.1 src/cli/quorvane-cli.1)
mandoc -Tlint -Wwarning "${pages[@]}"
warnings=$(MANWIDTH=80 man --warnings -l "${pages[@]}" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi

desktop-file-validate data/quorvane.desktop
appstreamcli validate --no-net data/org.quorvane.Quorvane.metainfo.xml

# The completion offers what the command line takes.
# shellcheck source=../src/cli/quorvane-cli.bash-completion
source src/cli/quorvane-cli.bash-completion
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  _quorvane_cli
  echo "${COMPREPLY[*]}"
}
check() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$want" ]; then
    echo "completion of '$*': got '$got', want '$want'" >&2
    exit 1
  fi
}
check "patch" quorvane-cli pa
check "pre-warp" quorvane-cli patch --preset p
check "1 10" quorvane-cli show --slot 1
check "--json" quorvane-cli show --j
check "--no-tech" quorvane-cli patch --n
echo "lint: scripts, manual pages, desktop entry and completion are clean"
