// SPDX-License-Identifier: Zlib
#include "cells.h"

#include "grid_scaler.h"
#include "xterm_colours.h"

namespace {

const int kWidth = kMode13Width;
const int kHeight = kMode13Height;
// The longest cell: both colours, "\e[38;2;255;255;255;48;2;255;255;255m",
// and a three-byte glyph.
const size_t kCellBound = 40;

// The one colour a space cell shows for two pixels above each other: their
// mean at the DAC's levels.
uint32_t MeanOfTwo(uint32_t upper, uint32_t lower) {
  uint32_t mean = 0;
  for (int shift = 16; shift >= 0; shift -= 8)
    mean = mean << 8 | NearestDacLevel(((upper >> shift & 0xFF) + (lower >> shift & 0xFF) + 1) / 2);
  return mean;
}

// The colour of layer '3' (the foreground) or '4' (the background):
// "38;2;R;G;B", or "38;5;N" of the nearest of 256. At most 14 bytes.
uint8_t* PutCellColour(uint8_t* p, char layer, uint32_t rgb, const CellStyle& style) {
  *p++ = static_cast<uint8_t>(layer);
  *p++ = '8';
  if (!style.colours256) {
    *p++ = ';';
    *p++ = '2';
    return PutRgb(p, rgb);
  }
  p = PutLiteral(p, ";5;");
  return PutDecimal(p, NearestXterm256(rgb));
}

// One row of space cells, each in its pixel's colour, the colours in force
// carried from cell to cell. At most 20 bytes a cell.
uint8_t* PutSpaceRow(uint8_t* p, const uint32_t* row, int columns, uint32_t& background, const CellStyle& style) {
  for (int x = 0; x < columns; ++x) {
    uint32_t colour = row[x];
    if (colour != background) {
      *p++ = 0x1B;
      *p++ = '[';
      p = PutCellColour(p, '4', colour, style);
      *p++ = 'm';
      background = colour;
    }
    *p++ = ' ';
  }
  return p;
}

// One row of half-block cells from its upper and lower pixel rows, the
// colours in force carried from cell to cell. At most kCellBound bytes a
// cell.
uint8_t* PutHalfBlockRow(uint8_t* p, const uint32_t* upperRow, const uint32_t* lowerRow, int columns,
                         uint32_t& foreground, uint32_t& background, const CellStyle& style) {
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
        p = PutCellColour(p, '3', wantForeground, style);
        if (changeBackground) *p++ = ';';
      }
      if (changeBackground) p = PutCellColour(p, '4', wantBackground, style);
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
  return p;
}

}  // namespace

void EncodeCells(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, const FrameOutput& out,
                 CellStyle style) {
  static uint32_t rgb[kWidth * kHeight];
  if (style.spaces) {
    // Two pixels above each other, averaged into the one a cell shows.
    ScaleToGrid(pixels, colourTable, grid, rgb);
    for (int y = 0; y < grid.rows; ++y)
      for (int x = 0; x < grid.columns; ++x) {
        rgb[y * grid.columns + x] = MeanOfTwo(rgb[2 * y * grid.columns + x], rgb[(2 * y + 1) * grid.columns + x]);
      }
    EncodeSpacePixels(rgb, grid, out, style.colours256);
    return;
  }
  if (grid.columns <= kMaxQuadrantColumns) {
    ScaleToGrid(pixels, colourTable, CellGrid{static_cast<uint16_t>(2 * grid.columns), grid.rows}, rgb);
    EncodeQuadrantPixels(rgb, grid, out, style.colours256);
    return;
  }
  ScaleToGrid(pixels, colourTable, grid, rgb);
  EncodeHalfBlockPixels(rgb, grid, out, style.colours256);
}

void EncodeQuadrantPixels(const uint32_t* rgb, CellGrid grid, const FrameOutput& out, bool colours256) {
  const CellStyle codes = {colours256, false};
  // The last byte of each glyph's UTF-8 (E2 96 xx), by the quadrants in the
  // foreground: bit 3 upper left, 2 upper right, 1 lower left, 0 lower
  // right. 0 is a space.
  static const uint8_t kGlyphs[16] = {0,    0x97, 0x96, 0x84, 0x9D, 0x90, 0x9E, 0x9F,
                                      0x98, 0x9A, 0x8C, 0x99, 0x80, 0x9C, 0x9B, 0x88};
  FrameWriter output(out);
  output.Put(kBeginUpdate);
  uint32_t foreground = 0xFFFFFFFF;
  uint32_t background = 0xFFFFFFFF;
  const int columns = grid.columns;
  const int width = 2 * columns;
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
          p = PutCellColour(p, '3', inside, codes);
          if (changeBackground) *p++ = ';';
          foreground = inside;
        }
        if (changeBackground) {
          p = PutCellColour(p, '4', outside, codes);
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

void EncodeSpacePixels(const uint32_t* rgb, CellGrid grid, const FrameOutput& out, bool colours256) {
  const CellStyle codes = {colours256, true};
  FrameWriter output(out);
  output.Put(kBeginUpdate);
  uint32_t background = 0xFFFFFFFF;
  for (int y = 0; y < grid.rows; ++y) {
    uint8_t* p = output.Ensure(grid.columns * 20 + 2);
    if (y > 0) {
      *p++ = '\r';
      *p++ = '\n';
    }
    output.Commit(PutSpaceRow(p, rgb + y * grid.columns, grid.columns, background, codes));
  }
  output.Put(kEndUpdate);
  output.Flush();
}

void EncodeHalfBlockPixels(const uint32_t* rgb, CellGrid grid, const FrameOutput& out, bool colours256) {
  const CellStyle codes = {colours256, false};
  FrameWriter output(out);
  output.Put(kBeginUpdate);
  // Nothing is known of the colours in force when a frame starts.
  uint32_t foreground = 0xFFFFFFFF;
  uint32_t background = 0xFFFFFFFF;
  const int columns = grid.columns;
  for (int cellRow = 0; cellRow < grid.rows; ++cellRow) {
    uint8_t* p = output.Ensure(columns * kCellBound + 2);
    if (cellRow > 0) {
      *p++ = '\r';
      *p++ = '\n';
    }
    const uint32_t* upperRow = rgb + 2 * cellRow * columns;
    output.Commit(PutHalfBlockRow(p, upperRow, upperRow + columns, columns, foreground, background, codes));
  }
  output.Put(kEndUpdate);
  output.Flush();
}
