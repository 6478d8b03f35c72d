// SPDX-License-Identifier: Zlib
// The picture encoders terminals are sent: cells, kitty and sixel, the grid
// they are scaled to, and the buffer they share.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "machine/test_hooks.h"
#include "terminal_picture.h"
#include "encoders/ansi.h"
#include "encoders/cells.h"
#include "posix/zlib_library.h"
#include "encoders/kitty.h"
#include "encoders/sixel.h"
#include "encoders/xterm_colours.h"

namespace {

struct Frame {
  Bytes pixels;
  Bytes colourTable;  // 6-bit components
};

// The fixture picture: a diagonal pattern over 128 colours, with a palette
// whose components are not already 6 bits wide.
Frame DemoFrame() {
  Bytes palette = DemoPalette();
  for (size_t i = 0; i < palette.size(); i += 5) palette[i] |= 0xC0;
  return Frame{DemoPicture(), palette};
}

Frame UniformFrame(uint8_t index) {
  Frame frame{Bytes(64000, index), Bytes(768)};
  for (size_t i = 0; i < 768; ++i) frame.colourTable[i] = static_cast<uint8_t>(i * 11 % 64);
  return frame;
}

std::string EncodeBlocks(const Frame& frame, CellGrid grid) {
  return Encoded([&](const FrameOutput& out) { EncodeCells(frame.pixels.data(), frame.colourTable.data(), grid, out); });
}

TEST(HalfBlocks, FullGridIsEveryPixelExact) {
  Frame frame = DemoFrame();
  std::string text = EncodeBlocks(frame, CellGrid{320, 100});
  EXPECT_EQ(text.substr(0, 11), "\x1b[?2026h\x1b[H") << "one synchronised update from the top-left";
  EXPECT_EQ(text.substr(text.size() - 12), "\x1b[0m\x1b[?2026l");
  CellPicture picture = DecodeCells(text);
  EXPECT_EQ(picture.columns, 320);
  EXPECT_EQ(picture.rows, 100);
  EXPECT_EQ(picture.unknownCharacters, 0);
  EXPECT_EQ(picture.redundantColourCodes, 0);
  EXPECT_TRUE(picture.pixels == ColoursOf(frame.pixels, frame.colourTable));
}

TEST(HalfBlocks, SendsOnlyTheColoursThatChange) {
  // One colour everywhere: one code for it, then nothing but spaces.
  std::string text = EncodeBlocks(UniformFrame(7), CellGrid{320, 100});
  EXPECT_LT(text.size(), 32000u + 2 * 99 + 64);
  CellPicture picture = DecodeCells(text);
  EXPECT_TRUE(picture.pixels == ColoursOf(UniformFrame(7).pixels, UniformFrame(7).colourTable));

  // Stripes two pixels high: each row of cells is one colour over another,
  // which needs no change within the row.
  Frame stripes = UniformFrame(0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) stripes.pixels[y * 320 + x] = y % 2 ? 3 : 9;
  text = EncodeBlocks(stripes, CellGrid{320, 100});
  EXPECT_LT(text.size(), 3u * 32000 + 2 * 99 + 64);
  EXPECT_TRUE(DecodeCells(text).pixels == ColoursOf(stripes.pixels, stripes.colourTable));
}

// The area average of factor x factor blocks, rounded to the nearest of the
// DAC's 64 levels.
std::vector<uint32_t> BoxAverage(const std::vector<uint32_t>& rgb, int factor) {
  int width = 320 / factor, height = 200 / factor, n = factor * factor;
  std::vector<uint32_t> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t sum[3] = {0, 0, 0};
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) {
          uint32_t c = rgb[(y * factor + dy) * 320 + x * factor + dx];
          sum[0] += c >> 16;
          sum[1] += c >> 8 & 0xFF;
          sum[2] += c & 0xFF;
        }
      uint32_t level[3];
      for (int k = 0; k < 3; ++k) {
        uint32_t c = ((sum[k] + n / 2) / n * 63 + 127) / 255;
        level[k] = (c << 2) | (c >> 4);
      }
      out.push_back(level[0] << 16 | level[1] << 8 | level[2]);
    }
  }
  return out;
}

