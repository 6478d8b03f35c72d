#include "frame_encoder.h"

#include <string.h>

#include "pc/dac.h"
#include "platform.h"

namespace {

const int kWidth = kVideoWidth;
const int kHeight = kVideoHeight;

const char kBeginUpdate[] = "\x1b[?2026h\x1b[H";
const char kEndUpdate[] = "\x1b[0m\x1b[?2026l";

// Fills the caller's buffer through a raw pointer; Ensure is called once per
// piece with a bound on what follows, so the inner loops never check.
class Output {
 public:
  explicit Output(const FrameOutput& out) : out_(out), used_(0) {}
  uint8_t* Ensure(size_t bytes) {
    if (used_ + bytes > out_.capacity) Flush();
    return out_.bytes + used_;
  }
  void Commit(uint8_t* end) { used_ = static_cast<size_t>(end - out_.bytes); }
  void Put(const char* text) {
    size_t length = strlen(text);
    memcpy(Ensure(length), text, length);
    used_ += length;
  }
  void Flush() {
    if (used_) out_.flush(out_.bytes, used_, out_.context);
    used_ = 0;
  }

 private:
  const FrameOutput& out_;
  size_t used_;
};

template <size_t N>
uint8_t* Put(uint8_t* p, const char (&text)[N]) {
  memcpy(p, text, N - 1);
  return p + N - 1;
}

// "0" to "255", the shortest spelling of each component.
struct Decimal {
  char digits[3] = {0, 0, 0};
  uint8_t length = 0;
};
struct DecimalTable {
  Decimal entry[256];
  constexpr DecimalTable() : entry() {
    for (int i = 0; i < 256; ++i) {
      Decimal& d = entry[i];
      if (i >= 100) {
        d.digits[0] = static_cast<char>('0' + i / 100);
        d.digits[1] = static_cast<char>('0' + i / 10 % 10);
        d.digits[2] = static_cast<char>('0' + i % 10);
        d.length = 3;
      } else if (i >= 10) {
        d.digits[0] = static_cast<char>('0' + i / 10);
        d.digits[1] = static_cast<char>('0' + i % 10);
        d.length = 2;
      } else {
        d.digits[0] = static_cast<char>('0' + i);
        d.length = 1;
      }
    }
  }
};
constexpr DecimalTable kDecimals;

uint8_t* PutNumber(uint8_t* p, unsigned n) {
  if (n < 256) {
    const Decimal& d = kDecimals.entry[n];
    memcpy(p, d.digits, 3);
    return p + d.length;
  }
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (count) *p++ = static_cast<uint8_t>(digits[--count]);
  return p;
}

// ";R;G;B" of 0xRRGGBB.
uint8_t* PutRgb(uint8_t* p, uint32_t rgb) {
  *p++ = ';';
  p = PutNumber(p, rgb >> 16);
  *p++ = ';';
  p = PutNumber(p, rgb >> 8 & 0xFF);
  *p++ = ';';
  return PutNumber(p, rgb & 0xFF);
}

// The nearest of the 64 levels the DAC shows, as 8 bits: an averaged pixel
// gets no colour the PC could not have shown, and neighbours that differ by
// less than a level send one colour code instead of two.
uint32_t NearestDacLevel(uint32_t component) { return WidenDacComponent(static_cast<uint8_t>((component * 63 + 127) / 255)); }

// How a source axis of size source falls onto an output axis of size target
// (target <= source), in units where source pixel i covers
// [i*target, (i+1)*target) and output pixel o covers [o*source, (o+1)*source).
// A source pixel gives weight to one output pixel or to two neighbours
// (Span); an output pixel takes it from a run of source pixels, the inner
// ones whole (weight target), the two ends in part (Footprint).
struct Span {
  uint16_t first;        // output pixel that gets firstWeight
  uint16_t firstWeight;  // the rest, target - firstWeight, goes to first + 1
};

struct Footprint {
  uint16_t first, last;  // source pixels, inclusive
  uint16_t firstWeight, lastWeight;
};

void MakeSpans(int source, int target, Span* spans) {
  for (int i = 0; i < source; ++i) {
    int start = i * target;
    int first = start / source;
    int boundary = (first + 1) * source;
    int weight = boundary - start < target ? boundary - start : target;
    spans[i] = Span{static_cast<uint16_t>(first), static_cast<uint16_t>(weight)};
  }
}

void MakeFootprints(int source, int target, Footprint* footprints) {
  for (int o = 0; o < target; ++o) {
    int start = o * source, end = (o + 1) * source;
    int first = start / target, last = (end - 1) / target;
    int firstEnd = (first + 1) * target < end ? (first + 1) * target : end;
    footprints[o] = Footprint{static_cast<uint16_t>(first), static_cast<uint16_t>(last),
                              static_cast<uint16_t>(firstEnd - start),
                              static_cast<uint16_t>(end - last * target)};
  }
}

}  // namespace

