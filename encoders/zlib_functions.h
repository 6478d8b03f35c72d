// SPDX-License-Identifier: Zlib
#pragma once

// The zlib functions the kitty pictures use, as a table the caller fills
// (posix/zlib_library.h maps zlib at run time). zlib's header gives the
// types; nothing links against zlib.

#include <zlib.h>

struct ZlibFunctions {
  decltype(&::compress2) compress2;
  decltype(&::crc32) crc32;
};
