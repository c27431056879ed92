#!/bin/sh
# install_tree.sh CMAKE BUILD_DIR
# Installs the build into a scratch prefix and checks the tree: the three programs
# in bin/ answering --version and --help, a valid menu entry for each editor that
# starts a program of bin/ on the folder it is given, the shared icon in every size of
# the hicolor theme, a manual page for each program that man renders, and the tool's
# bash completion.
set -eu
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "$*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for entry in "tessarol 1.0.0.0" "quelmont 0.7.2.0" "tessarol-cli 1.0.0.0"; do
  program=${entry%% *}
  [ -x "$prefix/bin/$program" ] || fail "bin/$program missing"
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --version) || fail "$program --version failed"
  [ "$version" = "$entry" ] || fail "$program --version printed '$version', not '$entry'"
  env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --help | grep -q "^usage: $program" ||
    fail "$program --help printed no usage"
done

for program in tessarol quelmont; do
  desktop="$prefix/share/applications/$program.desktop"
  [ -f "$desktop" ] || fail "share/applications/$program.desktop missing"
  desktop-file-validate "$desktop" || fail "$program.desktop does not validate"
  # Started on the folder the user opens with it; offered by "Open with" on a folder.
  grep -qx "Exec=$program %f" "$desktop" || fail "$program.desktop does not start bin/$program on a folder"
  grep -qx "MimeType=inode/directory;" "$desktop" || fail "$program.desktop is not offered for folders"
  grep -qx "Icon=tessarol" "$desktop" || fail "$program.desktop does not name the shared icon"
done

for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tessarol.png"
  [ -f "$icon" ] || fail "icon $size missing"
  # The PNG signature, then the width in the header: the size its folder says.
  [ "$(od -An -tx1 -N4 "$icon" | tr -d ' ')" = "89504e47" ] || fail "icon $size is no PNG"
  width=$(od -An -tu1 -j16 -N4 "$icon" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
  [ "$width" = "$size" ] || fail "icon $size is $width wide"
done

for program in tessarol quelmont tessarol-cli; do
  page="$prefix/share/man/man1/$program.1"
  [ -f "$page" ] || fail "share/man/man1/$program.1 missing"
  if command -v man >/dev/null 2>&1; then
    man -l -P cat "$page" 2>/dev/null | grep -q "^NAME" || fail "man -l shows no page for $program.1"
  fi
done

completion="$prefix/share/bash-completion/completions/tessarol-cli"
[ -f "$completion" ] || fail "share/bash-completion/completions/tessarol-cli missing"
bash -c '. "$1" && complete -p tessarol-cli' sh "$completion" >/dev/null || fail "the completion does not register for tessarol-cli"
