/*
 * Turns the indexed picture into packed RGB through the colour table, deflates it as one stream
 * and sends that as base64 in a run of escape sequences, all between one begin and end of an
 * update. The working buffers are static, so one call must finish before another starts.
 */
#include "kitty.h"

#include "pc/dac.h"
#include "platform.h"

namespace {

const int kWidth = kVideoWidth;
const int kHeight = kVideoHeight;

}  // namespace

const char kKittyDelete[] = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";

void EncodeKitty(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, const ZlibFunctions& zlib,
                 const FrameOutput& out) {
  static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static uint8_t rgb[kWidth * kHeight * 3];
  // compressBound of the 192000 bytes, with room to spare.
  static uint8_t deflated[kWidth * kHeight * 3 + kWidth * kHeight * 3 / 500 + 64];
  uint32_t colours[256];
  LoadDacColours(colourTable, colours);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    uint32_t c = colours[pixels[i]];
    rgb[3 * i] = static_cast<uint8_t>(c >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(c >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(c);
  }
  // Holds the buffer's capacity going in and the deflated length coming out.
  uLongf count = sizeof deflated;
  zlib.compress2(deflated, &count, rgb, sizeof rgb, Z_BEST_SPEED);
  FrameWriter output(out);
  output.Put(kBeginUpdate);
  // 4096 characters of base64 per chunk, as the protocol allows: 3072
  // bytes, four characters for every three.
  const uLongf kBytesPerChunk = 3072;
  for (uLongf start = 0; start < count; start += kBytesPerChunk) {
    // Room for a full chunk's base64 plus its keys and terminator, since the writes through p
    // check no bounds.
    uint8_t* p = output.Ensure(4096 + 128);
    // With >=, a stream of exactly 3072 bytes ends in its first chunk; m=1 there would promise a
    // chunk that never comes. For 7000 bytes the chunks hold 3072, 3072 and 856.
    bool last = start + kBytesPerChunk >= count;
    if (start == 0) {
      p = PutLiteral(p, "\x1b_Ga=T,f=24,o=z,s=320,v=200,i=1,p=1,q=2,C=1,c=");
      p = PutDecimal(p, grid.columns);
      p = PutLiteral(p, ",r=");
      p = PutDecimal(p, grid.rows);
      p = last ? PutLiteral(p, ",m=0;") : PutLiteral(p, ",m=1;");
    } else {
      p = last ? PutLiteral(p, "\x1b_Gq=2,m=0;") : PutLiteral(p, "\x1b_Gq=2,m=1;");
    }
    uLongf end = last ? count : start + kBytesPerChunk;
    uLongf i = start;
    // 3072 divides by three, so padding can arise only in the last chunk: 856 bytes make 285
    // groups and leave one byte, sent as two characters and "==".
    for (; i + 3 <= end; i += 3) {
      uint32_t group = static_cast<uint32_t>(deflated[i]) << 16 | deflated[i + 1] << 8 | deflated[i + 2];
      *p++ = static_cast<uint8_t>(kBase64[group >> 18]);
      *p++ = static_cast<uint8_t>(kBase64[group >> 12 & 0x3F]);
      *p++ = static_cast<uint8_t>(kBase64[group >> 6 & 0x3F]);
      *p++ = static_cast<uint8_t>(kBase64[group & 0x3F]);
    }
    if (i < end) {
      // The last one or two bytes, padded.
      uint32_t group = static_cast<uint32_t>(deflated[i]) << 16 | (i + 1 < end ? deflated[i + 1] << 8 : 0);
      *p++ = static_cast<uint8_t>(kBase64[group >> 18]);
      *p++ = static_cast<uint8_t>(kBase64[group >> 12 & 0x3F]);
      *p++ = i + 1 < end ? static_cast<uint8_t>(kBase64[group >> 6 & 0x3F]) : '=';
      *p++ = '=';
    }
    p = PutLiteral(p, "\x1b\\");
    output.Commit(p);
  }
  output.Put(kEndUpdate);
  output.Flush();
}
