// SPDX-License-Identifier: Zlib
#pragma once

// The zlib functions the kitty pictures use, as a table the caller fills
// (posix/zlib_library.h maps zlib at run time). zlib's header gives the
// types; nothing links against zlib.

#if defined(TEXTFX_WITH_ZLIB)
#include <zlib.h>

struct ZlibFunctions {
  decltype(&::compress2) compress2;
  decltype(&::crc32) crc32;
};
#else
// A build without zlib's header (zlib1g-dev) has no kitty frames: the
// table is never filled, as posix/zlib_library.h's LoadZlib fails.
struct ZlibFunctions {
  void* compress2;
  void* crc32;
};
#endif
