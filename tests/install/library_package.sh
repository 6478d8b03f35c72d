#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs the library alone into a scratch prefix and builds a C99 program
# outside the tree against it, both ways a user would: with find_package
# (shared and static) and with pkg-config (shared and static); runs each.
#   library_package.sh BUILD_DIR SOURCE_DIR SCRATCH LIBDIR C_COMPILER [FLAGS]
set -euo pipefail
build=$1 source=$2 scratch=$3 libdir=$4 cc=$5 flags=${6:-}
prefix=$scratch/prefix
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --component library >"$scratch/install.log" \
  || fail "cmake --install: $(cat "$scratch/install.log")"
for file in include/textfx/textfx.h "$libdir/libtextfx.a" "$libdir/libtextfx.so" \
            "$libdir/cmake/textfx/textfxConfig.cmake" "$libdir/pkgconfig/textfx.pc"; do
  [ -e "$prefix/$file" ] || fail "$file not installed"
done
# Nothing but the tfx_ entry points leaves the shared library.
exported=$(nm -D --defined-only "$prefix/$libdir/libtextfx.so" | awk '{print $3}' | grep -v '^tfx_' || true)
[ -z "$exported" ] || fail "the shared library exports more than tfx_: $exported"

consumer=$source/tests/install/library_consumer
run() {  # NAME BINARY: runs it, which must draw and pass its own checks
  "$2" >"$scratch/$1.out" 2>&1 || fail "$1: $(cat "$scratch/$1.out")"
  grep -q "a bad font:" "$scratch/$1.out" || fail "$1 printed: $(cat "$scratch/$1.out")"
}
linked() {  # BINARY WANT: whether it loads libtextfx.so (WANT yes or no)
  if ldd "$1" | grep -q libtextfx.so; then got=yes; else got=no; fi
  [ "$got" = "$2" ] || fail "$1 loads libtextfx.so: $got, want $2"
}

cmake -S "$consumer" -B "$scratch/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$scratch/cmake.log" 2>&1 \
  || fail "configure with find_package: $(cat "$scratch/cmake.log")"
cmake --build "$scratch/cmake" >>"$scratch/cmake.log" 2>&1 || fail "build: $(cat "$scratch/cmake.log")"
linked "$scratch/cmake/consumer_shared" yes
linked "$scratch/cmake/consumer_static" no
run find_package_shared "$scratch/cmake/consumer_shared"
run find_package_static "$scratch/cmake/consumer_static"

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
read -r -a cflags <<<"$(pkg-config --cflags textfx)"
read -r -a libs <<<"$(pkg-config --libs textfx)"
read -r -a extra <<<"$flags"
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${extra[@]}" "${cflags[@]}" "$consumer/consumer.c" \
      "${libs[@]}" -o "$scratch/pkg_shared" || fail "build with pkg-config"
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${extra[@]}" "${cflags[@]}" "$consumer/consumer.c" \
      -Wl,-Bstatic "${libs[@]}" -Wl,-Bdynamic -o "$scratch/pkg_static" || fail "static build with pkg-config"
linked "$scratch/pkg_static" no
LD_LIBRARY_PATH=$prefix/$libdir run pkg_config_shared "$scratch/pkg_shared"
run pkg_config_static "$scratch/pkg_static"
cat "$scratch/find_package_static.out"
