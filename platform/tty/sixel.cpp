#include "sixel.h"

#include <string.h>

#include "platform.h"

namespace {

const int kWidth = kVideoWidth;
const int kHeight = kVideoHeight;

// The first entry of the colour table with entry c's colour as the DAC
// shows it (its low 6 bits), for each c: entries alike are one register.
void FindAlikeEntries(const uint8_t* colourTable, uint8_t* first) {
  uint32_t colour[256];
  for (int c = 0; c < 256; ++c) {
    const uint8_t* entry = colourTable + 3 * c;
    colour[c] = uint32_t{entry[0] & 0x3Fu} << 12 | uint32_t{entry[1] & 0x3Fu} << 6 | (entry[2] & 0x3Fu);
    first[c] = static_cast<uint8_t>(c);
    for (int earlier = 0; earlier < c; ++earlier)
      if (colour[earlier] == colour[c]) {
        first[c] = static_cast<uint8_t>(earlier);
        break;
      }
  }
}

// Numbers the colours the picture shows at width x height (source columns
// sourceColumn) as registers 0, 1 ..., the colour that most bands have
// first, since each band names each of its colours once and a short number
// is a short name; ties go to the lower index. pixels hold only entries
// that are the first of their colour. Returns the number of registers;
// registerOf[c] is c's, or 255 with nothing for a colour not shown (as 255
// is the last register when all 256 are).
int NumberRegisters(const uint8_t* pixels, int width, int height, const uint16_t* sourceColumn,
                    uint8_t* registerOf) {
  // The colours of each source row at the columns shown, as 256 bits: a
  // band's colours are those of its rows together.
  static uint64_t rowColours[kHeight][4];
  memset(rowColours, 0, sizeof rowColours);
  const bool everyColumn = width >= kWidth;
  int lastRow = -1;
  for (int y = 0; y < height; ++y) {
    int row = y * kHeight / height;
    if (row == lastRow) continue;
    lastRow = row;
    const uint8_t* source = pixels + row * kWidth;
    uint64_t* set = rowColours[row];
    for (int x = 0; x < (everyColumn ? kWidth : width); ++x) {
      uint8_t c = source[everyColumn ? x : sourceColumn[x]];
      set[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  uint16_t bands[256] = {};
  for (int top = 0; top < height; top += 6) {
    uint64_t set[4] = {0, 0, 0, 0};
    for (int r = 0; r < 6 && top + r < height; ++r)
      for (int k = 0; k < 4; ++k) set[k] |= rowColours[(top + r) * kHeight / height][k];
    for (int c = 0; c < 256; ++c) bands[c] = static_cast<uint16_t>(bands[c] + (set[c >> 6] >> (c & 63) & 1));
  }
  // A counting sort by bands, most first, stable in the index.
  const int kMostBands = (kMaxSixelHeight + 5) / 6;
  uint16_t start[kMostBands + 2] = {};
  for (int c = 0; c < 256; ++c) ++start[kMostBands - bands[c] + 1];
  for (int b = 1; b <= kMostBands + 1; ++b) start[b] = static_cast<uint16_t>(start[b] + start[b - 1]);
  int shown = 0;
  memset(registerOf, 255, 256);
  for (int c = 0; c < 256; ++c) {
    if (bands[c] == 0) continue;
    registerOf[c] = static_cast<uint8_t>(start[kMostBands - bands[c]]++);
    ++shown;
  }
  return shown;
}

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
  static uint16_t sourceColumn[kMaxSixelWidth];
  for (int x = 0; x < width; ++x) sourceColumn[x] = static_cast<uint16_t>(x * kWidth / width);
  // The picture with each entry replaced by the first of its colour.
  uint8_t first[256];
  FindAlikeEntries(colourTable, first);
  static uint8_t picture[kWidth * kHeight];
  for (int i = 0; i < kWidth * kHeight; ++i) picture[i] = first[pixels[i]];
  pixels = picture;
  uint8_t registerOf[256];
  const int registers = NumberRegisters(pixels, width, height, sourceColumn, registerOf);

  FrameWriter output(out);
  output.Put(kBeginUpdate);
  // P2 = 1: pixels of no register keep what is under them; square pixels.
  uint8_t* p = output.Ensure(64 + 256 * 20);
  p = PutLiteral(p, "\x1bP0;1;0q\"1;1;");
  p = PutDecimal(p, width);
  *p++ = ';';
  p = PutDecimal(p, height);
  // Registers take red, green and blue in percent.
  uint8_t colourOf[256];
  for (int c = 0; c < 256; ++c)
    if (registerOf[c] < registers) colourOf[registerOf[c]] = static_cast<uint8_t>(c);
  for (int n = 0; n < registers; ++n) {
    *p++ = '#';
    p = PutDecimalByte(p, static_cast<uint8_t>(n));
    p = PutLiteral(p, ";2");
    for (int k = 0; k < 3; ++k) {
      *p++ = ';';
      p = PutDecimalByte(p, static_cast<uint8_t>(((colourTable[3 * colourOf[n] + k] & 0x3F) * 100 + 31) / 63));
    }
  }
  output.Commit(p);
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
      p = PutDecimalByte(p, registerOf[used[u]]);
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
