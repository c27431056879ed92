#!/bin/sh
# man_pages.sh SOURCE_DIR TESSAROL_CLI
# The manual pages render without a warning (groff, and mandoc's checker where it is
# installed), and the tool's page names every command that the tool's help lists.
set -eu
src=$1 cli=$2
fail() { echo "$*" >&2; exit 1; }

for page in tessarol tessarol-cli quelmont; do
  file="$src/desktop/man/$page.1"
  [ -f "$file" ] || fail "$page.1 missing"
  said=$(groff -ww -man -Tutf8 "$file" 2>&1 >/dev/null) || fail "groff failed on $page.1"
  [ -z "$said" ] || fail "groff on $page.1: $said"
  groff -man -Tutf8 -P-cbou "$file" 2>/dev/null | grep -q "^NAME" || fail "$page.1 renders no NAME section"
  if command -v mandoc >/dev/null 2>&1; then
    said=$(mandoc -Tlint -W warning "$file" 2>&1) || fail "mandoc on $page.1: $said"
  fi
done

# Every command and every form of art and verdata that --help lists has its entry.
page=$(groff -man -Tutf8 -P-cbou "$src/desktop/man/tessarol-cli.1" 2>/dev/null)
commands() { "$cli" "$@" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }'; }
for command in $(commands); do
  echo "$page" | grep -q "^       $command\b" || fail "tessarol-cli.1 has no entry for $command"
done
for command in art verdata; do
  for form in $(commands $command); do
    echo "$page" | grep -q "^       $command $form\b" || fail "tessarol-cli.1 has no entry for $command $form"
  done
done
