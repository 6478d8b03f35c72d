#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds a user's C99 program outside the tree (library_consumer/) against
# an installed library, both ways a user would: with find_package (shared
# and static) and with pkg-config (shared and static); runs each.
#   build_consumer.sh SOURCE_DIR SCRATCH LIBDIR C_COMPILER FLAGS ROOT PREFIX
# The install is ROOT/PREFIX: a tree unpacked under ROOT, or with ROOT ""
# the system itself, where a package is really installed.
set -euo pipefail
source=$1 scratch=$2 libdir=$3 cc=$4 flags=$5 root=$6 prefix=$7
fail() { echo "FAILED: $*" >&2; exit 1; }
mkdir -p "$scratch"
consumer=$source/tests/install/library_consumer
libraries=$root$prefix/$libdir
# Only a real install in /usr is among the loader's folders; name any other.
loader=()
[ -z "$root" ] && [ "$prefix" = /usr ] || loader=(env "LD_LIBRARY_PATH=$libraries")
run() {  # NAME BINARY: runs it, which must draw and pass its own checks
  "${loader[@]}" "$2" >"$scratch/$1.out" 2>&1 || fail "$1: $(cat "$scratch/$1.out")"
  grep -q "a bad font:" "$scratch/$1.out" || fail "$1 printed: $(cat "$scratch/$1.out")"
}
linked() {  # BINARY WANT: whether it loads the install's libtextfx.so.1 (WANT yes or no)
  local loaded
  loaded=$("${loader[@]}" ldd "$1" | sed -n 's/.*libtextfx\.so\.1 => \(.*\) (0x.*/\1/p')
  if [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$libraries/libtextfx.so.1")" ]; then
    got=yes
  else
    got=no
  fi
  [ "$got" = "$2" ] || fail "$1 loads the install's libtextfx.so.1: $got (${loaded:-none}), want $2"
}

cmake -S "$consumer" -B "$scratch/cmake" -DCMAKE_PREFIX_PATH="$root$prefix" -DCMAKE_C_COMPILER="$cc" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$scratch/cmake.log" 2>&1 \
  || fail "configure with find_package: $(cat "$scratch/cmake.log")"
grep -q "textfx_DIR:PATH=$libraries/cmake/textfx" "$scratch/cmake/CMakeCache.txt" ||
  fail "find_package found another textfx: $(grep textfx_DIR "$scratch/cmake/CMakeCache.txt")"
cmake --build "$scratch/cmake" >>"$scratch/cmake.log" 2>&1 || fail "build: $(cat "$scratch/cmake.log")"
linked "$scratch/cmake/consumer_shared" yes
linked "$scratch/cmake/consumer_static" no
run find_package_shared "$scratch/cmake/consumer_shared"
run find_package_static "$scratch/cmake/consumer_static"

# pkg-config sees this install's textfx.pc alone, its paths under ROOT.
export PKG_CONFIG_LIBDIR=$libraries/pkgconfig
[ -z "$root" ] || export PKG_CONFIG_SYSROOT_DIR=$root
read -r -a cflags <<<"$(pkg-config --cflags textfx)"
read -r -a libs <<<"$(pkg-config --libs textfx)"
read -r -a extra <<<"$flags"
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${extra[@]}" "${cflags[@]}" "$consumer/consumer.c" \
      "${libs[@]}" -o "$scratch/pkg_shared" || fail "build with pkg-config"
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${extra[@]}" "${cflags[@]}" "$consumer/consumer.c" \
      -Wl,-Bstatic "${libs[@]}" -Wl,-Bdynamic -o "$scratch/pkg_static" || fail "static build with pkg-config"
linked "$scratch/pkg_shared" yes
linked "$scratch/pkg_static" no
run pkg_config_shared "$scratch/pkg_shared"
run pkg_config_static "$scratch/pkg_static"
cat "$scratch/find_package_static.out"
