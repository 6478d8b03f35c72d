#include "sixel.h"

#include <string.h>

#include "platform.h"

namespace {

const int kWidth = kVideoWidth;
const int kHeight = kVideoHeight;

}  // namespace

SixelSize FitSixel(uint16_t columns, uint16_t rows, uint16_t cellWidth, uint16_t cellHeight, uint16_t maxWidth,
                   uint16_t maxHeight) {
  unsigned limitWidth = maxWidth ? maxWidth : kDefaultSixelLimit;
  unsigned limitHeight = maxHeight ? maxHeight : kDefaultSixelLimit;
  if (limitWidth > kMaxSixelWidth) limitWidth = kMaxSixelWidth;
  if (limitHeight > kMaxSixelHeight) limitHeight = kMaxSixelHeight;
  unsigned width = 320, height = 240;
  if (cellWidth && cellHeight) {
    width = static_cast<unsigned>(columns) * cellWidth;
    height = static_cast<unsigned>(rows > 1 ? rows - 1 : rows) * cellHeight;
  }
  if (width > limitWidth) width = limitWidth;
  if (height > limitHeight) height = limitHeight;
  unsigned whole = width / 320 < height / 240 ? width / 320 : height / 240;
  if (whole >= 1) return SixelSize{static_cast<uint16_t>(320 * whole), static_cast<uint16_t>(240 * whole)};
  unsigned steps = width / 4 < height / 3 ? width / 4 : height / 3;
  if (steps >= 1) return SixelSize{static_cast<uint16_t>(4 * steps), static_cast<uint16_t>(3 * steps)};
  return SixelSize{static_cast<uint16_t>(width ? width : 1), static_cast<uint16_t>(height ? height : 1)};
}

void EncodeSixel(const uint8_t* pixels, const uint8_t* colourTable, uint16_t width, uint16_t height,
                 const FrameOutput& out) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (width > kMaxSixelWidth) width = kMaxSixelWidth;
  if (height > kMaxSixelHeight) height = kMaxSixelHeight;
  FrameWriter output(out);
  output.Put(kBeginUpdate);
  // P2 = 1: pixels of no register keep what is under them; square pixels.
  uint8_t* p = output.Ensure(64 + 256 * 20);
  p = PutLiteral(p, "\x1bP0;1;0q\"1;1;");
  p = PutDecimal(p, width);
  *p++ = ';';
  p = PutDecimal(p, height);
  // Registers take red, green and blue in percent.
  for (int i = 0; i < 256; ++i) {
    *p++ = '#';
    p = PutDecimalByte(p, static_cast<uint8_t>(i));
    p = PutLiteral(p, ";2");
    for (int k = 0; k < 3; ++k) {
      *p++ = ';';
      p = PutDecimalByte(p, static_cast<uint8_t>(((colourTable[3 * i + k] & 0x3F) * 100 + 31) / 63));
    }
  }
  output.Commit(p);

  static uint16_t sourceColumn[kMaxSixelWidth];
  for (int x = 0; x < width; ++x) sourceColumn[x] = static_cast<uint16_t>(x * kWidth / width);
  // The six-pixel columns of one band, per register in use.
  static uint8_t bits[256][kMaxSixelWidth];
  bool inBand[256];
  uint8_t used[256];
  for (int top = 0; top < height; top += 6) {
    memset(inBand, 0, sizeof inBand);
    int usedCount = 0;
    for (int r = 0; r < 6 && top + r < height; ++r) {
      const uint8_t* source = pixels + (top + r) * kHeight / height * kWidth;
      for (int x = 0; x < width; ++x) {
        uint8_t c = source[sourceColumn[x]];
        if (!inBand[c]) {
          inBand[c] = true;
          used[usedCount++] = c;
          memset(bits[c], 0, width);
        }
        bits[c][x] |= static_cast<uint8_t>(1 << r);
      }
    }
    for (int u = 0; u < usedCount; ++u) {
      // A register's line is at most one byte per column after "-" or "$"
      // and "#255"; runs never make it longer.
      p = output.Ensure(width + 6);
      const uint8_t* line = bits[used[u]];
      if (u == 0 && top > 0) *p++ = '-';
      if (u > 0) *p++ = '$';
      *p++ = '#';
      p = PutDecimalByte(p, used[u]);
      // Trailing empty columns need not be sent.
      int end = width;
      while (end > 0 && line[end - 1] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && line[x + run] == line[x]) ++run;
        uint8_t sixel = static_cast<uint8_t>(63 + line[x]);
        if (run > 3) {
          *p++ = '!';
          p = PutDecimal(p, static_cast<unsigned>(run));
          *p++ = sixel;
        } else {
          for (int k = 0; k < run; ++k) *p++ = sixel;
        }
        x += run;
      }
      output.Commit(p);
    }
  }
  output.Put("\x1b\\");
  output.Put(kEndUpdate);
  output.Flush();
}
