// SPDX-License-Identifier: Zlib
// The gzip decoders over any bytes, each against the other where the build
// has both.
//
// Input: the bytes handed to Gunzip, as a file's would be.
//
// What must hold: no read outside the input, and no write outside the
// output (the sanitizer's to see); an answer of the header's list; no more
// than the limit given, however much the data would unpack to; libdeflate
// and zlib agree on every byte they both make, and zlib unpacks nothing
// libdeflate refuses.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gunzip.h"

namespace {

// Small enough that a bomb in a few kilobytes of input passes it.
const size_t kLimit = 1 << 20;

void Require(bool holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "gunzip_fuzz: %s\n", what);
  abort();
}

struct Unpacked {
  GunzipResult result;
  uint8_t* data = nullptr;
  size_t size = 0;
};

Unpacked Run(GunzipResult (*decode)(const uint8_t*, size_t, size_t, uint8_t**, size_t*), const uint8_t* data,
             size_t size) {
  Unpacked u;
  u.result = decode(data, size, kLimit, &u.data, &u.size);
  Require(u.result >= kGunzipOk && u.result <= kGunzipUnavailable, "an answer not in the list");
  if (u.result == kGunzipOk) {
    Require(u.size <= kLimit, "more than the limit");
    // Every byte made is read, so that the sanitizer sees the whole block.
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < u.size; ++i) sum = static_cast<uint8_t>(sum + u.data[i]);
  } else {
    Require(u.data == nullptr && u.size == 0, "a refusal that hands over bytes");
  }
  return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Unpacked deflate = Run(GunzipWithLibdeflate, data, size);
  Unpacked zlib = Run(GunzipWithZlib, data, size);
  if (deflate.result == kGunzipOk && zlib.result == kGunzipOk) {
    Require(deflate.size == zlib.size && (deflate.size == 0 || memcmp(deflate.data, zlib.data, deflate.size) == 0),
            "libdeflate and zlib unpack different bytes");
  }
  // libdeflate takes some streams zlib calls damaged (a fixed block's
  // length codes 286 and 287, which it reads for speed without checking),
  // and unpacks them to bytes whose CRC holds; nothing else may differ.
  if (zlib.result == kGunzipOk && deflate.result != kGunzipUnavailable) {
    Require(deflate.result == kGunzipOk || deflate.result == kGunzipOutOfMemory,
            "libdeflate refuses what zlib unpacks");
  }
  if (deflate.result == kGunzipOk && zlib.result != kGunzipUnavailable) {
    Require(zlib.result == kGunzipOk || zlib.result == kGunzipCorrupt || zlib.result == kGunzipOutOfMemory,
            "zlib refuses, other than as damaged, what libdeflate unpacks");
  }
  free(deflate.data);
  free(zlib.data);
  return 0;
}
