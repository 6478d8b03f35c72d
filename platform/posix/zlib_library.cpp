// SPDX-License-Identifier: Zlib
#include "zlib_library.h"

#include "shared_library.h"

#include <stdio.h>

bool LoadZlib(ZlibFunctions* zlib, char* error, size_t size) {
#if defined(TEXTFX_WITH_ZLIB)
  static const char* const kNames[] = {"compress2", "crc32"};
  return LoadLibraryTable("libz.so.1", "", kNames, zlib, error, size);
#else
  (void)zlib;
  snprintf(error, size, "this build was made without zlib's header (zlib1g-dev)");
  return false;
#endif
}
