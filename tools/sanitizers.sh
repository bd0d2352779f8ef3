#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
# any report fails the run.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages "${QUORVANE_BUILD_PACKAGES[@]}"
build="$QUORVANE_ROOT/build/sanitizers"
quorvane_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$QUORVANE_ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
# Sanitized code runs several times slower: the slowest crash test took 510 s on a busy
# machine, against 112 s unsanitized, so a hang is told only after twice the usual limit.
QUORVANE_TEST_TIMEOUT=$((2 * QUORVANE_TEST_TIMEOUT))
quorvane_ctest "$build"