CellGrid FitGrid(uint16_t terminalColumns, uint16_t terminalRows) {
  // One cell for every two pixels, one above the other.
  if (terminalColumns >= kWidth && terminalRows >= kHeight / 2) return CellGrid{kWidth, kHeight / 2};
  int rows = terminalColumns * 5 / 16;
  if (rows > terminalRows) rows = terminalRows;
  if (rows < 1) rows = 1;
  int columns = (rows * 16 * 2 + 5) / 10;
  if (columns > terminalColumns) columns = terminalColumns;
  if (columns < 1) columns = 1;
  return CellGrid{static_cast<uint16_t>(columns), static_cast<uint16_t>(rows)};
}

void ScaleToGrid(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, uint32_t* rgb) {
  uint32_t colours[256];
  LoadDacColours(colourTable, colours);
  const int width = grid.columns;
  const int height = 2 * grid.rows;
  if (width == kWidth && height == kHeight) {
    for (int i = 0; i < kWidth * kHeight; ++i) rgb[i] = colours[pixels[i]];
    return;
  }
  Footprint across[kWidth];
  Span down[kHeight];
  MakeFootprints(kWidth, width, across);
  MakeSpans(kHeight, height, down);
  // Red, green and blue summed with weights that add up to 320 * 200 per
  // output pixel: at most 255 * 64000, well inside 32 bits. A source row
  // adds to at most two output rows, so two of them are open at a time.
  uint32_t row[kWidth * 3];
  uint32_t open[2][kWidth * 3];
  memset(open, 0, sizeof open);
  const uint32_t total = kWidth * kHeight;
  const uint32_t whole = static_cast<uint32_t>(width);
  int finished = 0;  // output rows written to rgb
  auto finish = [&](int outputRow) {
    uint32_t* sums = open[outputRow & 1];
    uint32_t* out = rgb + outputRow * width;
    for (int x = 0; x < width; ++x, sums += 3)
      out[x] = NearestDacLevel((sums[0] + total / 2) / total) << 16 |
               NearestDacLevel((sums[1] + total / 2) / total) << 8 | NearestDacLevel((sums[2] + total / 2) / total);
    memset(open[outputRow & 1], 0, sizeof open[0]);
  };
  for (int y = 0; y < kHeight; ++y) {
    while (finished < down[y].first) finish(finished++);
    const uint8_t* source = pixels + y * kWidth;
    for (int x = 0; x < width; ++x) {
      const Footprint& f = across[x];
      uint32_t c = colours[source[f.first]];
      uint32_t r = (c >> 16) * f.firstWeight, g = (c >> 8 & 0xFF) * f.firstWeight, b = (c & 0xFF) * f.firstWeight;
      if (f.last != f.first) {
        uint32_t innerR = 0, innerG = 0, innerB = 0;
        for (int i = f.first + 1; i < f.last; ++i) {
          c = colours[source[i]];
          innerR += c >> 16;
          innerG += c >> 8 & 0xFF;
          innerB += c & 0xFF;
        }
        c = colours[source[f.last]];
        r += innerR * whole + (c >> 16) * f.lastWeight;
        g += innerG * whole + (c >> 8 & 0xFF) * f.lastWeight;
        b += innerB * whole + (c & 0xFF) * f.lastWeight;
      }
      row[3 * x] = r;
      row[3 * x + 1] = g;
      row[3 * x + 2] = b;
    }
    int first = down[y].first;
    uint32_t w = down[y].firstWeight;
    uint32_t rest = static_cast<uint32_t>(height) - w;
    uint32_t* into = open[first & 1];
    for (int i = 0; i < width * 3; ++i) into[i] += row[i] * w;
    if (rest) {
      uint32_t* second = open[(first + 1) & 1];
      for (int i = 0; i < width * 3; ++i) second[i] += row[i] * rest;
    }
  }
  while (finished < height) finish(finished++);
}

