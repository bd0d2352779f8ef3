#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole `quorvane-cli patch` command beside the same file steps written by hand in C, run
# alternately in one game folder, medians of RUNS pairs (default 300), on a save of PLAYERS
# players (default: the demo save's 3; at most 27).
#   bash bench/patch_command.sh BUILD_DIR [RUNS] [PLAYERS]
set -euo pipefail
build=$(cd "${1:?usage: bench/patch_command.sh BUILD_DIR [RUNS] [PLAYERS]}" && pwd)
runs=${2:-300}
players=${3:-}
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
"$build/bin/quorvane-demo-game" "$game"
# The player count is the byte at offset 109068.
if [ -n "$players" ]; then
  printf "%b" "\\0$(printf "%03o" "$players")" |
    dd of="$game/save1.gam" bs=1 seek=109068 conv=notrunc status=none
fi
cd "$game/quorvane"
echo "${players:-3} players. A: quorvane-cli patch --slot 1 --preset advanced --cash 500; B: the same file steps in C"
"$build/bin/quorvane_paired_commands" "$runs" \
  -- "$build/bin/quorvane-cli" patch --slot 1 --preset advanced --cash 500 \
  -- "$build/bin/quorvane_hand_patch" "$game"
