#!/bin/bash
# completion.sh COMPLETION_FILE TESSAROL_CLI
# Sources the bash completion and checks what it offers for a few command lines,
# and that it offers exactly the commands that the tool's help lists.
set -u
export LC_ALL=C
source "$1"
cli=$2
failed=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/folder"
touch "$scratch/floor.bmp"

# What completing the last word of the line offers, sorted, on one line.
offers() {
  COMP_WORDS=(tessarol-cli "$@")
  COMP_CWORD=$(($# ))
  COMP_LINE="${COMP_WORDS[*]}"
  _tessarol_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local want=$1
  shift
  local got
  got=$(offers "$@")
  if [ "$got" != "$want" ]; then
    echo "tessarol-cli $*|: offered '$got', not '$want'" >&2
    failed=1
  fi
}

# The commands of the help's "Commands:" list.
listed() { "$cli" "$@" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }' | sort | tr '\n' ' ' | sed 's/ $//'; }

expect "$(listed)" ""
expect "$(listed art)" art ""
expect "$(listed verdata)" verdata ""
expect "$(listed anim 1)" anim 5 ""
expect "$(listed tile)" tile ""
expect "anim art" a
expect "encode export" art e
expect "--format --from" art export 5 --f
expect "bmp png" art export 5 out.bmp --format ""
expect "art auto verdata" art export 5 x --from ""
expect "--full --help" anim 5 export w.gif --
expect "--anim --help" verdata revert --
expect "--animated --flag --help --name --patched" tile find --
expect "--help --version -C" -
expect "--help --version" --
# File arguments: files where a file goes, folders only where a folder goes.
expect "$scratch/floor.bmp" anim 5 strip "$scratch/fl"
expect "$scratch/floor.bmp $scratch/folder" art export 5 "$scratch/f"
expect "$scratch/folder" art export all "$scratch/f"
expect "$scratch/folder" -C "$scratch/f"
expect "$scratch/folder" sample "$scratch/f"
# After -C DIR the command comes next.
expect "info" -C "$scratch" i
# The tile number of anim is not completed; nothing is offered for it.
expect "" anim ""

[ "$failed" -eq 0 ] && echo "completion: all offers as expected"
exit "$failed"
