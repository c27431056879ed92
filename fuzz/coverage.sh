#!/usr/bin/env bash
# Source coverage of the core by the fuzz inputs: builds the replay programs with
# clang's coverage instrumentation, runs each on its corpus in fuzz/corpus/ and on a
# working corpus of fuzz/campaign.sh when given, and prints llvm-cov's report for the
# files the targets exercise.
#
#   bash fuzz/coverage.sh [WORK]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-}"
build="$root/build/fuzz-coverage"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" -DTESSAROL_BUILD_BENCH=OFF >/dev/null
mapfile -t targets < <(grep -o '^ *fuzz_[a-z_]*' "$root/fuzz/FuzzTargets.cmake" | tr -d ' ')
cmake --build "$build" --target "${targets[@]/#/replay_}" >/dev/null

rm -f "$build"/*.profraw
objects=()
for target in "${targets[@]}"; do
  program="$build/tests/fuzz/replay_$target"
  objects+=(-object "$program")
  for corpus in "$root/fuzz/corpus/$target" ${work:+"$work/$target/corpus"}; do
    [ -d "$corpus" ] || continue
    LLVM_PROFILE_FILE="$build/$target-%p.profraw" "$program" "$corpus" 2>/dev/null
  done
done
llvm-profdata merge -sparse "$build"/*.profraw -o "$build/fuzz.profdata"
# Each program has its own LLVMFuzzerTestOneInput: llvm-cov warns that they differ.
llvm-cov report "${objects[@]:1}" -instr-profile="$build/fuzz.profdata" \
  "$root"/datafiles/*.cpp "$root"/artexchange/ArtEncoder.cpp "$root"/patching/VerdataRebuild.cpp 2> >(grep -v 'mismatched data' >&2)
