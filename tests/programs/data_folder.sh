#!/bin/sh
# data_folder.sh TESSAROL_CLI TESSAROL QUELMONT
# Each editor started on a data folder given as its argument, from another working
# directory: a folder copied from a system whose names ignore case, with its data
# files in other cases and no fileloc.cfg, loads; the refused command lines say why.
set -eu
cli=$1 tessarol=$2 quelmont=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

"$cli" sample "$work/game" >/dev/null
cd "$work/game"
mv ART.MUL art.mul
mv ARTIDX.MUL Artidx.mul
mv VERDATA.MUL Verdata.Mul
rm fileloc.cfg
cd "$work"

for program in "$tessarol" "$quelmont"; do
  name=$(basename "$program")
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --screenshot "$name.png" --select 9500 game \
    >out 2>err || fail "$name on the folder failed: $(cat err)"
  [ -s "$name.png" ] || fail "$name wrote no screenshot"
  ! grep -q "not found" err || fail "$name did not find the data files: $(cat err)"
  grep -q "There is no fileloc.cfg in $work/game" err || fail "$name did not offer a fileloc.cfg: $(cat err)"
  [ ! -e game/fileloc.cfg ] || fail "$name wrote fileloc.cfg unasked"
done

# The command lines each program refuses, with the reason before the usage.
check_refused() {
  expected=$1; shift
  if "$@" >out 2>err; then fail "$* was accepted"; else code=$?; fi
  [ "$code" = 2 ] || fail "$* exited $code, not 2"
  head -n 1 err | grep -qF "$expected" || fail "$* said '$(head -n 1 err)', not '$expected'"
  grep -q "^usage: " err || fail "$* printed no usage"
}
check_refused "quelmont: Unknown option 'anim'." "$quelmont" --anim 16201
check_refused "quelmont: Unknown option 'preview'." "$quelmont" --preview
check_refused "tessarol: --select: 'abc' is not a tile number (0 to 16384)" "$tessarol" --select abc
check_refused "tessarol: nowhere: no such folder" "$tessarol" nowhere
