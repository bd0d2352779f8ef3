#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of quorvane.exe beside a minimal Win32 window program built the same way, under
# Wine on a virtual display, in paired runs: the median time from start to the window shown
# (and, for quorvane.exe, to its menus filled), RUNS runs each (default 21).
#   bash bench/startup_windows.sh WINDOWS_BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-21}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tool"
cp "$build/bin/tech.txt" "$build/bin/techfields.txt" "$work/tool/"
"$wine" "$build/bin/quorvane_startup_launcher.exe" "$runs" "$("$wine" winepath -w "$work/tool")" \
  "$("$wine" winepath -w "$build/bin/quorvane.exe")" \
  "$("$wine" winepath -w "$build/bin/quorvane_startup_minimal_win32.exe")"
