#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sourced by the scripts of tools/: installs the Debian packages a script names (only those
# missing), configures and builds the project with CMake and Ninja, runs its tests, and holds
# what several scripts share (the version, the release's environment and zip, the Wine folder).
# Its variables are used by the scripts that source it.
# shellcheck disable=SC2034
set -euo pipefail

QUORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# What the native build and its tests need; the scripts that build it pass this list.
QUORVANE_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-wayland xvfb xauth xdotool x11-utils jq
  weston imagemagick python3 python3-pyatspi at-spi2-core dbus-daemon orca openbox
  e2fsprogs btrfs-progs dosfstools exfatprogs fusefat exfat-fuse ntfs-3g
  # The narrow face the window was laid out for (DejaVu Sans Condensed); the tests pass without it.
  fonts-dejavu-extra
)

# How many jobs every build and test step runs side by side: CMAKE_BUILD_PARALLEL_LEVEL where it
# is set, else the number of cores. Exported, so that every `cmake --build` of the scripts (and
# of the builds they start) takes it too, rather than Ninja's own choice of the cores and two.
QUORVANE_JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$QUORVANE_JOBS

# Runs a command, and all it starts, without the kernel's address randomization: the steps that
# run Wine start their display through it. Debian's Wine has no preloader: its loader lies at a
# fixed address and the kernel puts its heap anywhere up to 1 GiB above it, so about one start
# in 5,000 has the heap over the page where Wine maps its shared user data (0x7ffe0000), and
# that program dies before it starts ("failed to map the shared user data: c0000018", which
# CreateProcess reports as error 1359). Unrandomized, the heap lies right above the loader.
# The CMake emulator line does the same for CTest.
QUORVANE_UNRANDOMIZED=(setarch -R)

# quorvane_install_packages PACKAGE...: installs those of the packages that are missing.
quorvane_install_packages() {
  local missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The limit on one test, in seconds. The tests set no deadlines of their own, so that a busy
# machine slows them but cannot fail them; a test still running after this long (the Windows
# window tests' TIMEOUT) has hung, and ends as a reported failure with its output rather than
# blocking the run.
QUORVANE_TEST_TIMEOUT=1500

# quorvane_ctest BUILD_DIR: runs the build's tests side by side, each within the limit.
quorvane_ctest() {
  ctest --test-dir "$1" --output-on-failure -j "$QUORVANE_JOBS" --timeout "$QUORVANE_TEST_TIMEOUT"
}

# quorvane_build BUILD_DIR [CMAKE_ARGS...] [-- TARGET...]: configures the build and builds the
# targets given, or all.
quorvane_build() {
  local dir=$1
  shift
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    args+=("$1")
    shift
  done
  [ $# -eq 0 ] || { shift; targets=(--target "$@"); }
  cmake -S "$QUORVANE_ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
  cmake --build "$dir" --parallel "$QUORVANE_JOBS" "${targets[@]}"
}

# The project's version, as CMakeLists.txt's project() line gives it.
quorvane_version() {
  sed -n 's/^project(Quorvane VERSION \([0-9.]*\).*/\1/p' "$QUORVANE_ROOT/CMakeLists.txt"
}

# The environment every release file is made in, so that it is the same byte for byte from any
# folder and machine: the time is the last commit's (SOURCE_DATE_EPOCH, unless set) or, in a
# source tree without its history (the source archive), the Debian changelog's last entry's;
# one locale and time zone; files readable by all.
quorvane_release_environment() {
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$QUORVANE_ROOT" log -1 --format=%ct 2>/dev/null ||
      dpkg-parsechangelog -l "$QUORVANE_ROOT/packaging/changelog.Debian" -STimestamp)
  fi
  export SOURCE_DATE_EPOCH LC_ALL=C.UTF-8 TZ=UTC
  umask 022
}

# The Windows zip's members, in the order it lists them; the installer installs the same files.
QUORVANE_ZIP_MEMBERS=(quorvane.exe quorvane-cli.exe tech.txt techfields.txt README.txt LICENSE.txt)

QUORVANE_WINE=/usr/lib/wine/wine64
QUORVANE_WINESERVER=/usr/lib/wine/wineserver64

# quorvane_wine_prefix DIR: makes DIR the Wine folder of the programs this script runs, and sets
# it up now: Wine sets up a new folder at its first start (about 20 s) and goes on with it in
# the background, which is waited for to the end, so that programs started later side by side
# find it whole. Wine's errors stay off; no .NET or browser engine is offered, and no menu
# entries or icons of the installed programs are written into this machine's own menus (Wine's
# winemenubuilder), as the CMake emulator line has it.
quorvane_wine_prefix() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
  "$QUORVANE_WINE" wineboot -i
  "$QUORVANE_WINESERVER" -w
}