void EncodeHalfBlocks(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid,
                      const FrameOutput& out) {
  static uint32_t rgb[kWidth * kHeight];
  if (grid.columns <= kMaxQuadrantColumns) {
    ScaleToGrid(pixels, colourTable, CellGrid{static_cast<uint16_t>(2 * grid.columns), grid.rows}, rgb);
    EncodeQuadrantPixels(rgb, grid, out);
    return;
  }
  ScaleToGrid(pixels, colourTable, grid, rgb);
  EncodeHalfBlockPixels(rgb, grid, out);
}

void EncodeQuadrantPixels(const uint32_t* rgb, CellGrid grid, const FrameOutput& out) {
  // The last byte of each glyph's UTF-8 (E2 96 xx), by the quadrants in the
  // foreground: bit 3 upper left, 2 upper right, 1 lower left, 0 lower
  // right. 0 is a space.
  static const uint8_t kGlyphs[16] = {0,    0x97, 0x96, 0x84, 0x9D, 0x90, 0x9E, 0x9F,
                                      0x98, 0x9A, 0x8C, 0x99, 0x80, 0x9C, 0x9B, 0x88};
  Output output(out);
  output.Put(kBeginUpdate);
  uint32_t foreground = 0xFFFFFFFF;
  uint32_t background = 0xFFFFFFFF;
  const int columns = grid.columns;
  const int width = 2 * columns;
  const size_t kCellBound = 40;
  for (int cellRow = 0; cellRow < grid.rows; ++cellRow) {
    uint8_t* p = output.Ensure(columns * kCellBound + 2);
    if (cellRow > 0) {
      *p++ = '\r';
      *p++ = '\n';
    }
    const uint32_t* upper = rgb + 2 * cellRow * width;
    const uint32_t* lower = upper + width;
    for (int x = 0; x < columns; ++x) {
      const uint32_t quadrant[4] = {upper[2 * x], upper[2 * x + 1], lower[2 * x], lower[2 * x + 1]};
      // Of the seven ways to split four pixels in two, and none, the one
      // that leaves the least squared error, each part shown in its mean.
      // The error of a part is its sum of squares less sum^2 / count, so
      // the best split has the largest sum over parts and components of
      // sum^2 / count, here times 12 to stay in integers.
      static const uint32_t kTwelfths[5] = {0, 12, 6, 4, 3};
      uint32_t component[4][3], total[3] = {0, 0, 0};
      for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) total[k] += component[i][k] = quadrant[i] >> (16 - 8 * k) & 0xFF;
      unsigned mask = 15;
      uint64_t best = 0;
      for (unsigned split = 8; split < 16; ++split) {
        uint32_t inSum[3] = {0, 0, 0};
        unsigned count = 0;
        for (int i = 0; i < 4; ++i) {
          if (!(split >> (3 - i) & 1)) continue;
          ++count;
          for (int k = 0; k < 3; ++k) inSum[k] += component[i][k];
        }
        uint64_t score = 0;
        for (int k = 0; k < 3; ++k) {
          uint64_t outSum = total[k] - inSum[k];
          score += uint64_t{inSum[k]} * inSum[k] * kTwelfths[count] + outSum * outSum * kTwelfths[4 - count];
        }
        if (score > best) {
          best = score;
          mask = split;
        }
      }
      uint32_t sum[2][3] = {{0, 0, 0}, {0, 0, 0}};
      uint32_t count[2] = {0, 0};
      for (int i = 0; i < 4; ++i) {
        int part = mask >> (3 - i) & 1;
        ++count[part];
        for (int k = 0; k < 3; ++k) sum[part][k] += component[i][k];
      }
      uint32_t mean[2] = {0, 0};
      for (int part = 0; part < 2; ++part)
        for (int k = 0; k < 3 && count[part]; ++k)
          mean[part] = mean[part] << 8 | NearestDacLevel((sum[part][k] + count[part] / 2) / count[part]);
      uint32_t inside = mean[1];
      uint32_t outside = count[0] ? mean[0] : mean[1];
      // The same cell drawn the other way round (the complement glyph, the
      // colours swapped) may need fewer changes; one colour is a space or
      // a full block, whichever is in force.
      if (inside == outside) {
        mask = foreground == inside && background != inside ? 15 : 0;
      } else if ((inside != foreground) + (outside != background) > (outside != foreground) + (inside != background)) {
        mask ^= 15;
        uint32_t swap = inside;
        inside = outside;
        outside = swap;
      }
      bool changeForeground = mask != 0 && inside != foreground;
      bool changeBackground = mask != 15 && outside != background;
      if (changeForeground || changeBackground) {
        *p++ = 0x1B;
        *p++ = '[';
        if (changeForeground) {
          p = Put(p, "38;2");
          p = PutRgb(p, inside);
          if (changeBackground) *p++ = ';';
          foreground = inside;
        }
        if (changeBackground) {
          p = Put(p, "48;2");
          p = PutRgb(p, outside);
          background = outside;
        }
        *p++ = 'm';
      }
      if (kGlyphs[mask]) {
        *p++ = 0xE2;
        *p++ = 0x96;
        *p++ = kGlyphs[mask];
      } else {
        *p++ = ' ';
      }
    }
    output.Commit(p);
  }
  output.Put(kEndUpdate);
  output.Flush();
}