TEST(HalfBlocks, SmallerGridsAverageTheirPixels) {
  Frame frame = DemoFrame();
  std::vector<uint32_t> exact = ColoursOf(frame.pixels, frame.colourTable);
  for (int factor : {2, 4}) {
    CellGrid grid = {static_cast<uint16_t>(320 / factor), static_cast<uint16_t>(100 / factor)};
    std::vector<uint32_t> rgb(static_cast<size_t>(grid.columns) * 2 * grid.rows);
    ScaleToGrid(frame.pixels.data(), frame.colourTable.data(), grid, rgb.data());
    EXPECT_TRUE(rgb == BoxAverage(exact, factor)) << "factor " << factor;
  }
}

// Wider than kMaxQuadrantColumns: one pixel across a cell, the grid's shape.
TEST(HalfBlocks, WideGridsShowTheAverageInHalves) {
  Frame frame = DemoFrame();
  const CellGrid grid = {192, 60};
  std::vector<uint32_t> rgb(static_cast<size_t>(grid.columns) * 2 * grid.rows);
  ScaleToGrid(frame.pixels.data(), frame.colourTable.data(), grid, rgb.data());
  CellPicture picture = DecodeCells(EncodeBlocks(frame, grid));
  EXPECT_EQ(picture.columns, grid.columns);
  EXPECT_EQ(picture.rows, grid.rows);
  EXPECT_EQ(picture.splitCells, 0);
  EXPECT_EQ(picture.redundantColourCodes, 0);
  EXPECT_TRUE(picture.pixels == rgb);
}

uint64_t SquaredError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  uint64_t error = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8) {
      int64_t d = static_cast<int64_t>(a[i] >> shift & 0xFF) - static_cast<int64_t>(b[i] >> shift & 0xFF);
      error += static_cast<uint64_t>(d * d);
    }
  return error;
}

// Narrow grids get two pixels across each cell, as quadrant glyphs: a
// picture of two colours in each cell shows exactly, whatever their pattern,
// and any picture comes closer than the half blocks bring it.
TEST(HalfBlocks, NarrowGridsShowTwoPixelsAcrossACell) {
  // 160x50 cells: each quadrant is one source column by two rows.
  Frame cells = UniformFrame(0);
  uint32_t seed = 99;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int row = 0; row < 50; ++row)
    for (int column = 0; column < 160; ++column) {
      uint8_t colour[2] = {static_cast<uint8_t>(next()), static_cast<uint8_t>(next())};
      unsigned mask = next() & 15;
      for (int q = 0; q < 4; ++q)
        for (int line = 0; line < 2; ++line)
          cells.pixels[(4 * row + 2 * (q / 2) + line) * 320 + 2 * column + q % 2] = colour[mask >> q & 1];
    }
  CellPicture picture = DecodeCells(EncodeBlocks(cells, CellGrid{160, 50}));
  EXPECT_EQ(picture.columns, 160);
  EXPECT_EQ(picture.rows, 50);
  EXPECT_EQ(picture.unknownCharacters, 0);
  EXPECT_EQ(picture.redundantColourCodes, 0);
  std::vector<uint32_t> exact = ColoursOf(cells.pixels, cells.colourTable), expected;
  for (int y = 0; y < 200; y += 2)
    expected.insert(expected.end(), exact.begin() + y * 320, exact.begin() + y * 320 + 320);
  EXPECT_TRUE(picture.quadrants == expected);

  Frame frame = DemoFrame();
  for (CellGrid grid : {CellGrid{80, 25}, CellGrid{77, 24}, CellGrid{160, 50}}) {
    std::vector<uint32_t> truth(static_cast<size_t>(grid.columns) * 4 * grid.rows);
    CellGrid quadrants = {static_cast<uint16_t>(2 * grid.columns), grid.rows};
    ScaleToGrid(frame.pixels.data(), frame.colourTable.data(), quadrants, truth.data());
    std::vector<uint32_t> halves(static_cast<size_t>(grid.columns) * 2 * grid.rows);
    ScaleToGrid(frame.pixels.data(), frame.colourTable.data(), grid, halves.data());
    std::vector<uint32_t> widened;
    for (uint32_t pixel : halves) widened.insert(widened.end(), 2, pixel);
    CellPicture shown = DecodeCells(EncodeBlocks(frame, grid));
    EXPECT_EQ(shown.columns, grid.columns);
    EXPECT_EQ(shown.rows, grid.rows);
    EXPECT_EQ(shown.redundantColourCodes, 0);
    EXPECT_GT(shown.splitCells, 0);
    EXPECT_LT(SquaredError(shown.quadrants, truth), SquaredError(widened, truth))
        << grid.columns << "x" << grid.rows;
  }
  // A grid no factor divides: a picture of one colour stays that colour.
  Frame uniform = UniformFrame(42);
  CellPicture one = DecodeCells(EncodeBlocks(uniform, CellGrid{77, 24}));
  EXPECT_TRUE(one.quadrants == std::vector<uint32_t>(154 * 48, ColoursOf({42}, uniform.colourTable)[0]));
}

