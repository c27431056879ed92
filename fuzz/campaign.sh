#!/usr/bin/env bash
# Runs fuzz targets one after the other, each for RUNS executions at the lowest
# priority, starting from its corpus in fuzz/corpus/ and growing a working corpus in
# WORK/<target>/corpus; an input that fails is saved in WORK/<target>/artifacts/.
# Prints each target's final figures (libFuzzer's log is WORK/<target>/log).
#
#   bash fuzz/campaign.sh BUILD_FOLDER RUNS WORK [TARGET...]     (default: every target)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1" runs="$2" work="$3"
shift 3
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(grep -o '^ *fuzz_[a-z_]*' "$root/fuzz/FuzzTargets.cmake" | tr -d ' ')
fi

for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  status=finished
  nice -n 19 "$build/fuzz/$target" "$work/$target/corpus" "$root/fuzz/corpus/$target" -runs="$runs" \
    -print_final_stats=1 -artifact_prefix="$work/$target/artifacts/" >"$work/$target/log" 2>&1 || status="stopped on a finding"
  echo "== $target: $status"
  grep -E 'INITED|DONE|stat::number_of_executed_units|stat::average_exec_per_sec|SUMMARY' "$work/$target/log" || true
done
