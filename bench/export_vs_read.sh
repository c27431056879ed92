#!/usr/bin/env bash
# How long exporting every tile's picture takes compared with merely reading the
# input files: `tessarol-cli art export all` as BMP and as PNG against
# `cat ART.MUL ARTIDX.MUL TILEDATA.MUL VERDATA.MUL > /dev/null`, on a fresh demo
# set with the file cache warm. Prints the median of each and the ratios.
#
# usage: bench/export_vs_read.sh [TESSAROL-CLI] [REPETITIONS]
#   TESSAROL-CLI defaults to the default preset's build, REPETITIONS to 5.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
cli="$(realpath "${1:-$here/build/default/programs/tessarol-cli/tessarol-cli}")"
reps="${2:-5}"
[[ -x "$cli" ]] || { echo "no tessarol-cli at $cli (build it first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$cli" sample "$work/set"
cd "$work/set"
inputs=(ART.MUL ARTIDX.MUL TILEDATA.MUL VERDATA.MUL)

# Median wall time in seconds of running "$@" $reps times; the output folder is
# removed before each run, outside the timing.
median() {
    local times=() start end
    for ((i = 0; i < reps; i++)); do
        rm -rf "$work/out"
        start=$(date +%s%N)
        "$@" > /dev/null 2>&1
        end=$(date +%s%N)
        times+=("$(( end - start ))")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.4f", t[int((NR + 1) / 2)] / 1e9 }'
}

cat "${inputs[@]}" > /dev/null  # warm the cache
read_s=$(median cat "${inputs[@]}")
bmp_s=$(median "$cli" art export all "$work/out" --format bmp)
png_s=$(median "$cli" art export all "$work/out" --format png)

bytes=$(cat "${inputs[@]}" | wc -c)
echo "inputs: $(( bytes / 1048576 )) MB; median of $reps runs"
awk -v r="$read_s" -v b="$bmp_s" -v p="$png_s" 'BEGIN {
    printf "read (cat)         %8.4f s\n", r
    printf "export all, bmp    %8.4f s   %6.1f x read\n", b, b / r
    printf "export all, png    %8.4f s   %6.1f x read\n", p, p / r
}'
