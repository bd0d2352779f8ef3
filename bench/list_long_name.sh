#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `quorvane-cli list` of name lists whose first tech name is one line of SIZE_MB megabytes
# (default 100) beside `cat` of the same file, run alternately, medians of RUNS pairs (default
# 51); then the peak memory of one list.
#   bash bench/list_long_name.sh BUILD_DIR [SIZE_MB] [RUNS]
set -euo pipefail
build=$(cd "${1:?usage: bench/list_long_name.sh BUILD_DIR [SIZE_MB] [RUNS]}" && pwd)
size_mb=${2:-100}
runs=${3:-51}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/bin/techfields.txt" "$dir/"
{
  head -c "$((size_mb * 1024 * 1024))" /dev/zero | tr '\0' 'A'
  printf '\r\n'
  tail -n +2 "$build/bin/tech.txt"
} >"$dir/tech.txt"
cat "$dir/tech.txt" >/dev/null  # in the page cache for both
echo "A: quorvane-cli list (a name of $size_mb MB); B: cat of its tech.txt"
"$build/bin/quorvane_paired_commands" "$runs" \
  -- "$build/bin/quorvane-cli" list --dir "$dir" \
  -- /bin/cat "$dir/tech.txt"
kb=$(/usr/bin/time -f '%M' "$build/bin/quorvane-cli" list --dir "$dir" 2>&1 >/dev/null | tail -n 1)
echo "list peak resident: $kb KB for a tech.txt of $(($(stat -c %s "$dir/tech.txt") / 1024)) KB"
