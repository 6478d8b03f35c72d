// SPDX-License-Identifier: Zlib
#pragma once

// Unpacking gzip data (RFC 1952), for fonts shipped as .gz. The decoder is
// chosen when the build is configured: libdeflate where its header is
// found, else zlib's inflate; a build with neither (WebAssembly) has the
// same calls, which answer kGunzipUnavailable.

#include <stddef.h>
#include <stdint.h>

enum GunzipResult {
  kGunzipOk,
  kGunzipCorrupt,      // not gzip, damaged, or cut short
  kGunzipTooLarge,     // it unpacks to more than the limit given
  kGunzipOutOfMemory,
  kGunzipUnavailable,  // built without a gzip decoder
};

// Whether size bytes at data start as gzip data does (its two magic bytes).
bool LooksGzipped(const uint8_t* data, size_t size);

// Unpacks every member of the gzip data at packed[0, size), one after the
// other, as gzip -d does; bytes after the last member that do not start
// another are ignored, as gzip -d ignores them. On kGunzipOk, *unpacked is
// a malloc'd buffer of *unpacked_size bytes (at most max_size) that the
// caller frees; on any other result both are left as they were. max_size
// is in bytes; 0 lets only empty data through.
GunzipResult Gunzip(const uint8_t* packed, size_t size, size_t max_size, uint8_t** unpacked,
                    size_t* unpacked_size);

// The failure's words for a message ("damaged or cut gzip data" ...), or
// "" for kGunzipOk. Static text.
const char* GunzipResultText(GunzipResult result);

// The decoder this build has: "libdeflate", "zlib" or "none".
const char* GunzipDecoder();

// Each decoder by itself, where the build has it (TEXTFX_GUNZIP_LIBDEFLATE,
// TEXTFX_GUNZIP_ZLIB): what Gunzip does with that one, so that both can be
// measured and checked side by side.
GunzipResult GunzipWithLibdeflate(const uint8_t* packed, size_t size, size_t max_size, uint8_t** unpacked,
                                  size_t* unpacked_size);
GunzipResult GunzipWithZlib(const uint8_t* packed, size_t size, size_t max_size, uint8_t** unpacked,
                            size_t* unpacked_size);