// The one 256-colour rule: the nearest of the cube and the greys in the
// sRGB numbers, the lower number on a tie. 61 is nearer 95 than 0 there
// (in linear light it is not); a dark blue keeps its hue where the cube
// has one near (linear light made the backdrop's veins saturated blue and
// this one navy); 115 lies halfway between the cube's 95 and 135.
TEST(Colours256, NearestInTheSrgbNumbers) {
  const struct {
    uint32_t rgb;
    int index;
  } cases[] = {{0x000000, 16},  {0xFFFFFF, 231}, {0xFF0000, 196}, {0x00FF00, 46}, {0x0000FF, 21},
               {0x828282, 244}, {0xD7D7D7, 188}, {0x080808, 232}, {0x3DFFFF, 87}, {0x2C3C7C, 24},
               {0x1C2451, 236}, {0x730000, 52}};
  for (const auto& c : cases) EXPECT_EQ(NearestXterm256(c.rgb), c.index) << std::hex << c.rgb;
  // Every colour the DAC shows, against the search of all 240.
  int wrong = 0;
  for (uint32_t r = 0; r < 64; ++r)
    for (uint32_t g = 0; g < 64; ++g)
      for (uint32_t b = 0; b < 64; ++b) {
        const uint32_t rgb = uint32_t{WidenDacComponent(uint8_t(r))} << 16 |
                             uint32_t{WidenDacComponent(uint8_t(g))} << 8 | WidenDacComponent(uint8_t(b));
        int best = 16;
        uint32_t bestDistance = ~0u;
        for (int n = 16; n < 256; ++n) {
          const uint32_t c = Xterm256Colour(uint8_t(n));
          uint32_t d = 0;
          for (int shift : {16, 8, 0}) {
            const int delta = int(rgb >> shift & 0xFF) - int(c >> shift & 0xFF);
            d += uint32_t(delta * delta);
          }
          if (d < bestDistance) bestDistance = d, best = n;
        }
        wrong += NearestXterm256(rgb) != best;
      }
  EXPECT_EQ(wrong, 0);
}

struct GridCase {
  uint16_t columns, rows;
  uint16_t cellWidth, cellHeight;  // 0: unknown
  CellGrid grid;
};

// The grid shows the picture at 4:3 on the terminal's cells, as large as
// fits, never with more than two pixels above each other in a cell.
TEST(HalfBlocks, GridFitsTheTerminalAt4To3) {
  const GridCase cases[] = {
      {320, 100, 0, 0, {267, 100}}, {400, 120, 0, 0, {267, 100}}, {320, 99, 0, 0, {264, 99}},
      {160, 50, 0, 0, {133, 50}},   {160, 60, 0, 0, {160, 60}},   {80, 25, 0, 0, {67, 25}},
      {80, 24, 0, 0, {64, 24}},     {80, 24, 10, 20, {64, 24}},   {80, 24, 7, 15, {69, 24}},
      {80, 24, 10, 24, {77, 24}},   {80, 24, 6, 13, {69, 24}},    {100, 50, 0, 0, {100, 38}},
      {1, 1, 0, 0, {1, 1}},         {3, 200, 0, 0, {3, 1}},       {80, 24, 0, 13, {64, 24}},
  };
  for (const GridCase& c : cases) {
    CellGrid grid = FitGrid(c.columns, c.rows, c.cellWidth, c.cellHeight);
    EXPECT_EQ(grid.columns, c.grid.columns) << c.columns << "x" << c.rows << " cells of " << c.cellWidth << "x"
                                            << c.cellHeight;
    EXPECT_EQ(grid.rows, c.grid.rows) << c.columns << "x" << c.rows << " cells of " << c.cellWidth << "x"
                                      << c.cellHeight;
  }
}

