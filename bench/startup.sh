#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-process start-up beside a plain Qt Widgets form with the same controls, in the same run: median wall time
# and peak memory of RUNS runs each (default 21), on Qt's offscreen platform.
#   bash bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-21}
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tool"
cp "$build/bin/tech.txt" "$build/bin/techfields.txt" "$work/tool/"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() {  # prints "seconds kilobytes" of one run
  local start end kb
  start=$EPOCHREALTIME
  kb=$(cd "$work/tool" && /usr/bin/time -f '%M' "$1" 2>&1 >/dev/null | tail -n 1)
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" -v k="$kb" 'BEGIN {printf "%.4f %d\n", e - s, k}'
}
# Interleaved, so that both see the same machine.
: >"$work/q"; : >"$work/m"
for _ in $(seq "$runs"); do
  measure "$build/bin/quorvane_startup_bench" >>"$work/q"
  measure "$build/bin/quorvane_startup_minimal" >>"$work/m"
done
qt=$(cut -d' ' -f1 "$work/q" | median); qm=$(cut -d' ' -f2 "$work/q" | median)
mt=$(cut -d' ' -f1 "$work/m" | median); mm=$(cut -d' ' -f2 "$work/m" | median)
echo "quorvane: median $qt s, $qm KB peak"
echo "minimal:  median $mt s, $mm KB peak"
awk -v a="$qt" -v b="$mt" -v c="$qm" -v d="$mm" 'BEGIN {printf "ratio: time %.2fx, memory %.2fx\n", a/b, c/d}'
