#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs the library alone (its install components "library" and
# "development") into a scratch prefix and builds a C99 program outside the
# tree against it (build_consumer.sh).
#   library_package.sh BUILD_DIR SOURCE_DIR SCRATCH LIBDIR C_COMPILER [FLAGS]
set -euo pipefail
build=$1 source=$2 scratch=$3 libdir=$4 cc=$5 flags=${6:-}
prefix=$scratch/prefix
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAILED: $*" >&2; exit 1; }

for component in library development; do
  cmake --install "$build" --prefix "$prefix" --component $component >>"$scratch/install.log" \
    || fail "cmake --install: $(cat "$scratch/install.log")"
done
for file in include/textfx/textfx.h "$libdir/libtextfx.a" "$libdir/libtextfx.so" \
            "$libdir/cmake/textfx/textfxConfig.cmake" "$libdir/pkgconfig/textfx.pc"; do
  [ -e "$prefix/$file" ] || fail "$file not installed"
done
# Nothing but the tfx_ entry points leaves the shared library.
exported=$(nm -D --defined-only "$prefix/$libdir/libtextfx.so" | awk '{print $3}' | grep -v '^tfx_' || true)
[ -z "$exported" ] || fail "the shared library exports more than tfx_: $exported"

bash "$source/tests/install/build_consumer.sh" "$source" "$scratch" "$libdir" "$cc" "$flags" "" "$prefix"