// zlib as the terminal reaches it.
const ZlibFunctions& Zlib() {
  static ZlibFunctions zlib;
  static bool loaded = [] {
    char error[300] = "";
    bool ok = LoadZlib(&zlib, error, sizeof error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }();
  (void)loaded;
  return zlib;
}

// The fixture's colours over noise: a colour change at almost every pixel,
// and a picture that deflates poorly.
Frame NoiseFrame() {
  Frame noise = DemoFrame();
  uint32_t seed = 12345;
  for (uint8_t& pixel : noise.pixels) pixel = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  return noise;
}

// Kitty: APC chunks of base64 of the picture's file, the first with the
// image's keys.
std::vector<uint8_t> KittyPayload(const std::string& text, std::string* firstKeys) {
  const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> deflated;
  size_t at = 0;
  int chunks = 0;
  bool last = false;
  while ((at = text.find("\x1b_G", at)) != std::string::npos) {
    size_t semicolon = text.find(';', at);
    size_t end = text.find("\x1b\\", at);
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos) return {};
    std::string keys = text.substr(at + 3, semicolon - at - 3);
    std::string data = text.substr(semicolon + 1, end - semicolon - 1);
    if (chunks == 0) *firstKeys = keys;
    EXPECT_NE(keys.find("q=2"), std::string::npos) << keys;
    EXPECT_FALSE(last) << "data after the last chunk";
    last = keys.find("m=0") != std::string::npos;
    EXPECT_LE(data.size(), 4096u);
    EXPECT_EQ(data.size() % 4, 0u);
    if (!last) {
      EXPECT_EQ(data.find('='), std::string::npos) << "padding inside the picture";
    }
    for (size_t i = 0; i + 3 < data.size(); i += 4) {
      uint32_t group = 0;
      int padding = 0;
      for (int k = 0; k < 4; ++k) {
        padding += data[i + k] == '=';
        uint32_t digit = data[i + k] == '=' ? 0 : static_cast<uint32_t>(strchr(digits, data[i + k]) - digits);
        group = group << 6 | digit;
      }
      deflated.push_back(static_cast<uint8_t>(group >> 16));
      if (padding < 2) deflated.push_back(static_cast<uint8_t>(group >> 8));
      if (padding < 1) deflated.push_back(static_cast<uint8_t>(group));
    }
    ++chunks;
    at = end;
  }
  EXPECT_TRUE(last);
  return deflated;
}

int FailToDeflate(Bytef*, uLongf*, const Bytef*, uLong, int) { return Z_MEM_ERROR; }

// Also where zlib cannot deflate (no memory, under an address-space limit):
// then the rows go stored, never as an empty picture.
TEST(Kitty, SendsThePictureAsAnIndexedPngThatLibpngReadsBackExactly) {
  ZlibFunctions failing = Zlib();
  failing.compress2 = FailToDeflate;
  // The fixture's pattern (128 colours), noise that deflates poorly, needs
  // many chunks and uses all 256 entries, and a picture of entry 0 alone.
  for (const ZlibFunctions* zlib : {&Zlib(), static_cast<const ZlibFunctions*>(&failing)}) {
    for (const Frame& frame : {DemoFrame(), NoiseFrame(), UniformFrame(0)}) {
    std::string text = Encoded([&](const FrameOutput& out) {
      EncodeKitty(frame.pixels.data(), frame.colourTable.data(), CellGrid{160, 50}, ZlibPngCompressor(zlib), out);
    });
    std::string keys;
    std::vector<uint8_t> png = KittyPayload(text, &keys);
    EXPECT_EQ(keys.substr(0, keys.rfind(',')), "a=T,f=100,i=1,p=1,q=2,C=1,c=160,r=50");
    EXPECT_LE(png.size(), kKittyPngMostBytes);

    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP) << "an indexed picture";
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    std::vector<uint32_t> expected = ColoursOf(frame.pixels, frame.colourTable);
    ASSERT_EQ(rgb.size(), 3 * expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(static_cast<uint32_t>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]), expected[i]) << i;
  }
  }
}

// Sixel: decodes the register definitions and the bands back into
// register numbers.
struct SixelImage {
  int width = 0, height = 0;
  std::vector<int> pixels;
  std::vector<int> registers;  // 256 x 3 percent, -1 where not defined
  std::vector<int> lines;      // per register, the register lines that select it
};

