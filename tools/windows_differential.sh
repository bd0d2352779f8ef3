#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: windows_differential.sh LINUX_BIN WINDOWS_BIN
# Patches a table of saves with a table of inputs twice, by the Linux quorvane-cli and by
# quorvane-cli.exe under Wine (WINEPREFIX set by the caller), and fails unless both end alike
# and leave the same bytes.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
linux=$1
windows=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The saves: the demo game's ten, one longer than the image, and filler of every byte value
# with 0, 27 and 28 players (28 reaches past the image and must fail on both).
"$linux/quorvane-demo-game" "$work/demo" >/dev/null
saves=()
for slot in 1 2 3 4 5 6 7 8 9 10; do saves+=("$work/demo/save$slot.gam"); done
cp "$work/demo/save2.gam" "$work/longer.gam"
head -c 5000 /dev/zero | tr '\0' 'T' >>"$work/longer.gam"
saves+=("$work/longer.gam")
LC_ALL=C awk 'BEGIN { for (i = 0; i < 208000; i++) printf "%c", (i * 7919 + 13) % 256 }' \
  >"$work/filler.gam"
for players in 0 27 28; do
  cp "$work/filler.gam" "$work/filler$players.gam"
  # The player count is one byte: its value written as an octal escape.
  # shellcheck disable=SC2059
  printf "\\$(printf '%03o' "$players")" |
    dd of="$work/filler$players.gam" bs=1 seek=109068 conv=notrunc status=none
  saves+=("$work/filler$players.gam")
done

inputs=(
  "--preset pre-warp"
  "--preset maxed-out --cash 64000"
  "--levels 5,4,3,3,3,2,3,2 --cash 0"
  "--levels 12,0,9,0,9,0,8,0"
  "--cash 777"
  "--preset advanced --player 1,3-4"
  "--no-tech"
)

compared=0
for save in "${saves[@]}"; do
  for input in "${inputs[@]}"; do
    mkdir -p "$work/l" "$work/w"
    cp "$save" "$work/l/save3.gam"
    cp "$save" "$work/w/save3.gam"
    # The inputs are words on purpose.
    # shellcheck disable=SC2086
    linuxStatus=0 && "$linux/quorvane-cli" patch --slot 3 $input --game-dir "$work/l" \
      2>/dev/null || linuxStatus=$?
    # shellcheck disable=SC2086
    windowsStatus=0 && "$QUORVANE_WINE" "$windows/quorvane-cli.exe" patch --slot 3 $input \
      --game-dir "Z:$work/w" 2>/dev/null || windowsStatus=$?
    if [ "$linuxStatus" != "$windowsStatus" ] || ! cmp -s "$work/l/save3.gam" "$work/w/save3.gam"; then
      echo "differs: $(basename "$save") with $input (exit $linuxStatus and $windowsStatus)" >&2
      exit 1
    fi
    compared=$((compared + 1))
    rm -rf "$work/l" "$work/w"
  done
done
echo "quorvane-cli.exe wrote what quorvane-cli wrote in all $compared cases"
