#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build: installs what is missing (the mingw-w64 cross compiler, Wine, GoogleTest's
# sources, a virtual display, makensis), builds quorvane.exe, quorvane-cli.exe, the installer
# and the tests for Windows with warnings as errors, runs the tests under Wine on the virtual
# display (the window tests drive real windows, the installer's its pages), then compares what quorvane-cli.exe and quorvane.exe write with
# what the Linux build writes.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages cmake ninja-build g++ g++-mingw-w64-x86-64-posix wine64 googletest nsis \
  xvfb xauth xdotool
# One virtual display for every program of this step.
if [ -z "${QUORVANE_WINDOWS_DISPLAY:-}" ]; then
  QUORVANE_WINDOWS_DISPLAY=1 exec "${QUORVANE_UNRANDOMIZED[@]}" \
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
started=$SECONDS

build="$QUORVANE_ROOT/build/windows"
quorvane_build "$build" -DCMAKE_TOOLCHAIN_FILE="$QUORVANE_ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUORVANE_WERROR=ON
# Wine turns file names into the locale's character set: on a machine with no locale set
# (env -i), a name beyond ASCII would have none, so this step sets one that every Debian has.
export LC_ALL=C.UTF-8
# The tests' Wine folder (the CMake emulator line's), set up before they run side by side.
quorvane_wine_prefix "$build/wineprefix"
quorvane_ctest "$build"

# The Linux command line, built on its own for the comparison.
host="$QUORVANE_ROOT/build/host"
quorvane_build "$host" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_GUI=OFF \
  -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF -- quorvane-cli quorvane-demo-game
bash "$QUORVANE_ROOT/tools/windows_differential.sh" "$host/bin" "$build/bin"
bash "$QUORVANE_ROOT/tools/windows_window_check.sh" "$host/bin" "$build/bin" "$QUORVANE_ROOT/data"

echo "quorvane.exe: $(stat -c %s "$build/bin/quorvane.exe") bytes;" \
  "quorvane-cli.exe: $(stat -c %s "$build/bin/quorvane-cli.exe") bytes; Windows step: $((SECONDS - started)) s"
