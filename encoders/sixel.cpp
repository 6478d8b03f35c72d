// SPDX-License-Identifier: Zlib
#include "sixel.h"

#include <string.h>


namespace {

// The first entry of the colour table with entry c's colour (as the DAC
// shows it, its low 6 bits, for a 6-bit table), for each c: entries alike
// are one register. The transparent entry stays its own.
void FindAlikeEntries(const IndexedPicture& picture, uint8_t* first) {
  const uint8_t mask = picture.componentBits == 6 ? 0x3F : 0xFF;
  uint32_t colour[256];
  for (int c = 0; c < 256; ++c) {
    const uint8_t* entry = picture.colourTable + 3 * c;
    colour[c] = static_cast<uint32_t>(entry[0] & mask) << 16 | static_cast<uint32_t>(entry[1] & mask) << 8 |
                static_cast<uint32_t>(entry[2] & mask);
    first[c] = static_cast<uint8_t>(c);
    if (c == picture.transparent) continue;
    for (int earlier = 0; earlier < c; ++earlier)
      if (earlier != picture.transparent && colour[earlier] == colour[c]) {
        first[c] = static_cast<uint8_t>(earlier);
        break;
      }
  }
}

// The scratch space's parts (SixelScratchBytes).
struct SixelScratch {
  uint64_t (*rowColours)[4];  // per source row
  uint32_t* sourceColumn;     // per column sent
  uint8_t* pixels;            // the picture, each entry the first of its colour, rows packed
  uint8_t* bits;              // 256 lines of a band, each as wide as the picture sent
};

SixelScratch SplitScratch(const IndexedPicture& picture, uint32_t width, uint8_t* scratch) {
  SixelScratch parts;
  parts.rowColours = reinterpret_cast<uint64_t(*)[4]>(scratch);
  scratch += size_t{picture.height} * 32;
  parts.sourceColumn = reinterpret_cast<uint32_t*>(scratch);
  scratch += size_t{width} * 4;
  parts.pixels = scratch;
  scratch += size_t{picture.width} * picture.height;
  parts.bits = scratch;
  return parts;
}

// Numbers the colours the picture shows at width x height (source columns
// sourceColumn) as registers 0, 1 ..., the colour that most bands have
// first, since each band names each of its colours once and a short number
// is a short name; ties go to the lower index. pixels hold only entries
// that are the first of their colour. Returns the number of registers;
// registerOf[c] is c's, or 255 with nothing for a colour not shown (as 255
// is the last register when all 256 are) and for the transparent one.
int NumberRegisters(const IndexedPicture& picture, const uint8_t* pixels, uint32_t width, uint32_t height,
                    const SixelScratch& scratch, uint8_t* registerOf) {
  // The colours of each source row at the columns shown, as 256 bits: a
  // band's colours are those of its rows together.
  const uint32_t sourceWidth = picture.width, sourceHeight = picture.height;
  uint64_t (*rowColours)[4] = scratch.rowColours;
  memset(rowColours, 0, size_t{sourceHeight} * sizeof rowColours[0]);
  const bool everyColumn = width >= sourceWidth;
  int64_t lastRow = -1;
  for (uint32_t y = 0; y < height; ++y) {
    uint32_t row = static_cast<uint32_t>(uint64_t{y} * sourceHeight / height);
    if (row == lastRow) continue;
    lastRow = row;
    const uint8_t* source = pixels + size_t{row} * sourceWidth;
    uint64_t* set = rowColours[row];
    for (uint32_t x = 0; x < (everyColumn ? sourceWidth : width); ++x) {
      uint8_t c = source[everyColumn ? x : scratch.sourceColumn[x]];
      set[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  uint32_t bands[256] = {};
  for (uint32_t top = 0; top < height; top += 6) {
    uint64_t set[4] = {0, 0, 0, 0};
    for (uint32_t r = 0; r < 6 && top + r < height; ++r)
      for (int k = 0; k < 4; ++k) set[k] |= rowColours[uint64_t{top + r} * sourceHeight / height][k];
    for (int c = 0; c < 256; ++c) bands[c] += set[c >> 6] >> (c & 63) & 1;
  }
  if (picture.transparent >= 0) bands[picture.transparent] = 0;
  // The colours shown, by bands, most first, stable in the index: an
  // insertion sort of the few a picture has.
  uint8_t order[256];
  int shown = 0;
  for (int c = 0; c < 256; ++c) {
    if (bands[c] == 0) continue;
    int at = shown++;
    while (at > 0 && bands[order[at - 1]] < bands[c]) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = static_cast<uint8_t>(c);
  }
  memset(registerOf, 255, 256);
  for (int n = 0; n < shown; ++n) registerOf[order[n]] = static_cast<uint8_t>(n);
  return shown;
}

uint8_t* PutPercent(uint8_t* p, uint8_t component, uint8_t bits) {
  if (bits == 6) return PutDecimalByte(p, static_cast<uint8_t>(((component & 0x3F) * 100 + 31) / 63));
  return PutDecimalByte(p, static_cast<uint8_t>((component * 100 + 127) / 255));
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

size_t SixelScratchBytes(const IndexedPicture& picture, uint32_t width) {
  return size_t{picture.height} * 32 + size_t{width} * 4 + size_t{picture.width} * picture.height +
         size_t{256} * width;
}

void EncodeSixel(const uint8_t* pixels, const uint8_t* colourTable, uint16_t width, uint16_t height,
                 const FrameOutput& out) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (width > kMaxSixelWidth) width = kMaxSixelWidth;
  if (height > kMaxSixelHeight) height = kMaxSixelHeight;
  alignas(8) static uint8_t scratch[kMode13Height * 32 + kMaxSixelWidth * 4 + kMode13Width * kMode13Height +
                                    256 * kMaxSixelWidth];
  EncodeSixel(VideoPicture(pixels, colourTable), width, height, kFromHome, scratch, out);
}

void EncodeSixel(const IndexedPicture& picture, uint32_t width, uint32_t height, TtyPlacement placement,
                 uint8_t* scratchBytes, const FrameOutput& out) {
  const SixelScratch scratch = SplitScratch(picture, width, scratchBytes);
  const uint32_t sourceWidth = picture.width, sourceHeight = picture.height;
  for (uint32_t x = 0; x < width; ++x)
    scratch.sourceColumn[x] = static_cast<uint32_t>(uint64_t{x} * sourceWidth / width);
  // The picture with each entry replaced by the first of its colour.
  uint8_t first[256];
  FindAlikeEntries(picture, first);
  uint8_t* pixels = scratch.pixels;
  for (uint32_t y = 0; y < sourceHeight; ++y) {
    const uint8_t* row = picture.pixels + y * picture.stride;
    uint8_t* into = pixels + size_t{y} * sourceWidth;
    for (uint32_t x = 0; x < sourceWidth; ++x) into[x] = first[row[x]];
  }
  uint8_t registerOf[256];
  const int registers = NumberRegisters(picture, pixels, width, height, scratch, registerOf);

  FrameWriter output(out);
  output.Put(BeginUpdate(placement));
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
      p = PutPercent(p, picture.colourTable[3 * colourOf[n] + k], picture.componentBits);
    }
  }
  output.Commit(p);
  // The six-pixel columns of one band, per register in use. The
  // transparent entry's are made as any other's, and not sent.
  uint8_t* lineOf[256];
  for (int c = 0; c < 256; ++c) lineOf[c] = scratch.bits + size_t(c) * width;
  bool inBand[256];
  uint8_t used[256];
  for (uint32_t top = 0; top < height; top += 6) {
    memset(inBand, 0, sizeof inBand);
    int usedCount = 0;
    for (uint32_t r = 0; r < 6 && top + r < height; ++r) {
      const uint8_t* source = pixels + uint64_t{top + r} * sourceHeight / height * sourceWidth;
      for (uint32_t x = 0; x < width; ++x) {
        uint8_t c = source[scratch.sourceColumn[x]];
        if (!inBand[c]) {
          inBand[c] = true;
          used[usedCount++] = c;
          memset(lineOf[c], 0, width);
        }
        lineOf[c][x] |= static_cast<uint8_t>(1 << r);
      }
    }
    int sent = 0;
    for (int u = 0; u < usedCount; ++u) {
      if (used[u] == picture.transparent) continue;
      // A register's line is at most one byte per column after "-" or "$"
      // and "#255"; runs never make it longer.
      p = output.Ensure(width + 6);
      const uint8_t* line = lineOf[used[u]];
      if (sent == 0 && top > 0) *p++ = '-';
      if (sent > 0) *p++ = '$';
      ++sent;
      *p++ = '#';
      p = PutDecimalByte(p, registerOf[used[u]]);
      // Trailing empty columns need not be sent.
      uint32_t end = width;
      while (end > 0 && line[end - 1] == 0) --end;
      for (uint32_t x = 0; x < end;) {
        uint32_t run = 1;
        while (x + run < end && line[x + run] == line[x]) ++run;
        uint8_t sixel = static_cast<uint8_t>(63 + line[x]);
        if (run > 3) {
          *p++ = '!';
          p = PutDecimal(p, run);
          *p++ = sixel;
        } else {
          for (uint32_t k = 0; k < run; ++k) *p++ = sixel;
        }
        x += run;
      }
      output.Commit(p);
    }
    // A band of transparent pixels only still moves down.
    if (sent == 0 && top > 0) output.Put("-");
  }
  output.Put("\x1b\\");
  output.Put(EndUpdate(placement));
  output.Flush();
}
