#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what the compiler does not: the scripts with shellcheck, the manual pages with mandoc
# and man, the desktop entry and the AppStream metadata, and what each shell's line editor
# makes of a completed folder name.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages shellcheck mandoc man-db desktop-file-utils appstream python3 zsh fish
cd "$QUORVANE_ROOT"

shellcheck -x tools/*.sh bench/*.sh .ci/run
bash tools/check_layers.sh
shellcheck -s bash src/cli/quorvane-cli.bash-completion
zsh -n src/cli/quorvane-cli.zsh-completion
fish --no-execute src/cli/quorvane-cli.fish-completion

pages=(src/app/quorvane.6 src/cli/quorvane-cli.6)
mandoc -Tlint -Wwarning "${pages[@]}"
warnings=$(MANWIDTH=80 man --warnings -l "${pages[@]}" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi

desktop-file-validate data/quorvane.desktop
appstreamcli validate --no-net data/org.quorvane.Quorvane.metainfo.xml

# Each shell's own line editor, on a terminal, completes a folder escaped and with a slash after
# it: the words quorvane-cli then runs with are the folder's name.
folders=$(mktemp -d)
trap 'rm -rf "$folders"' EXIT
mkdir "$folders/My Games" "$folders/gamedata"
for shell in bash zsh fish; do
  completion=$PWD/src/cli/quorvane-cli.$shell-completion
  while IFS='|' read -r -a typed_and_run; do
    python3 tools/complete_in_shell.py "$shell" "$completion" "$folders" "${typed_and_run[@]}"
  done <<'CASES'
quorvane-cli patch --game-dir My\t|patch|--game-dir|My Games/
quorvane-cli show --game-dir=gamed\t|show|--game-dir=gamedata/
quorvane-cli list --dir My\t --j\t|list|--dir|My Games/|--json
quorvane-cli res\t --s\t 3|restore|--slot|3
quorvane-cli patch --preset adv\t|patch|--preset|advanced
CASES
done
echo "lint: scripts, manual pages, desktop entry and completions are clean"
