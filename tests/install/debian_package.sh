#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the Debian packages from the build folder with CPack, textfx,
# libtextfx1, libtextfx-dev and python3-textfx, and checks them as Debian would: the control
# fields, the files, the desktop entry as the package installs it, stripped
# programs and libraries, and lintian with no error; then unpacks the three
# into a scratch root, builds a C program against the library there and
# draws with the Python module.
#   debian_package.sh BUILD_DIR SOURCE_DIR VERSION SCRATCH HAS_RENDER LIBDIR C_COMPILER
# Exits 77 (skipped) where dpkg-deb, dpkg-shlibdeps or lintian is missing.
set -euo pipefail
build=$1 source=$2 version=$3 scratch=$4 has_render=$5 libdir=$6 cc=$7
for tool in dpkg-deb dpkg-shlibdeps lintian file readelf; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (dpkg-dev, lintian, file, binutils): skipped"; exit 77; }
done
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >cpack.log 2>&1) ||
  fail "cpack: $(cat "$scratch/cpack.log")"
architecture=$(dpkg --print-architecture)
for package in textfx libtextfx1 libtextfx-dev; do
  [ -f "$scratch/${package}_${version}-1_$architecture.deb" ] ||
    fail "no ${package}_${version}-1_$architecture.deb among: $(cd "$scratch" && ls ./*.deb)"
done
deb=$scratch/textfx_${version}-1_$architecture.deb
library_deb=$scratch/libtextfx1_${version}-1_$architecture.deb
dev_deb=$scratch/libtextfx-dev_${version}-1_$architecture.deb
python_deb=$scratch/python3-textfx_${version}-1_all.deb
[ -f "$python_deb" ] || fail "no $(basename "$python_deb")"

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
# grep -q stops reading at the first match: fed by a pipe, zcat would then
# die of SIGPIPE, which pipefail takes for a failure.
grep -qF '/usr/share/textfx' <(zcat "$tree/usr/share/man/man6/textfx.6.gz") ||
  fail "textfx(6) does not name /usr/share/textfx"
for program in "$tree"/usr/bin/*; do
  file -b "$program" | grep -q ', stripped' || fail "$program is not stripped: $(file -b "$program")"
done

# The library's packages: the shared object by its SONAME, the shlibs file
# that programs linked with it depend through, and everything a program is
# built with in -dev, which needs exactly this libtextfx1.
[ "$(dpkg-deb -f "$library_deb" Section)" = libs ] || fail "libtextfx1's Section: $(dpkg-deb -f "$library_deb" Section)"
[ "$(dpkg-deb -f "$dev_deb" Section)" = libdevel ] || fail "libtextfx-dev's Section: $(dpkg-deb -f "$dev_deb" Section)"
[ "$(dpkg-deb -f "$dev_deb" Depends)" = "libtextfx1 (= $version-1)" ] ||
  fail "libtextfx-dev's Depends: $(dpkg-deb -f "$dev_deb" Depends)"
root=$scratch/root
for package in "$library_deb" "$dev_deb"; do dpkg-deb -x "$package" "$root"; done
soname=$(readelf -d "$root/usr/$libdir/libtextfx.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libtextfx.so.1 ] || fail "the shared object's SONAME is $soname, for the package libtextfx1"
dpkg-deb --ctrl-tarfile "$library_deb" | tar -xO ./shlibs | grep -qx "libtextfx 1 libtextfx1 (>= $version-1)" ||
  fail "libtextfx1's shlibs: $(dpkg-deb --ctrl-tarfile "$library_deb" | tar -xO ./shlibs)"
dpkg-deb -c "$library_deb" | awk '{print $6}' >"$scratch/library-contents"
dpkg-deb -c "$dev_deb" | awk '{print $6}' >"$scratch/dev-contents"
for file in "./usr/$libdir/libtextfx.so.1" "./usr/$libdir/libtextfx.so.$version" \
            ./usr/share/doc/libtextfx1/copyright ./usr/share/doc/libtextfx1/changelog.Debian.gz; do
  grep -qxF "$file" "$scratch/library-contents" || fail "$file not in libtextfx1"
done
for file in ./usr/include/textfx/textfx.h "./usr/$libdir/libtextfx.so" "./usr/$libdir/libtextfx.a" \
            "./usr/$libdir/pkgconfig/textfx.pc" "./usr/$libdir/cmake/textfx/textfxConfig.cmake" \
            ./usr/share/man/man3/textfx.3.gz \
            ./usr/share/doc/libtextfx-dev/copyright ./usr/share/doc/libtextfx-dev/changelog.Debian.gz; do
  grep -qxF "$file" "$scratch/dev-contents" || fail "$file not in libtextfx-dev"
done
grep -qx "prefix=/usr" "$root/usr/$libdir/pkgconfig/textfx.pc" || fail "textfx.pc: $(cat "$root/usr/$libdir/pkgconfig/textfx.pc")"
grep -qF 'tfx_draw' <(zcat "$root/usr/share/man/man3/textfx.3.gz") || fail "textfx(3) does not describe tfx_draw"
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man3/textfx.3.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "textfx(3): $warnings"
fi
# The copyright is in Debian's machine-readable format, naming the zlib
# licence for the project and keeping the fonts' notices whole.
copyright=$tree/usr/share/doc/textfx/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
grep -qx 'License: Zlib' "$copyright" || fail "copyright names no Zlib licence"
for notice in NOTICE-console-setup.txt NOTICE-spleen.txt; do
  line=$(grep -m1 -v '^$' "$source/assets/$notice")
  grep -qxF " $line" "$copyright" || fail "copyright lacks $notice"
done
for package in "$library_deb" "$dev_deb" "$python_deb"; do
  dpkg-deb --fsys-tarfile "$package" | tar -xO --wildcards './usr/share/doc/*/copyright' | cmp -s - "$copyright" ||
    fail "$(basename "$package")'s copyright differs from textfx's"
