#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the Debian package from the build folder with CPack and checks it
# as Debian would: the control fields, the files, the desktop entry as the
# package installs it, stripped programs, and lintian with no error.
#   debian_package.sh BUILD_DIR VERSION SCRATCH HAS_RENDER
# Exits 77 (skipped) where dpkg-deb, dpkg-shlibdeps or lintian is missing.
set -euo pipefail
build=$1 version=$2 scratch=$3 has_render=$4
for tool in dpkg-deb dpkg-shlibdeps lintian file readelf; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (dpkg-dev, lintian, file, binutils): skipped"; exit 77; }
done
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >cpack.log 2>&1) ||
  fail "cpack: $(cat "$scratch/cpack.log")"
deb=$(ls "$scratch"/textfx_*.deb)
[ "$(basename "$deb")" = "textfx_${version}-1_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = textfx ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer: $(field Maintainer)"

dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
tree=$scratch/tree
dpkg-deb -x "$deb" "$tree"
# Depends is computed from what the programs and libraries link: the C
# library, and libpng and zlib only where a program links them. The demo
# loads SDL2, libpng and zlib at run time, so what is not linked is
# recommended, never required.
field Depends | grep -q 'libc6 (>=' || fail "Depends: $(field Depends)"
needed=$(find "$tree" -type f \( -path '*/bin/*' -o -name '*.so*' \) -exec readelf -d {} + 2>/dev/null |
         sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
for pair in libSDL2-2.0.so.0:libsdl2-2.0-0 libpng16.so.16:libpng16-16 libz.so.1:zlib1g; do
  library=${pair%%:*} package=${pair#*:}
  if echo "$needed" | grep -qxF "$library"; then
    field Depends | grep -q "$package" || fail "$library is linked but $package is not in Depends: $(field Depends)"
  else
    if field Depends | grep -q "$package"; then fail "Depends on $package, which nothing links: $(field Depends)"; fi
    field Recommends | grep -q "$package" || fail "Recommends lacks $package: $(field Recommends)"
  fi
done
echo "linked: $(echo $needed)"
for file in ./usr/bin/textfx ./usr/share/textfx/tex.scr ./usr/share/textfx/tex.pal \
            ./usr/share/textfx/font.vga ./usr/share/textfx/broadway.fnt \
            ./usr/share/textfx/NOTICE-console-setup.txt ./usr/share/textfx/NOTICE-spleen.txt \
            ./usr/share/man/man6/textfx.6.gz ./usr/share/applications/textfx.desktop \
            ./usr/share/icons/hicolor/32x32/apps/textfx.png ./usr/share/icons/hicolor/64x64/apps/textfx.png \
            ./usr/share/icons/hicolor/scalable/apps/textfx.svg \
            ./usr/share/doc/textfx/copyright ./usr/share/doc/textfx/changelog.Debian.gz; do
  grep -qxF "$file" "$scratch/contents" || fail "$file not in the package"
done
if [ "$has_render" = 1 ]; then
  for file in ./usr/bin/textfx-render ./usr/share/man/man1/textfx-render.1.gz; do
    grep -qxF "$file" "$scratch/contents" || fail "$file not in the package"
  done
fi
if grep -E '^\./usr/share/man/.*[^z]$' "$scratch/contents" | grep -v '/$'; then fail "manual pages not gzipped"; fi

grep -qx "Path=/usr/share/textfx" "$tree/usr/share/applications/textfx.desktop" || fail "desktop entry's Path"
grep -qx "Exec=env TEXTFX_PLATFORM=window /usr/bin/textfx" "$tree/usr/share/applications/textfx.desktop" ||
  fail "desktop entry's Exec"
zcat "$tree/usr/share/man/man6/textfx.6.gz" | grep -qF '/usr/share/textfx' || fail "textfx(6) does not name /usr/share/textfx"
for program in "$tree"/usr/bin/*; do
  file -b "$program" | grep -q ', stripped' || fail "$program is not stripped: $(file -b "$program")"
done

# lintian's own warnings are printed for the reader; an error fails, and so
# does a program built or stripped otherwise than Debian builds its own.
status=0
lintian -I --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$scratch/lintian" || true
[ "$status" = 0 ] || fail "lintian reports an error"
if grep -E 'hardening-no-|binary-has-unneeded-section' "$scratch/lintian"; then fail "programs not hardened or stripped as Debian's"; fi
echo "$(basename "$deb") checked"