void EncodeHalfBlockPixels(const uint32_t* rgb, CellGrid grid, const FrameOutput& out) {
  Output output(out);
  output.Put(kBeginUpdate);
  // Nothing is known of the colours in force when a frame starts.
  uint32_t foreground = 0xFFFFFFFF;
  uint32_t background = 0xFFFFFFFF;
  const int columns = grid.columns;
  // The longest cell: both colours, "\e[38;2;255;255;255;48;2;255;255;255m",
  // and a three-byte glyph.
  const size_t kCellBound = 40;
  for (int cellRow = 0; cellRow < grid.rows; ++cellRow) {
    uint8_t* p = output.Ensure(columns * kCellBound + 2);
    if (cellRow > 0) {
      *p++ = '\r';
      *p++ = '\n';
    }
    const uint32_t* upperRow = rgb + 2 * cellRow * columns;
    const uint32_t* lowerRow = upperRow + columns;
    for (int x = 0; x < columns; ++x) {
      uint32_t upper = upperRow[x];
      uint32_t lower = lowerRow[x];
      uint32_t wantForeground, wantBackground;
      uint8_t glyph;  // last byte of U+2580 (80h), U+2584 (84h), U+2588 (88h); 0: a space
      if (upper == lower) {
        // A space needs the background, a full block the foreground: use
        // whichever is already in force. Else change the one the next cell
        // has no use for, the background when it needs neither.
        bool useForeground = foreground == upper && background != upper;
        if (foreground != upper && background != upper && x + 1 < columns) {
          uint32_t nextUpper = upperRow[x + 1], nextLower = lowerRow[x + 1];
          bool nextNeedsForeground = nextUpper == foreground || nextLower == foreground;
          bool nextNeedsBackground = nextUpper == background || nextLower == background;
          useForeground = nextNeedsBackground && !nextNeedsForeground;
        }
        if (useForeground) {
          wantForeground = upper;
          wantBackground = background;
          glyph = 0x88;
        } else {
          wantForeground = foreground;
          wantBackground = upper;
          glyph = 0;
        }
      } else {
        int upperHalfChanges = (foreground != upper) + (background != lower);
        int lowerHalfChanges = (foreground != lower) + (background != upper);
        if (lowerHalfChanges < upperHalfChanges) {
          wantForeground = lower;
          wantBackground = upper;
          glyph = 0x84;
        } else {
          wantForeground = upper;
          wantBackground = lower;
          glyph = 0x80;
        }
      }
      bool changeForeground = wantForeground != foreground;
      bool changeBackground = wantBackground != background;
      if (changeForeground || changeBackground) {
        *p++ = 0x1B;
        *p++ = '[';
        if (changeForeground) {
          p = Put(p, "38;2");
          p = PutRgb(p, wantForeground);
          if (changeBackground) *p++ = ';';
        }
        if (changeBackground) {
          p = Put(p, "48;2");
          p = PutRgb(p, wantBackground);
        }
        *p++ = 'm';
        foreground = wantForeground;
        background = wantBackground;
      }
      if (glyph) {
        *p++ = 0xE2;
        *p++ = 0x96;
        *p++ = glyph;
      } else {
        *p++ = ' ';
      }
    }
    output.Commit(p);
  }
  output.Put(kEndUpdate);
  output.Flush();
}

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
  uLongf count = sizeof deflated;
  zlib.compress2(deflated, &count, rgb, sizeof rgb, Z_BEST_SPEED);
  Output output(out);
  output.Put(kBeginUpdate);
  // 4096 characters of base64 per chunk, as the protocol allows: 3072
  // bytes, four characters for every three.
  const uLongf kBytesPerChunk = 3072;
  for (uLongf start = 0; start < count; start += kBytesPerChunk) {
    uint8_t* p = output.Ensure(4096 + 128);
    bool last = start + kBytesPerChunk >= count;
    if (start == 0) {
      p = Put(p, "\x1b_Ga=T,f=24,o=z,s=320,v=200,i=1,p=1,q=2,C=1,c=");
      p = PutNumber(p, grid.columns);
      p = Put(p, ",r=");
      p = PutNumber(p, grid.rows);
      p = last ? Put(p, ",m=0;") : Put(p, ",m=1;");
    } else {
      p = last ? Put(p, "\x1b_Gq=2,m=0;") : Put(p, "\x1b_Gq=2,m=1;");
    }
    uLongf end = last ? count : start + kBytesPerChunk;
    uLongf i = start;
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
    p = Put(p, "\x1b\\");
    output.Commit(p);
  }
  output.Put(kEndUpdate);
  output.Flush();
}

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
  Output output(out);
  output.Put(kBeginUpdate);
  // P2 = 1: pixels of no register keep what is under them; square pixels.
  uint8_t* p = output.Ensure(64 + 256 * 20);
  p = Put(p, "\x1bP0;1;0q\"1;1;");
  p = PutNumber(p, width);
  *p++ = ';';
  p = PutNumber(p, height);
  // Registers take red, green and blue in percent.
  for (int i = 0; i < 256; ++i) {
    *p++ = '#';
    p = PutNumber(p, static_cast<unsigned>(i));
    p = Put(p, ";2");
    for (int k = 0; k < 3; ++k) {
      *p++ = ';';
      p = PutNumber(p, ((colourTable[3 * i + k] & 0x3F) * 100 + 31) / 63);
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
      p = PutNumber(p, used[u]);
      // Trailing empty columns need not be sent.
      int end = width;
      while (end > 0 && line[end - 1] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && line[x + run] == line[x]) ++run;
        uint8_t sixel = static_cast<uint8_t>(63 + line[x]);
        if (run > 3) {
          *p++ = '!';
          p = PutNumber(p, static_cast<unsigned>(run));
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
