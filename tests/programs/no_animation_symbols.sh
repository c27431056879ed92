#!/bin/sh
# no_animation_symbols.sh SOURCE_DIR CORE_LIB ANIMATION_UI_LIB QUELMONT TESSAROL
# Fails when the static-only editor holds a definition from any object built from
# animation/ (the core's animation files or the animation editor's window side).
# The full editor is checked alike and must hold some, so the check can see them.
set -eu
src=$1 core=$2 ui=$3 quelmont=$4 tessarol=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Strong definitions (code, data, read-only data, bss) of one archive member.
member_symbols() {
  nm -A --defined-only "$1" 2>/dev/null |
    awk -v m="$2" '{ n = split($1, p, ":"); if (p[n - 1] == m && $2 ~ /^[TDBR]$/) print $3 }'
}
for f in "$src"/animation/*.cpp; do
  member=$(basename "$f").o
  member_symbols "$core" "$member"
  member_symbols "$ui" "$member"
done | sort -u > "$tmp/animation"
if [ ! -s "$tmp/animation" ]; then
  echo "no symbols found in the objects of animation/" >&2
  exit 1
fi

linked() {
  nm --defined-only "$1" | awk '$2 ~ /^[TDBR]$/ { print $3 }' | sort -u | comm -12 - "$tmp/animation"
}
if [ -z "$(linked "$tessarol")" ]; then
  echo "tessarol holds nothing of animation/: the check cannot see what it looks for" >&2
  exit 1
fi
found=$(linked "$quelmont")
if [ -n "$found" ]; then
  echo "quelmont holds definitions from animation/:" >&2
  echo "$found" | c++filt | head -20 >&2
  exit 1
fi