SixelImage DecodeSixel(const std::string& text) {
  SixelImage image;
  size_t at = text.find("\x1bP");
  at = text.find('q', at) + 1;
  EXPECT_EQ(text[at], '"');
  sscanf(text.c_str() + at + 1, "1;1;%d;%d", &image.width, &image.height);
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, -1);
  image.registers.assign(768, -1);
  image.lines.assign(256, 0);
  int colour = 0, x = 0, band = 0;
  size_t end = text.find("\x1b\\", at);
  for (size_t i = text.find('#', at); i < end;) {
    char c = text[i];
    if (c == '#') {
      int n = 0, consumed = 0, r, g, b, kind;
      sscanf(text.c_str() + i + 1, "%d%n", &n, &consumed);
      i += 1 + consumed;
      if (sscanf(text.c_str() + i, ";%d;%d;%d;%d%n", &kind, &r, &g, &b, &consumed) == 4) {
        image.registers[3 * n] = r;
        image.registers[3 * n + 1] = g;
        image.registers[3 * n + 2] = b;
        i += consumed;
      } else if (n >= 0 && n < 256) {
        ++image.lines[n];
      }
      colour = n;
    } else if (c == '$' || c == '-') {
      x = 0;
      band += c == '-';
      ++i;
    } else {
      int repeat = 1, consumed = 0;
      if (c == '!') {
        sscanf(text.c_str() + i + 1, "%d%n", &repeat, &consumed);
        i += 1 + consumed;
        c = text[i];
      }
      int bits = c - 63;
      for (int k = 0; k < repeat; ++k, ++x)
        for (int r = 0; r < 6; ++r)
          if (bits >> r & 1) {
            int y = band * 6 + r;
            EXPECT_TRUE(x < image.width && y < image.height);
            if (x < image.width && y < image.height) image.pixels[y * image.width + x] = colour;
          }
      ++i;
    }
  }
  return image;
}

TEST(Sixel, SendsEachShownColourAsOneRegisterTheMostUsedFirst) {
  // The fixture's 128 colours; noise showing all 256; and the fixture with
  // each odd entry the colour of the even one before it, but for bits the
  // DAC drops.
  Frame pairs = DemoFrame();
  for (int c = 1; c < 256; c += 2)
    for (int k = 0; k < 3; ++k)
      pairs.colourTable[3 * c + k] = static_cast<uint8_t>((pairs.colourTable[3 * (c - 1) + k] & 63) | 0x80);
  for (const Frame& frame : {DemoFrame(), NoiseFrame(), pairs}) {
    struct Size {
      uint16_t width, height;
    };
    for (Size size : {Size{320, 200}, Size{640, 400}, Size{160, 100}, Size{960, 720}}) {
      SixelImage image = DecodeSixel(Encoded([&](const FrameOutput& out) {
        EncodeSixel(frame.pixels.data(), frame.colourTable.data(), size.width, size.height, out);
      }));
      ASSERT_EQ(image.width, size.width);
      ASSERT_EQ(image.height, size.height);
      std::vector<int> registerOf(256, -1);
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
          int source = frame.pixels[(y * 200 / size.height) * 320 + x * 320 / size.width];
          int shown = image.pixels[y * size.width + x];
          ASSERT_GE(shown, 0) << size.width << ": no register at " << x << "," << y;
          if (registerOf[source] < 0) registerOf[source] = shown;
          ASSERT_EQ(shown, registerOf[source]) << size.width << ": one register per colour, at " << x << "," << y;
          for (int k = 0; k < 3; ++k)
            ASSERT_EQ(image.registers[3 * shown + k], ((frame.colourTable[3 * source + k] & 63) * 100 + 31) / 63)
                << size.width << ": the colour of register " << shown;
        }
      // Entries alike in their 6 bits are one colour, and one register.
      std::set<std::vector<int>> colours;
      for (int c = 0; c < 256; ++c)
        if (registerOf[c] >= 0) colours.insert({frame.colourTable[3 * c] & 63, frame.colourTable[3 * c + 1] & 63,
                                                frame.colourTable[3 * c + 2] & 63});
      int used = static_cast<int>(colours.size());
      std::set<std::vector<int>> defined;
      for (int n = 0; n < used; ++n) defined.insert({image.registers[3 * n], image.registers[3 * n + 1], image.registers[3 * n + 2]});
      EXPECT_EQ(defined.size(), colours.size()) << size.width << ": no two registers of one colour";
      for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(image.registers[3 * n] >= 0, n < used) << size.width << ": registers 0-" << used - 1 << " only";
        if (n > 0 && n < used) {
          EXPECT_GE(image.lines[n - 1], image.lines[n]) << size.width << ": register " << n;
        }
      }
    }
  }
}

