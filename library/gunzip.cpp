// SPDX-License-Identifier: Zlib
#include "gunzip.h"

#include <limits.h>
#include <stdlib.h>

#if defined(TEXTFX_GUNZIP_LIBDEFLATE)
#include <libdeflate.h>
#endif
#if defined(TEXTFX_GUNZIP_ZLIB)
#include <zlib.h>
#endif

namespace {

#if defined(TEXTFX_GUNZIP_LIBDEFLATE) || defined(TEXTFX_GUNZIP_ZLIB)
// The unpacked bytes as they grow: never past one byte more than the
// caller's limit, which is how "more than the limit" shows without
// unpacking the rest.
struct Output {
  uint8_t* data;
  size_t size;
  size_t capacity;
  size_t ceiling;
};

Output StartOutput(size_t max_size) {
  return {nullptr, 0, 0, max_size < SIZE_MAX ? max_size + 1 : SIZE_MAX};
}

// Room for at least wanted bytes in all, doubling from 64 KB, up to the
// ceiling; kGunzipTooLarge once the ceiling is full.
GunzipResult Grow(Output& out, size_t wanted) {
  if (out.capacity >= out.ceiling) return kGunzipTooLarge;
  size_t capacity = out.capacity ? out.capacity : 65536;
  while (capacity < wanted && capacity <= out.ceiling / 2) capacity *= 2;
  if (capacity < wanted || capacity > out.ceiling) capacity = out.ceiling;
  uint8_t* grown = static_cast<uint8_t*>(realloc(out.data, capacity));
  if (!grown) return kGunzipOutOfMemory;
  out.data = grown;
  out.capacity = capacity;
  return kGunzipOk;
}

GunzipResult Finish(Output& out, GunzipResult result, size_t max_size, uint8_t** unpacked,
                    size_t* unpacked_size) {
  if (result == kGunzipOk && out.size > max_size) result = kGunzipTooLarge;
  if (result != kGunzipOk) {
    free(out.data);
    return result;
  }
  *unpacked = out.data;
  *unpacked_size = out.size;
  return kGunzipOk;
}

// The size the last member's trailer gives: exact for one member below
// 4 GB, so one buffer usually does; not trusted past 64 MB.
size_t StatedSize(const uint8_t* packed, size_t size) {
  if (size < 18) return 0;
  const uint8_t* end = packed + size;
  const uint32_t stated = end[-4] | end[-3] << 8 | end[-2] << 16 | uint32_t{end[-1]} << 24;
  return stated < (64u << 20) ? stated : 64u << 20;
}
#endif

}  // namespace

bool LooksGzipped(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

// libdeflate unpacks a whole member at once into a buffer that holds it, so
// a member that does not fit is unpacked again into one twice as large.
GunzipResult GunzipWithLibdeflate(const uint8_t* packed, size_t size, size_t max_size, uint8_t** unpacked,
                                  size_t* unpacked_size) {
#if defined(TEXTFX_GUNZIP_LIBDEFLATE)
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (!decompressor) return kGunzipOutOfMemory;
  Output out = StartOutput(max_size);
  // The byte more lets a buffer of the exact size be told from a short one.
  GunzipResult result = Grow(out, StatedSize(packed, size) + 1);
  const uint8_t* at = packed;
  const uint8_t* end = packed + size;
  while (result == kGunzipOk) {
    size_t used = 0, made = 0;
    libdeflate_result step = libdeflate_gzip_decompress_ex(decompressor, at, static_cast<size_t>(end - at),
                                                           out.data + out.size, out.capacity - out.size,
                                                           &used, &made);
    if (step == LIBDEFLATE_INSUFFICIENT_SPACE) {
      result = Grow(out, out.capacity + 1);
    } else if (step != LIBDEFLATE_SUCCESS) {
      result = kGunzipCorrupt;
    } else {
      out.size += made;
      at += used;
      if (!LooksGzipped(at, static_cast<size_t>(end - at))) break;
    }
  }
  libdeflate_free_decompressor(decompressor);
  return Finish(out, result, max_size, unpacked, unpacked_size);
#else
  (void)packed, (void)size, (void)max_size, (void)unpacked, (void)unpacked_size;
  return kGunzipUnavailable;
#endif
}

// zlib's inflate streams, so the buffer grows as the output does; its
// counts are 32-bit, so the input is given in pieces that fit.
GunzipResult GunzipWithZlib(const uint8_t* packed, size_t size, size_t max_size, uint8_t** unpacked,
                            size_t* unpacked_size) {
#if defined(TEXTFX_GUNZIP_ZLIB)
  z_stream stream = {};
  // 15 bits of window, +16 for the gzip wrapper and its CRC and size checks.
  int status = inflateInit2(&stream, 15 + 16);
  if (status != Z_OK) return status == Z_MEM_ERROR ? kGunzipOutOfMemory : kGunzipUnavailable;
  Output out = StartOutput(max_size);
  GunzipResult result = Grow(out, StatedSize(packed, size) + 1);
  const uint8_t* at = packed;
  const uint8_t* end = packed + size;
  while (result == kGunzipOk) {
    if (out.size == out.capacity) {
      result = Grow(out, out.capacity + 1);
      if (result != kGunzipOk) break;
    }
    const size_t room = out.capacity - out.size < UINT_MAX ? out.capacity - out.size : UINT_MAX;
    const size_t given = static_cast<size_t>(end - at) < UINT_MAX ? static_cast<size_t>(end - at) : UINT_MAX;
    stream.next_in = const_cast<Bytef*>(at);
    stream.avail_in = static_cast<uInt>(given);
    stream.next_out = out.data + out.size;
    stream.avail_out = static_cast<uInt>(room);
    status = inflate(&stream, Z_NO_FLUSH);
    at += given - stream.avail_in;
    out.size += room - stream.avail_out;
    if (status == Z_STREAM_END) {
      if (!LooksGzipped(at, static_cast<size_t>(end - at))) break;
      inflateReset(&stream);
    } else if (status == Z_MEM_ERROR) {
      result = kGunzipOutOfMemory;
    } else if (status == Z_BUF_ERROR && stream.avail_out != 0) {
      result = kGunzipCorrupt;  // the input ended inside a member
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      result = kGunzipCorrupt;
    }
  }
  inflateEnd(&stream);
  return Finish(out, result, max_size, unpacked, unpacked_size);
#else
  (void)packed, (void)size, (void)max_size, (void)unpacked, (void)unpacked_size;
  return kGunzipUnavailable;
#endif
}

GunzipResult Gunzip(const uint8_t* packed, size_t size, size_t max_size, uint8_t** unpacked,
                    size_t* unpacked_size) {
#if defined(TEXTFX_GUNZIP_LIBDEFLATE)
  return GunzipWithLibdeflate(packed, size, max_size, unpacked, unpacked_size);
#else
  return GunzipWithZlib(packed, size, max_size, unpacked, unpacked_size);
#endif
}

const char* GunzipResultText(GunzipResult result) {
  switch (result) {
    case kGunzipOk: return "";
    case kGunzipCorrupt: return "damaged or cut gzip data";
    case kGunzipTooLarge: return "gzip data that unpacks to more than the limit";
    case kGunzipOutOfMemory: return "out of memory";
    case kGunzipUnavailable: return "gzip data, which this build cannot unpack";
  }
  return "";
}

const char* GunzipDecoder() {
#if defined(TEXTFX_GUNZIP_LIBDEFLATE)
  return "libdeflate";
#elif defined(TEXTFX_GUNZIP_ZLIB)
  return "zlib";
#else
  return "none";
#endif
}
