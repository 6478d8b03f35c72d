// SPDX-License-Identifier: Zlib
#include "kitty.h"

#include <string.h>

#include "dac.h"

namespace {

const int kWidth = kMode13Width;
const int kHeight = kMode13Height;
// A row of the PNG: its filter type, then one index per pixel.
const int kRowBytes = kWidth + 1;
const uint8_t kFilterUp = 2;

#if defined(TEXTFX_WITH_ZLIB)
uint8_t* PutBigEndian(uint8_t* p, uint32_t value) {
  *p++ = static_cast<uint8_t>(value >> 24);
  *p++ = static_cast<uint8_t>(value >> 16);
  *p++ = static_cast<uint8_t>(value >> 8);
  *p++ = static_cast<uint8_t>(value);
  return p;
}

// Ends the chunk whose length field is at start: its length (the bytes
// after the type, up to end) and the CRC of its type and data.
uint8_t* EndChunk(uint8_t* start, uint8_t* end, const ZlibFunctions& zlib) {
  PutBigEndian(start, static_cast<uint32_t>(end - start - 8));
  uLong crc = zlib.crc32(0, start + 4, static_cast<uInt>(end - start - 4));
  return PutBigEndian(end, static_cast<uint32_t>(crc));
}

// count bytes (at most 65535) as a zlib stream of one stored deflate
// block, made here, which needs no memory: the header, the block's length
// and its complement, the bytes, their Adler-32. Returns its length.
size_t Store(const uint8_t* bytes, size_t count, uint8_t* out) {
  uint8_t* p = out;
  *p++ = 0x78;  // deflate, a 32 KB window
  *p++ = 0x01;  // no preset dictionary, the check bits
  *p++ = 0x01;  // the final block, stored
  *p++ = static_cast<uint8_t>(count);
  *p++ = static_cast<uint8_t>(count >> 8);
  *p++ = static_cast<uint8_t>(~count);
  *p++ = static_cast<uint8_t>(~count >> 8);
  memcpy(p, bytes, count);
  p += count;
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < count; ++i) {
    a = (a + bytes[i]) % 65521;
    b = (b + a) % 65521;
  }
  return static_cast<size_t>(PutBigEndian(p, b << 16 | a) - out);
}

// The picture as an indexed PNG at png (kKittyPngMostBytes); returns its
// length.
size_t MakePng(const uint8_t* pixels, const uint8_t* colourTable, const ZlibFunctions& zlib, uint8_t* png) {
  static uint8_t rows[kHeight * kRowBytes];
  uint8_t highest = 0;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = pixels + y * kWidth;
    uint8_t* filtered = rows + y * kRowBytes;
    filtered[0] = kFilterUp;
    for (int x = 0; x < kWidth; ++x)
      if (row[x] > highest) highest = row[x];
    // The row above the first counts as all zero.
    if (y == 0) {
      memcpy(filtered + 1, row, kWidth);
      continue;
    }
    const uint8_t* above = row - kWidth;
    for (int x = 0; x < kWidth; ++x) filtered[x + 1] = static_cast<uint8_t>(row[x] - above[x]);
  }

  uint8_t* p = PutLiteral(png, "\x89PNG\r\n\x1a\n");
  uint8_t* chunk = p;
  p = PutLiteral(p, "\0\0\0\0IHDR");
  p = PutBigEndian(p, kWidth);
  p = PutBigEndian(p, kHeight);
  // 8 bits per index, colour type 3 (a palette), deflate, adaptive
  // filtering, no interlace.
  p = PutLiteral(p, "\x08\x03\0\0\0");
  p = EndChunk(chunk, p, zlib);

  chunk = p;
  p = PutLiteral(p, "\0\0\0\0PLTE");
  for (int i = 0; i <= highest; ++i)
    for (int k = 0; k < 3; ++k) *p++ = WidenDacComponent(colourTable[3 * i + k]);
  p = EndChunk(chunk, p, zlib);

  chunk = p;
  p = PutLiteral(p, "\0\0\0\0IDAT");
  uLongf deflated = static_cast<uLongf>(kKittyPngMostBytes - (p - png) - 4 - 12);
  // Deflating fails where zlib gets no memory (an address-space limit):
  // then the rows go stored, never as an empty picture.
  if (zlib.compress2(p, &deflated, rows, sizeof rows, Z_BEST_SPEED) != Z_OK) deflated = Store(rows, sizeof rows, p);
  p = EndChunk(chunk, p + deflated, zlib);

  chunk = p;
  p = PutLiteral(p, "\0\0\0\0IEND");
  p = EndChunk(chunk, p, zlib);
  return static_cast<size_t>(p - png);
}