done

# lintian's own warnings are printed for the reader; an error fails, and so
# does a program or library built or stripped otherwise than Debian builds
# its own.
for package in "$deb" "$library_deb" "$dev_deb" "$python_deb"; do
  status=0
  lintian -I --fail-on error --tag-display-limit 0 "$package" >"$scratch/lintian" 2>&1 || status=$?
  grep -v 'running with root privileges' "$scratch/lintian" || true
  [ "$status" = 0 ] || fail "lintian reports an error in $(basename "$package")"
  if grep -E 'hardening-no-|binary-has-unneeded-section' "$scratch/lintian"; then
    fail "$(basename "$package"): not hardened or stripped as Debian's"
  fi
done

# A user's program built against the unpacked packages.
bash "$source/tests/install/build_consumer.sh" "$source" "$scratch/consumer" "$libdir" "$cc" "" "$root" /usr

# The Python module, all architectures' files, finds the library by its
# SONAME, as the loader does once libtextfx1 is installed.
[ "$(dpkg-deb -f "$python_deb" Architecture)" = all ] || fail "python3-textfx is not Architecture: all"
dpkg-deb -f "$python_deb" Depends | grep -qF "libtextfx1 (>= $version-1)" ||
  fail "python3-textfx's Depends: $(dpkg-deb -f "$python_deb" Depends)"
dpkg-deb -x "$python_deb" "$root"
site=$root/usr/lib/python3/dist-packages
grep -qx "LIBRARY = None" "$site/textfx/_install.py" || fail "python3-textfx's module names a library path"
if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  (cd "$scratch" && env -u TEXTFX_LIBRARY PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 \
     LD_LIBRARY_PATH="$root/usr/$libdir" /usr/bin/python3 -c \
     "import textfx; textfx.render('Hola', style='shadowed').save('x.png')") ||
    fail "the packaged Python module did not draw"
  [ -s "$scratch/x.png" ] || fail "the packaged Python module wrote no x.png"
else
  echo "no Pillow for /usr/bin/python3 (python3-pil): the packaged module's drawing is left out"
fi
echo "$(basename "$deb"), $(basename "$library_deb"), $(basename "$dev_deb") and $(basename "$python_deb") checked"
