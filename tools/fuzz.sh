#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60) from the seed
# corpus in fuzz/corpus; a crash or a sanitizer report fails the run.
#   bash tools/fuzz.sh [SECONDS]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds=${1:-60}
quorvane_install_packages clang libclang-rt-14-dev
build="$QUORVANE_ROOT/build/fuzz"
CC=clang CXX=clang++ quorvane_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_FUZZ=ON \
  -DQUORVANE_BUILD_GUI=OFF -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
for target in name_lists patch; do
  corpus=$(mktemp -d)  # new inputs go here, never into the repository
  echo "fuzzing $target for $seconds s"
  status=0
  "$build/bin/${target}_fuzzer" -max_len=220000 -max_total_time="$seconds" -print_final_stats=1 \
    "$corpus" "$QUORVANE_ROOT/fuzz/corpus/$target" >"$corpus.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==|SUMMARY)' "$corpus.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$corpus.log" >&2
    echo "fuzzer $target failed with status $status" >&2
    exit 1
  fi
  rm -rf "$corpus" "$corpus.log"
done