// Within what the terminal takes (xterm drops a larger image whole), 4:3,
// whole multiples of 320x240 where one fits, a row short of the bottom.
TEST(Sixel, SizeFitsTheTerminalAndItsLimit) {
  const struct {
    uint16_t columns, rows, cellWidth, cellHeight, maxWidth, maxHeight;
    SixelSize size;
  } cases[] = {
      {80, 24, 0, 0, 0, 0, {320, 240}},            // cell size unknown
      {80, 24, 0, 0, 200, 200, {200, 150}},         // ... and a small limit
      {80, 24, 6, 13, 0, 0, {320, 240}},            // 480x299 free
      {80, 24, 10, 20, 0, 0, {320, 240}},           // 800x460: two steps do not fit in height
      {80, 25, 10, 20, 0, 0, {640, 480}},           // 800x480
      {200, 60, 6, 13, 0, 0, {960, 720}},           // 1200x767, xterm's 1000x1000 unanswered
      {200, 60, 6, 13, 1000, 1000, {960, 720}},
      {200, 60, 6, 13, 4096, 4096, {960, 720}},     // the window is the limit
      {300, 100, 10, 20, 4096, 4096, {1600, 1200}},  // ours is
      {200, 60, 6, 13, 800, 600, {640, 480}},
      {40, 12, 6, 13, 0, 0, {188, 141}},            // 240x143 free: 4x3 steps
      {40, 1, 6, 13, 0, 0, {16, 12}},               // a single row is all there is
      {1, 1, 1, 1, 0, 0, {1, 1}},
  };
  for (const auto& c : cases) {
    SixelSize size = FitSixel(c.columns, c.rows, c.cellWidth, c.cellHeight, c.maxWidth, c.maxHeight);
    EXPECT_EQ(size.width, c.size.width) << c.columns << "x" << c.rows << " cells of " << c.cellWidth << "x"
                                        << c.cellHeight << ", limit " << c.maxWidth << "x" << c.maxHeight;
    EXPECT_EQ(size.height, c.size.height) << c.columns << "x" << c.rows << " cells of " << c.cellWidth << "x"
                                          << c.cellHeight << ", limit " << c.maxWidth << "x" << c.maxHeight;
  }
}

// Any picture, at the cursor, as the command draws one under a prompt: an
// odd size in an 8-bit table, a transparent index (its colour also that of
// another entry, which stays shown), a band and a right edge of it only.
// Every protocol draws the pixels exactly with the transparent ones left
// alone, never moves the cursor home, and ends with the attributes reset
// at the start of the line below.
TEST(AnyPicture, AtTheCursorWithTransparentPixels) {
  const uint32_t width = 37, height = 13, stride = 40;
  const int transparent = 2;
  Bytes table(768);
  const uint32_t kColours[6] = {0x102030, 0xFF8000, 0x00FF00, 0x0000FF, 0x00FF00, 0xFFFFFF};
  for (int c = 0; c < 6; ++c)
    for (int k = 0; k < 3; ++k) table[3 * c + k] = static_cast<uint8_t>(kColours[c] >> (16 - 8 * k));
  Bytes pixels(stride * height, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      pixels[y * stride + x] = (y >= 6 && y < 12) || x >= 30 ? transparent : static_cast<uint8_t>((x * 7 + y * 3) % 6);
  const IndexedPicture picture = {pixels.data(), width, height, stride, table.data(), 8, transparent};
  auto endsBelow = [](const std::string& text) {
    EXPECT_EQ(text.find("\x1b[H"), std::string::npos);
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text.substr(text.size() - 6), "\x1b[0m\r\n");
  };

  std::string cells;
  DrawAnsi(picture, kAnsiTruecolour, false,
           [](const uint8_t* bytes, size_t count, void* to) {
             static_cast<std::string*>(to)->append(reinterpret_cast<const char*>(bytes), count);
           },
           &cells);
  endsBelow(cells);
  // Each line feed comes after a reset: no line is painted as it scrolls in.
  for (size_t at = cells.find('\n'); at != std::string::npos; at = cells.find('\n', at + 1))
    EXPECT_EQ(cells.compare(at - 5, 5, "\x1b[0m\r"), 0) << at;
  CellPicture shown = DecodeCells(cells);
  EXPECT_EQ(shown.unknownCharacters, 0);
  EXPECT_EQ(shown.columns, 30) << "the transparent cells at the right are sent";
  ASSERT_EQ(shown.rows, 7);
  for (uint32_t y = 0; y < 14; ++y)
    for (uint32_t x = 0; x < 30; ++x) {
      uint8_t index = y < height ? pixels[y * stride + x] : transparent;
      EXPECT_EQ(shown.pixels[y * 30 + x], index == transparent ? kDefaultColour : kColours[index]) << x << "," << y;
    }

  std::vector<uint64_t> sixelScratch(SixelScratchBytes(picture, width) / 8 + 1);
  std::string sixel = Encoded([&](const FrameOutput& out) {
    EncodeSixel(picture, width, height, kAtCursor, reinterpret_cast<uint8_t*>(sixelScratch.data()), out);
  });
  endsBelow(sixel);
  EXPECT_EQ(sixel.compare(0, 2, "\x1bP"), 0);
  SixelImage image = DecodeSixel(sixel);
  ASSERT_EQ(image.width, int(width));
  ASSERT_EQ(image.height, int(height));
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t index = pixels[y * stride + x];
      int shownRegister = image.pixels[y * width + x];
      if (index == transparent) {
        EXPECT_EQ(shownRegister, -1) << "painted at " << x << "," << y;
        continue;
      }
      ASSERT_GE(shownRegister, 0) << x << "," << y;
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(image.registers[3 * shownRegister + k], int((kColours[index] >> (16 - 8 * k) & 0xFF) * 100 + 127) / 255)
            << x << "," << y;
    }

  const Bytes file = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6};
  std::string kitty = Encoded([&](const FrameOutput& out) {
    EncodeKittyPng(file.data(), file.size(), CellGrid{}, kAtCursor, out);
  });
  endsBelow(kitty);
  std::string keys;
  EXPECT_EQ(KittyPayload(kitty, &keys), file);
  // Its own size, a new image each time, the cursor moved past it.
  EXPECT_EQ(keys, "a=T,f=100,q=2,m=0");
}

