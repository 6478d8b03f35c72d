#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs the build into a scratch prefix and checks what a user gets: the
# tree, the desktop entry and manual page finished for that prefix, the
# installed demo run headless from the installed data folder and from any
# other, and textfx-render.
#   install_tree.sh BUILD_DIR SOURCE_DIR VERSION SCRATCH HAS_RENDER
set -euo pipefail
build=$1 source=$2 version=$3 scratch=$4 has_render=$5
prefix=$scratch/prefix
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || fail "cmake --install: $(cat "$scratch/install.log")"

data=$prefix/share/textfx
for file in bin/textfx share/textfx/tex.scr share/textfx/tex.pal share/textfx/font.vga \
            share/textfx/broadway.fnt share/textfx/NOTICE-console-setup.txt share/textfx/NOTICE-spleen.txt \
            share/man/man6/textfx.6 share/applications/textfx.desktop \
            share/icons/hicolor/32x32/apps/textfx.png share/icons/hicolor/64x64/apps/textfx.png \
            share/icons/hicolor/scalable/apps/textfx.svg; do
  [ -f "$prefix/$file" ] || fail "$file not installed"
done
[ -x "$prefix/bin/textfx" ] || fail "bin/textfx is not executable"
for name in tex.scr tex.pal font.vga broadway.fnt; do
  cmp -s "$source/assets/$name" "$data/$name" || fail "installed $name differs from assets/$name"
done
# Every installed file is one of the manifest's, so an uninstall finds them all.
(cd "$prefix" && find . \( -type f -o -type l \) | sed "s|^\.|$prefix|" | sort) >"$scratch/tree"
sort "$build/install_manifest.txt" >"$scratch/manifest"
cmp -s "$scratch/tree" "$scratch/manifest" || fail "files outside the manifest: $(comm -3 "$scratch/tree" "$scratch/manifest")"

desktop=$prefix/share/applications/textfx.desktop
grep -qx "Path=$data" "$desktop" || fail "desktop entry's Path is not $data"
grep -qx "Terminal=false" "$desktop" || fail "desktop entry runs in a terminal"
grep -qx "Exec=env TEXTFX_PLATFORM=window $prefix/bin/textfx" "$desktop" || fail "desktop entry's Exec: $(grep ^Exec "$desktop")"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi

page=$prefix/share/man/man6/textfx.6
grep -qF "${data//-/\\-}" "$page" || fail "textfx(6) does not name $data"
for setting in TEXTFX_PLATFORM TEXTFX_KEYS TEXTFX_CAPTURE TEXTFX_HEAP TEXTFX_TERMINAL_GRAPHICS; do
  grep -q "$setting" "$page" || fail "textfx(6) does not list $setting"
done
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "textfx(6): $warnings"
fi

# The demo in its installed data folder, as the launcher starts it.
shots=$scratch/shots && mkdir "$shots"
status=0
(cd "$data" && env -i PATH=/usr/bin:/bin TEXTFX_PLATFORM=headless TEXTFX_KEYS="a b c" \
   TEXTFX_CAPTURE="$shots" "$prefix/bin/textfx" >"$scratch/out" 2>"$scratch/err") || status=$?
[ "$status" = 0 ] || fail "installed demo ended with $status: $(cat "$scratch/out" "$scratch/err")"
for shot in screen-1.png screen-2.png screen-3.png console.txt; do
  [ -s "$shots/$shot" ] || fail "installed demo showed no $shot"
done
head -1 "$shots/console.txt" | grep -q '^:)' || fail "no :) on the text screen"
# Elsewhere, the installed demo takes what the current folder lacks from
# the share/textfx beside its bin/, wherever the prefix has been moved; the
# same program outside such a bin/, as the build's own, reads the current
# folder alone.
demo() {  # FOLDER PROGRAM SHOTS: runs it headless there, prints its status
  local status=0
  (cd "$1" && env -i PATH=/usr/bin:/bin TEXTFX_PLATFORM=headless TEXTFX_KEYS="a b c" TEXTFX_CAPTURE="$3" \
     "$2" >"$scratch/out" 2>&1) || status=$?
  echo "$status"
}
mkdir "$scratch/empty" "$scratch/moved" "$scratch/lone" "$scratch/moved-shots" "$scratch/lone-shots"
cp -a "$prefix" "$scratch/moved/prefix"
for program in "$prefix/bin/textfx" "$scratch/moved/prefix/bin/textfx"; do
  rm -rf "$scratch/moved-shots"/*
  status=$(demo "$scratch/empty" "$program" "$scratch/moved-shots")
  [ "$status" = 0 ] || fail "$program in an empty folder ended with $status: $(cat "$scratch/out")"
  for shot in screen-1.png screen-2.png screen-3.png console.txt; do
    cmp -s "$shots/$shot" "$scratch/moved-shots/$shot" || fail "$program in an empty folder showed another $shot"
  done
done
rm -rf "$scratch/moved/prefix/share/textfx"
status=$(demo "$scratch/empty" "$scratch/moved/prefix/bin/textfx" "$scratch/lone-shots")
[ "$status" = 2 ] || fail "an installed demo without its share/textfx ended with $status, not 2"
cp "$prefix/bin/textfx" "$scratch/lone/textfx"
status=$(demo "$scratch/empty" "$scratch/lone/textfx" "$scratch/lone-shots")
[ "$status" = 2 ] || fail "the demo outside a bin/ in an empty folder ended with $status, not 2"
status=$(demo "$scratch/empty" "$build/textfx" "$scratch/lone-shots")
[ "$status" = 2 ] || fail "the build's demo in an empty folder ended with $status, not 2"

if [ "$has_render" = 1 ]; then
  [ -x "$prefix/bin/textfx-render" ] || fail "bin/textfx-render not installed"
  # A private prefix is not among the loader's folders: name the library's.
  libraries=$(find "$prefix" -name '*.so*' -printf '%h\n' | sort -u | paste -sd:)
  reported=$(LD_LIBRARY_PATH=$libraries "$prefix/bin/textfx-render" --version) ||
    fail "textfx-render --version failed"
  echo "$reported" | grep -qF "$version" || fail "textfx-render --version says '$reported', not $version"
  [ -f "$prefix/share/man/man1/textfx-render.1" ] || fail "textfx-render(1) not installed"
else
  echo "textfx-render is not part of this build: its checks are left out"
fi
echo "installed tree in $prefix checked"
