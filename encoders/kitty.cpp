// SPDX-License-Identifier: Zlib
#include "kitty.h"

#include <string.h>

namespace {

// The filtered rows of a frame, the PNG writer's scratch space.
uint8_t gRows[kMode13Height * (kMode13Width + 1)];

}  // namespace

const char kKittyDelete[] = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";

void EncodeKitty(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, const PngCompressor& compressor,
                 const FrameOutput& out) {
  // Static like gRows, so two calls must not overlap.
  static uint8_t png[kKittyPngMostBytes];
  // A length of 0, WritePng's failure result, makes the loop in EncodeKittyPng run zero times, so
  // only the update's begin and end are sent.
  const size_t length =
      WritePng(VideoPicture(pixels, colourTable), gRows, compressor, png, sizeof png, kPngFilterUp);
  EncodeKittyPng(png, length, grid, kFromHome, out);
}

void EncodeKittyPng(const uint8_t* png, size_t count, CellGrid grid, TtyPlacement placement, const FrameOutput& out) {
  static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  FrameWriter output(out);
  output.Put(BeginUpdate(placement));
  // 4096 characters of base64 per chunk, as the protocol allows: 3072
  // bytes, four characters for every three.
  const size_t kBytesPerChunk = 3072;
  for (size_t start = 0; start < count; start += kBytesPerChunk) {
    // Room for a full chunk's 4096 characters plus its control keys and terminator, reserved
    // before p writes anything.
    uint8_t* p = output.Ensure(4096 + 128);
    // A count of exactly 3072 is one chunk with m=0; 3073 gives one with m=1 and a second of a
    // single byte.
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
    // 3072 is a multiple of 3, so bytes can be left over only in the last chunk and no padding
    // lands mid-stream.
    for (; i + 3 <= end; i += 3) {
      // The bytes 4D 61 6E make 0x4D616E, whose 6-bit groups 19, 22, 5 and 46 give "TWFu".
      uint32_t group = static_cast<uint32_t>(png[i]) << 16 | png[i + 1] << 8 | png[i + 2];
      *p++ = static_cast<uint8_t>(kBase64[group >> 18]);
      *p++ = static_cast<uint8_t>(kBase64[group >> 12 & 0x3F]);
      *p++ = static_cast<uint8_t>(kBase64[group >> 6 & 0x3F]);
      *p++ = static_cast<uint8_t>(kBase64[group & 0x3F]);
    }
    // 4D alone gives "TQ==", and 4D 61 gives "TWE=".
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
