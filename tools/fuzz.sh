#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each from the seed corpus in fuzz/corpus,
# for SECONDS (default 60) or for N executions; a crash or a sanitizer report fails the run.
#   bash tools/fuzz.sh [SECONDS]
#   bash tools/fuzz.sh --runs N [TARGET...]
# QUORVANE_FUZZ_SANITIZERS picks the sanitizers (default address,undefined); the long runs use
# address alone for the name lists, whose loop over the tree the undefined checks slow most.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

limit=(-max_total_time="${1:-60}")
if [ "${1:-}" = "--runs" ]; then
  limit=(-runs="$2")
  shift 2
elif [ $# -gt 0 ]; then
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(name_lists patch)
sanitizers=${QUORVANE_FUZZ_SANITIZERS:-address,undefined}

quorvane_install_packages "${QUORVANE_BUILD_PACKAGES[@]}" clang libclang-rt-dev
build="$QUORVANE_ROOT/build/fuzz-${sanitizers//,/-}"
CC=clang CXX=clang++ quorvane_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_FUZZ=ON \
  -DQUORVANE_BUILD_GUI=OFF -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,$sanitizers -fno-sanitize-recover=all" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=$sanitizers"
for target in "${targets[@]}"; do
  corpus=$(mktemp -d)  # new inputs go here, never into the repository
  echo "fuzzing $target (${limit[*]}, $sanitizers)"
  status=0
  "$build/bin/${target}_fuzzer" -max_len=220000 "${limit[@]}" -print_final_stats=1 \
    "$corpus" "$QUORVANE_ROOT/fuzz/corpus/$target" >"$corpus.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::average_exec_per_sec|==[0-9]+==|SUMMARY)' \
    "$corpus.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$corpus.log" >&2
    echo "fuzzer $target failed with status $status" >&2
    exit 1
  fi
  rm -rf "$corpus" "$corpus.log"
done
