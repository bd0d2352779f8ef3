#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole `quorvane-cli patch` command beside the same file steps written by hand in C, run
# alternately in one game folder, medians of RUNS pairs (default 300).
#   bash bench/patch_command.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:?usage: bench/patch_command.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-300}
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
"$build/bin/quorvane-demo-game" "$game"
cd "$game/quorvane"
echo "A: quorvane-cli patch --slot 1 --preset advanced --cash 500; B: the same file steps in C"
"$build/bin/quorvane_paired_commands" "$runs" \
  -- "$build/bin/quorvane-cli" patch --slot 1 --preset advanced --cash 500 \
  -- "$build/bin/quorvane_hand_patch" "$game"