// A frame's bytes do not depend on where its buffer is emptied, and a
// buffer of the size the encoder's contract gives takes a whole frame in one
// part, even on noise, where nearly every cell changes both colours.
TEST(FrameOutput, PartsJoinToTheFrameAndTheStatedBoundTakesItWhole) {
  const Frame noise = NoiseFrame();
  const uint8_t* pixels = noise.pixels.data();
  const uint8_t* colours = noise.colourTable.data();
  struct Case {
    const char* what;
    std::function<void(const FrameOutput&)> encode;
    size_t whole;  // 0: no bound is stated
  };
  const Case cases[] = {
      {"half blocks, 320x100", [&](const FrameOutput& out) { EncodeCells(pixels, colours, {320, 100}, out); },
       CellsMostBytes({320, 100})},
      {"half blocks, 192x60", [&](const FrameOutput& out) { EncodeCells(pixels, colours, {192, 60}, out); },
       CellsMostBytes({192, 60})},
      {"quadrants, 160x50", [&](const FrameOutput& out) { EncodeCells(pixels, colours, {160, 50}, out); },
       CellsMostBytes({160, 50})},
      {"quadrants, 77x24", [&](const FrameOutput& out) { EncodeCells(pixels, colours, {77, 24}, out); },
       CellsMostBytes({77, 24})},
      {"kitty", [&](const FrameOutput& out) { EncodeKitty(pixels, colours, {320, 100}, ZlibPngCompressor(&Zlib()), out); },
       kKittyMostBytes},
      {"sixel, 320x240", [&](const FrameOutput& out) { EncodeSixel(pixels, colours, 320, 240, out); }, 0},
      {"sixel, 1600x1200", [&](const FrameOutput& out) { EncodeSixel(pixels, colours, 1600, 1200, out); }, 0},
  };
  for (const Case& c : cases) {
    int pieces = 0, parts = 0;
    std::string inPieces = Encoded(c.encode, kFramePieceBytes, &pieces);
    std::string whole = Encoded(c.encode, c.whole ? c.whole : inPieces.size() + kFramePieceBytes, &parts);
    EXPECT_GT(pieces, 1) << c.what;
    EXPECT_EQ(parts, 1) << c.what;
    EXPECT_TRUE(inPieces == whole) << c.what << ": " << inPieces.size() << " bytes in pieces, " << whole.size()
                                   << " whole";
  }
}

}  // namespace
