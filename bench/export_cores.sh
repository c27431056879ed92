#!/usr/bin/env bash
# `tessarol-cli art export all` as PNG on one core (--jobs 1) and on all of them
# (--jobs $(nproc)), on a fresh demo set with the file cache warm. The runs of the
# two take turns, so a load that comes and goes weighs on both alike. Prints the
# median of each in tiles per second (all 16385 rows of the tile list) and the ratio.
#
# usage: bench/export_cores.sh [TESSAROL-CLI] [REPETITIONS] [OUT-PARENT]
#   TESSAROL-CLI defaults to the default preset's build, REPETITIONS to 5.
#   OUT-PARENT is where the exported folders go (default: beside the set, on the
#   disk); a tmpfs mount there leaves the disk's syncs out of the figure.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
cli="$(realpath "${1:-$here/build/default/programs/tessarol-cli/tessarol-cli}")"
reps="${2:-5}"
[[ -x "$cli" ]] || { echo "no tessarol-cli at $cli (build it first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work" "${out:-}"' EXIT
out="$(mktemp -d "${3:-$work}/export.XXXXXX")"
"$cli" sample "$work/set" > /dev/null
cd "$work/set"
cat ART.MUL ARTIDX.MUL TILEDATA.MUL VERDATA.MUL > /dev/null  # warm the cache
cores="$(nproc)"
tiles=16385

# One timed run in nanoseconds; the output folder is removed before it, outside the timing.
run() {
    rm -rf "$out/all"
    local start end
    start=$(date +%s%N)
    "$cli" art export all "$out/all" --format png --jobs "$1" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(( end - start ))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { printf "%.4f", t[int((NR + 1) / 2)] / 1e9 }'; }

one=() all=()
for ((i = 0; i < reps; i++)); do
    one+=("$(run 1)")
    all+=("$(run "$cores")")
done
one_s=$(median "${one[@]}")
all_s=$(median "${all[@]}")
echo "art export all --format png, median of $reps runs each, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v o="$one_s" -v a="$all_s" -v n="$tiles" -v c="$cores" 'BEGIN {
    printf "--jobs 1     %8.4f s   %6.0f tiles/s\n", o, n / o
    printf "--jobs %-5d %8.4f s   %6.0f tiles/s   %.2f x one core\n", c, a, n / a, o / a
}'