#endif

}  // namespace

const char kKittyDelete[] = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";

#if defined(TEXTFX_WITH_ZLIB)
void EncodeKitty(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, const ZlibFunctions& zlib,
                 const FrameOutput& out) {
  static uint8_t png[kKittyPngMostBytes];
  EncodeKittyPng(png, MakePng(pixels, colourTable, zlib, png), grid, kFromHome, out);
}
#endif

void EncodeKittyPng(const uint8_t* png, size_t count, CellGrid grid, TtyPlacement placement, const FrameOutput& out) {
  static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  FrameWriter output(out);
  output.Put(BeginUpdate(placement));
  // 4096 characters of base64 per chunk, as the protocol allows: 3072
  // bytes, four characters for every three.
  const size_t kBytesPerChunk = 3072;
  for (size_t start = 0; start < count; start += kBytesPerChunk) {
    uint8_t* p = output.Ensure(4096 + 128);
    bool last = start + kBytesPerChunk >= count;
    if (start == 0 && placement == kFromHome) {
      p = PutLiteral(p, "\x1b_Ga=T,f=100,i=1,p=1,q=2,C=1,c=");
      p = PutDecimal(p, grid.columns);
      p = PutLiteral(p, ",r=");
      p = PutDecimal(p, grid.rows);
      p = last ? PutLiteral(p, ",m=0;") : PutLiteral(p, ",m=1;");
    } else if (start == 0) {
      p = last ? PutLiteral(p, "\x1b_Ga=T,f=100,q=2,m=0;") : PutLiteral(p, "\x1b_Ga=T,f=100,q=2,m=1;");
    } else {
      p = last ? PutLiteral(p, "\x1b_Gq=2,m=0;") : PutLiteral(p, "\x1b_Gq=2,m=1;");
    }
    size_t end = last ? count : start + kBytesPerChunk;
    size_t i = start;
    for (; i + 3 <= end; i += 3) {
      uint32_t group = static_cast<uint32_t>(png[i]) << 16 | png[i + 1] << 8 | png[i + 2];
      *p++ = static_cast<uint8_t>(kBase64[group >> 18]);
      *p++ = static_cast<uint8_t>(kBase64[group >> 12 & 0x3F]);
      *p++ = static_cast<uint8_t>(kBase64[group >> 6 & 0x3F]);
      *p++ = static_cast<uint8_t>(kBase64[group & 0x3F]);
    }
    if (i < end) {
      // The last one or two bytes, padded.
      uint32_t group = static_cast<uint32_t>(png[i]) << 16 | (i + 1 < end ? png[i + 1] << 8 : 0);
      *p++ = static_cast<uint8_t>(kBase64[group >> 18]);
      *p++ = static_cast<uint8_t>(kBase64[group >> 12 & 0x3F]);
      *p++ = i + 1 < end ? static_cast<uint8_t>(kBase64[group >> 6 & 0x3F]) : '=';
      *p++ = '=';
    }
    p = PutLiteral(p, "\x1b\\");
    output.Commit(p);
  }
  output.Put(EndUpdate(placement));
  output.Flush();
}
