#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of the real quorvane beside a plain Qt Widgets form with the same controls, seen from
# outside on a virtual X server (Xvfb, no window manager) in paired runs: the medians of the time
# from start to the mapped window and of the peak memory, RUNS runs each (default 21). Both start
# in a folder that holds the name lists, as a player starts the window.
#   bash bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-21}
if [ -z "${QUORVANE_BENCH_XVFB:-}" ]; then
  QUORVANE_BENCH_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$work/game/quorvane"
cp "$build/bin/tech.txt" "$build/bin/techfields.txt" "$work/game/quorvane/"
"$build/bin/quorvane_x11_startup_launcher" "$runs" "$work/game/quorvane" "$build/bin/quorvane" \
  "$build/bin/quorvane_startup_minimal"
