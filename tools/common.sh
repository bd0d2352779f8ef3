#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shared by run.sh and test.sh: installs the Debian packages the build needs (only those
# missing), configures and builds the project with CMake and Ninja, and runs its tests.
set -euo pipefail

QUORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUORVANE_PACKAGES=(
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
# shellcheck disable=SC2034  # used by the scripts that source this one
QUORVANE_UNRANDOMIZED=(setarch -R)

quorvane_install_packages() {
  local missing=()
  for package in "${QUORVANE_PACKAGES[@]}" "$@"; do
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

# quorvane_build BUILD_DIR [CMAKE_ARGS...]
quorvane_build() {
  local dir=$1
  shift
  cmake -S "$QUORVANE_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$QUORVANE_JOBS"
}
