// SPDX-License-Identifier: Zlib
#include "zlib_library.h"

#include "shared_library.h"

bool LoadZlib(ZlibFunctions* zlib, char* error, size_t size) {
  static const char* const kNames[] = {"compress2", "crc32"};
  return LoadLibraryTable("libz.so.1", "", kNames, zlib, error, size);
}
