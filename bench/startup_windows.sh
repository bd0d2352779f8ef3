#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of quorvane.exe beside the plain form (the same window in plain Win32 calls) built the
# same way, under Wine on a virtual display, in paired runs: the medians of the time from start
# to the window shown and to its menus filled, and of the peak memory, RUNS runs each (default
# 21); BASELINE names another program to compare with (the minimal window, say).
#   bash bench/startup_windows.sh WINDOWS_BUILD_DIR [RUNS] [BASELINE]
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"
build=$(cd "$1" && pwd)
runs=${2:-21}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
# The build's Wine folder, set up before the first run is timed.
quorvane_wine_prefix "$build/wineprefix"
wine=$QUORVANE_WINE
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tool"
cp "$build/bin/tech.txt" "$build/bin/techfields.txt" "$work/tool/"
"$wine" "$build/bin/quorvane_startup_launcher.exe" "$runs" "$("$wine" winepath -w "$work/tool")" \
  "$("$wine" winepath -w "$build/bin/quorvane.exe")" \
  "$("$wine" winepath -w "${3:-$build/bin/quorvane_plain_form.exe}")"
