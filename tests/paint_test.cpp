// SPDX-License-Identifier: Zlib
// The library's colours: colours as people write them, the rainbow and
// gradients, the built-in palettes, the ramp spread over any font, and
// tfx_draw_rgba, whose palette fill must be tfx_draw's indices through the
// palette and whose other fills and outline colour the same pixels.

#include <stdio.h>
#include <string.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "library_helpers.h"
#include "textfx/textfx.h"

namespace {

// tfx_rgba has no comparison of its own, so the tests bring one. Alpha counts too: two colours
// that differ only in opacity are not equal.
bool operator==(const tfx_rgba& a, const tfx_rgba& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Gives failure messages a readable colour. The longest text, (255,255,255,255), takes 17
// characters and its terminator, so 32 bytes are enough.
std::string Show(const tfx_rgba& c) {
  char text[32];
  snprintf(text, sizeof text, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
  return text;
}

// A raw font table (256 glyphs of 8 x height, one byte a row) whose glyph
// 'A' lights every pixel and whose glyph '.' lights one pixel, row 0.
FontPtr SolidFont(int height) {
  // No height is passed to the loader: the table's length alone carries it, 256 * 16 = 4096 bytes
  // for a font 16 rows high.
  Bytes table(256 * height, 0);
  // Glyphs lie one after another, so with height 16 the rows of 'A' (65) are bytes 1040 to 1055.
  for (int r = 0; r < height; ++r) table['A' * height + r] = 0xFF;
  // The top bit is the leftmost pixel, so '.' lights just the corner of its cell, the very pixel
  // the pen points at. The outline test relies on that.
  table['.' * height] = 0x80;
  int error = 0;
  FontPtr font(tfx_font_load(table.data(), table.size(), &error));
  EXPECT_TRUE(font) << error;
  return font;
}

// Returns null when the file is absent or empty, so that callers can pass over a font the system
// lacks instead of failing. The load error is dropped here as well, so callers have only the
// pointer to go by.
FontPtr DebianFont(const char* path) {
  Bytes packed = ReadFileBytes(path);
  if (packed.empty()) return nullptr;
  // The library reads PSF, not gzip: unpack with the system's gzip.
  std::string command = std::string("gzip -dc ") + path;
  FILE* pipe = popen(command.c_str(), "r");
  // Stays empty if the pipe could not be opened; the read loop and pclose both test for that.
  Bytes bytes;
  uint8_t buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  if (pipe) pclose(pipe);
  int error = 0;
  return FontPtr(tfx_font_load(bytes.data(), bytes.size(), &error));
}

// One text and what parsing it must give; colour is compared only where ok is true.
struct ColourCase {
  const char* text;
  bool ok;
  tfx_rgba colour;
};

// Each digit of the short hex forms is doubled, so #f808 reads as ff, 88, 00, 88, and a fourth or
// eighth-digit form carries alpha. A repeated comma between numbers is accepted, while a fourth
// number, a sign or a trailing letter is refused.
TEST(Colours, ReadAsCssWritesThem) {
  const ColourCase cases[] = {
      {"red", true, {255, 0, 0, 255}},
      {"RebeccaPurple", true, {0x66, 0x33, 0x99, 255}},
      {"aliceblue", true, {0xf0, 0xf8, 0xff, 255}},
      {"yellowgreen", true, {0x9a, 0xcd, 0x32, 255}},
      {"grey", true, {128, 128, 128, 255}},
      {"transparent", true, {0, 0, 0, 0}},
      {" orange ", true, {255, 0xa5, 0, 255}},
      {"#f80", true, {255, 0x88, 0, 255}},
      {"#FF8800", true, {255, 0x88, 0, 255}},
      {"#f808", true, {255, 0x88, 0, 0x88}},
      {"#ff880080", true, {255, 0x88, 0, 0x80}},
      {"255,136,0", true, {255, 136, 0, 255}},
      {"0, 10 ,200", true, {0, 10, 200, 255}},
      {"reds", false, {}},
      {"re", false, {}},
      {"zzz", false, {}},
      {"", false, {}},
      {"#", false, {}},
      {"#ff88", true, {255, 255, 0x88, 0x88}},
      {"#ff8", true, {255, 255, 0x88, 255}},
      {"#ff88000", false, {}},
      {"#gg0000", false, {}},
      {"256,0,0", false, {}},
      {"1,2", false, {}},
      {"1,2,3,4", false, {}},
      {"1,,2,3", true, {1, 2, 3, 255}},
      {"-1,0,0", false, {}},
      {"12a,0,0", false, {}},
  };
  for (const ColourCase& c : cases) {
    // Starts from a colour that no accepted case expects, so both a success that writes nothing
    // and a refusal that writes something are caught.
    tfx_rgba colour = {1, 2, 3, 4};
    const int ok = tfx_colour_parse(c.text, strlen(c.text), &colour);
    EXPECT_EQ(ok, c.ok ? 1 : 0) << "'" << c.text << "'";
    if (c.ok) {
      EXPECT_TRUE(colour == c.colour) << "'" << c.text << "' gave " << Show(colour);
    } else {
      EXPECT_TRUE(colour == (tfx_rgba{1, 2, 3, 4})) << "'" << c.text << "' changed the colour";
    }
  }
  // The length bounds the text: "redx" cut to three bytes is red.
  tfx_rgba colour;
  // Only the return value is checked here; colour has no starting value.
  EXPECT_EQ(tfx_colour_parse("redx", 3, &colour), 1);
}

struct ListCase {
  const char* text;
  int capacity;
  int count;  // or -1, -2
  std::vector<uint32_t> colours;  // 0xRRGGBB
  // Byte offset and length of the item that stopped the parse, checked only when count is
  // negative. In "red,bleu,blue" the bad item starts at 4 and is 4 long; with room for two, the
  // third item of "red,green,blue" starts at 10.
  size_t bad, badLength;
};

// A run of numbers is cut into threes, wherever it stands among names. In "red,1,2" the run ends
// one number short, and the whole of "1,2" is reported: offset 4, length 3.
TEST(Colours, ListsSplitAtCommasAndSpacesNumbersByThree) {
  const ListCase cases[] = {
      {"red,yellow", 16, 2, {0xff0000, 0xffff00}, 0, 0},
      {"#f00 #ff0 , #0f0", 16, 3, {0xff0000, 0xffff00, 0x00ff00}, 0, 0},
      {"255,0,0,0,0,255", 16, 2, {0xff0000, 0x0000ff}, 0, 0},
      {"red 0 0 255 blue", 16, 3, {0xff0000, 0x0000ff, 0x0000ff}, 0, 0},
      {"", 16, 0, {}, 0, 0},
      {" , ", 16, 0, {}, 0, 0},
      {"red,bleu,blue", 16, -1, {}, 4, 4},
      {"red,1,2", 16, -1, {}, 4, 3},
      {"red,#12", 16, -1, {}, 4, 3},
      {"red,green,blue", 2, -2, {}, 10, 4},
  };
  for (const ListCase& c : cases) {
    // As large as the largest capacity in the cases; a case with a larger one needs a larger
    // array.
    tfx_rgba colours[16];
    // 99 matches no case, so a failed parse that leaves either value unset does not pass.
    size_t bad = 99, badLength = 99;
    const int count = tfx_colour_list_parse(c.text, strlen(c.text), colours, c.capacity, &bad, &badLength);
    // Must stop the test on a mismatch, because count then bounds the indexing of c.colours.
    ASSERT_EQ(count, c.count) << "'" << c.text << "'";
    if (count < 0) {
      EXPECT_EQ(bad, c.bad) << "'" << c.text << "'";
      EXPECT_EQ(badLength, c.badLength) << "'" << c.text << "'";
      continue;
    }
    for (int i = 0; i < count; ++i) {
      // Packs a colour as the cases write it, 255,255,0 becoming 0xffff00. Alpha is left out, so
      // this test does not check it.
      const uint32_t rgb = uint32_t{colours[i].r} << 16 | colours[i].g << 8 | colours[i].b;
      EXPECT_EQ(rgb, c.colours[i]) << "'" << c.text << "' colour " << i;
    }
  }
}

TEST(Colours, HueGoesRoundAndGradientsMixBetweenStops) {
  // A sixth of the period is 100, which puts the six pure hues at round positions. Position 50
  // lies halfway from red to yellow, where green is 127.5 and rounds up to 128.
  const uint32_t period = 600;
  const struct {
    int64_t position;
    tfx_rgba colour;
  } hues[] = {
      {0, {255, 0, 0, 255}},      {100, {255, 255, 0, 255}}, {200, {0, 255, 0, 255}},
      {300, {0, 255, 255, 255}},  {400, {0, 0, 255, 255}},   {500, {255, 0, 255, 255}},
      {600, {255, 0, 0, 255}},    {50, {255, 128, 0, 255}},  {-100, {255, 0, 255, 255}},
      {-600 * 1000, {255, 0, 0, 255}},
  };
  for (const auto& h : hues) {
    EXPECT_TRUE(tfx_hue(h.position, period) == h.colour) << h.position << ": " << Show(tfx_hue(h.position, period));
  }
  // A period of zero must give red rather than divide by it.
  EXPECT_TRUE(tfx_hue(5, 0) == (tfx_rgba{255, 0, 0, 255}));

  // Over a length of 100 the three stops sit at 0, 50 and 100. Position 75 is halfway between the
  // last two: green 100 to 200 gives 150, blue 0 to 200 gives 100, and alpha 255 to 0 gives 127.5,
  // rounded to 128. Positions outside the length take the nearest end stop.
  const tfx_rgba stops[] = {{0, 0, 0, 255}, {200, 100, 0, 255}, {200, 200, 200, 0}};
  const struct {
    int64_t position;
    tfx_rgba colour;
  } along[] = {
      {-5, stops[0]}, {0, stops[0]}, {25, {100, 50, 0, 255}}, {50, stops[1]},
      {75, {200, 150, 100, 128}}, {100, stops[2]}, {1000, stops[2]},
  };
  for (const auto& a : along) {
    EXPECT_TRUE(tfx_gradient(stops, 3, a.position, 100) == a.colour)
        << a.position << ": " << Show(tfx_gradient(stops, 3, a.position, 100));
  }
  // A single stop colours every position, and no stops at all give transparent black, even from a
  // null pointer.
  EXPECT_TRUE(tfx_gradient(stops, 1, 70, 100) == stops[0]);
  EXPECT_TRUE(tfx_gradient(nullptr, 0, 70, 100) == (tfx_rgba{0, 0, 0, 0}));
}

TEST(Palettes, BuiltInByNameAndFilesOfExactly768SixBitBytes) {
  uint8_t rgb[768];
  const Bytes texPal = ReadFileBytes(TEXTFX_ASSETS "/tex.pal");
  // Has to hold before the loop below, which reads all 768 bytes.
  ASSERT_EQ(texPal.size(), 768u);
  ASSERT_EQ(tfx_palette_builtin("demo", rgb), 1);
  // Six bits widen to eight by repeating the top two bits at the bottom, so both ends of the range
  // are reached: 63 gives 252 | 3 = 255, where a plain shift would stop at 252, and 0 stays 0.
  for (int i = 0; i < 768; ++i) ASSERT_EQ(rgb[i], (texPal[i] << 2) | (texPal[i] >> 4)) << i;
  uint8_t loaded[768];
  ASSERT_EQ(tfx_palette_load(texPal.data(), texPal.size(), loaded), 1);
  EXPECT_EQ(memcmp(rgb, loaded, 768), 0);

  ASSERT_EQ(tfx_palette_builtin("vga", rgb), 1);
  // The BIOS's first entries: black, blue, then (entry 15) white; 16 to 31
  // greys from black to white.
  const uint8_t firstEntries[] = {0, 0, 0, 0, 0, 170};
  EXPECT_EQ(memcmp(rgb, firstEntries, sizeof firstEntries), 0);
  // Entry n starts at byte 3 * n, so byte 45 is the red of entry 15.
  EXPECT_EQ(rgb[45], 255);
  EXPECT_EQ(rgb[3 * 31], 255);
  EXPECT_EQ(rgb[3 * 16], 0);

  // A known filling, so that the last check can tell whether any of the refused calls below wrote
  // to the first byte.
  memset(rgb, 7, sizeof rgb);
  // Names are matched with their case: "demo" is known, "Demo" is not.
  EXPECT_EQ(tfx_palette_builtin("Demo", rgb), 0);
  EXPECT_EQ(tfx_palette_builtin(nullptr, rgb), 0);
  Bytes bad = texPal;
  // 64 is the first value that does not fit in six bits. It stands in the middle of the table, so
  // checking only the start would miss it.
  bad[500] = 64;
  EXPECT_EQ(tfx_palette_load(bad.data(), bad.size(), rgb), 0);
  EXPECT_EQ(tfx_palette_load(texPal.data(), 767, rgb), 0);
  Bytes longer = texPal;
  longer.push_back(0);
  EXPECT_EQ(tfx_palette_load(longer.data(), longer.size(), rgb), 0);
  EXPECT_EQ(rgb[0], 7) << "a refused palette changed the table";
}

// The ramp steps tfx_draw takes for the lit pixels of one character.
std::set<int> RampOf(const tfx_font* font, uint8_t colour, const char* character = "A") {
  // The picture is exactly one cell, with the pen at its corner.
  const int width = tfx_font_width(font), height = tfx_font_height(font);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0);
  tfx_draw(pixels.data(), width, height, width, 0, 0, font, TFX_SHADOWED, character, strlen(character), colour);
  // A set, so steps come out sorted and without repeats; the callers read its first and last
  // members. Background and shadow are both 0 and are skipped, so colour must be larger than the
  // largest step: 100 - 22 = 78 stays clear of 0.
  std::set<int> steps;
  for (uint8_t p : pixels)
    if (p != 0) steps.insert((colour - p) & 0xFF);
  return steps;
}

// The expected last steps fit row * 16 / height, rounded down, plus the column. For height 14 the
// last row gives 13 * 16 / 14 = 14, and column 7 makes 21; for height 32 it gives 31 * 16 / 32 =
// 15, and so 22.
TEST(Ramp, EveryFontHeightRunsTheWholeRampOnce) {
  // An 8 x 16 cell steps once a row and a column, 0 to 22; taller cells
  // spread the same steps over their rows, shorter ones take every other.
  const struct {
    int height;
    int last;
  } cases[] = {{16, 22}, {32, 22}, {24, 22}, {8, 21}, {14, 21}};
  for (const auto& c : cases) {
    FontPtr font = SolidFont(c.height);
    const std::set<int> steps = RampOf(font.get(), 100);
    EXPECT_EQ(*steps.begin(), 0) << c.height;
    EXPECT_EQ(*steps.rbegin(), c.last) << c.height;
    // Shorter fonts never reach step 22, so they cannot have all 23 steps.
    if (c.height >= 16) {
      EXPECT_EQ(steps.size(), 23u) << c.height << ": every step, once";
    }
  }
  // Debian's 16 x 32 Terminus: rows and columns both spread.
  FontPtr terminus = DebianFont("/usr/share/consolefonts/Lat15-Terminus32x16.psf.gz");
  // Skipping ends the test here, after the solid fonts have been checked.
  if (!terminus) GTEST_SKIP() << "no Lat15-Terminus32x16.psf.gz: install console-setup-linux";
  std::vector<uint8_t> pixels(34 * 34, 0);
  // The flat style gives every lit pixel the colour itself, so counting 100s counts lit pixels.
  // The three bytes are U+2588, the full block, in UTF-8.
  tfx_draw(pixels.data(), 34, 34, 34, 0, 0, terminus.get(), TFX_FLAT, "\xe2\x96\x88", 3, 100);
  int lit = 0;
  for (uint8_t p : pixels) lit += p == 100;
  // More than half of the cell's 512 pixels. The ramp check below needs a glyph that reaches the
  // cell's corners, since steps 0 and 22 belong there.
  ASSERT_GT(lit, 16 * 16) << "U+2588 lights most of the cell";
  const std::set<int> steps = RampOf(terminus.get(), 100, "\xe2\x96\x88");
  EXPECT_EQ(*steps.begin(), 0);
  EXPECT_EQ(*steps.rbegin(), 22);
}

// RGBA pictures as colours, for comparing.
std::vector<tfx_rgba> Pixels(const std::vector<uint8_t>& bytes) {
  // Relies on tfx_rgba being four bytes in the order r, g, b, a. The length of bytes must be a
  // multiple of four, since the copy below takes all of them.
  std::vector<tfx_rgba> pixels(bytes.size() / 4);
  memcpy(pixels.data(), bytes.data(), bytes.size());
  return pixels;
}

// A colour no paint in these tests asks for, so a pixel that still has it was not drawn.
const tfx_rgba kUntouched = {1, 2, 3, 4};

// The same text drawn twice, by index and by colour. The indices tell which pixels are text,
// shadow or untouched, and the tests use that to work out what rgba should hold.
struct Drawing {
  int width, height;
  int penX, penY;
  std::vector<uint8_t> indices;  // tfx_draw with colour 255 over 100: 100 unwritten, 0 shadow
  std::vector<tfx_rgba> rgba;    // tfx_draw_rgba over kUntouched
  int status;
};

// Draws with both functions at the same pen and size, so that pixel i of one picture is pixel i of
// the other. The status is kept for the caller to check.
Drawing Draw(const tfx_font* font, tfx_style style, const std::string& text, const tfx_paint& paint, int width,
             int height, int penX, int penY) {
  Drawing d{width, height, penX, penY, {}, {}, 0};
  // With colour 255 a ramp step of 22 still gives 233, so lit pixels stay clear of both the
  // filling, 100, and the shadow, 0.
  d.indices.assign(static_cast<size_t>(width) * height, 100);
  tfx_draw(d.indices.data(), width, height, width, penX, penY, font, style, text.data(), text.size(), 255);
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < bytes.size(); i += 4) memcpy(&bytes[i], &kUntouched, 4);
  // The stride counts bytes: four a pixel here, one a pixel for tfx_draw above.
  d.status = tfx_draw_rgba(bytes.data(), width, height, 4 * width, penX, penY, font, style, text.data(), text.size(),
                           &paint);
  d.rgba = Pixels(bytes);
  return d;
}

TEST(DrawRgba, PaletteFillIsTfxDrawThroughThePalette) {
  uint8_t vga[768];
  tfx_palette_builtin("vga", vga);
  FontPtr vgaFont(tfx_font_builtin("vga"));
  FontPtr broadway(tfx_font_builtin("broadway"));
  FontPtr tall = SolidFont(32);
  FontPtr terminus = DebianFont("/usr/share/consolefonts/Lat15-Terminus32x16.psf.gz");
  // A null palette stands for the "demo" one. Colour 12 is smaller than the ramp's last step, 22,
  // so that case also compares indices that would fall below 0, however tfx_draw resolves them.
  const struct {
    const tfx_font* font;
    const uint8_t* palette;
    uint8_t colour;
    int penX, penY;  // some near or past the edges, to clip
  } cases[] = {
      {vgaFont.get(), nullptr, 24, 4, 3},    {broadway.get(), vga, 200, -5, -7},
      {tall.get(), nullptr, 30, 60, 10},     {terminus.get(), vga, 12, 3, 30},
  };
  const std::string text = "Hola, A.\n\xc2\xa1Qu\xc3\xa9!";
  for (const auto& c : cases) {
    // The Terminus font may not be installed; its case is then left out and the others still run.
    if (!c.font) continue;
    for (tfx_style style : kStyles) {
      // The reference: tfx_draw's indices for this colour, through the
      // palette, where tfx_draw with 255 shows a write.
      std::vector<uint8_t> expected(100 * 70, 77);
      tfx_draw(expected.data(), 100, 70, 100, c.penX, c.penY, c.font, style, text.data(), text.size(), c.colour);
      uint8_t rgb[768];
      if (c.palette)
        memcpy(rgb, c.palette, 768);
      else
        tfx_palette_builtin("demo", rgb);
      // Zeroing leaves fill at the palette fill, with no outline and the default shadow.
      tfx_paint paint = {};
      paint.palette = c.palette;
      paint.colour = c.colour;
      const Drawing d = Draw(c.font, style, text, paint, 100, 70, c.penX, c.penY);
      ASSERT_EQ(d.status, 1);
      int differences = 0;
      for (size_t i = 0; i < expected.size(); ++i) {
        tfx_rgba want = kUntouched;
        // The drawing with 255 decides whether a pixel was written; expected only supplies the
        // index to look up.
        if (d.indices[i] != 100) {
          const uint8_t* entry = rgb + 3 * expected[i];
          want = tfx_rgba{entry[0], entry[1], entry[2], 255};
        }
        // Reports the first three wrong pixels of each drawing. The count goes up only for a pixel
        // that differs, because && stops before it otherwise.
        if (!(d.rgba[i] == want) && differences++ < 3)
          ADD_FAILURE() << "style " << style << " colour " << int(c.colour) << " at " << i % 100 << "," << i / 100
                        << ": " << Show(d.rgba[i]) << " for " << Show(want);
      }
    }
  }
}

TEST(DrawRgba, OtherFillsColourTheSamePixels) {
  FontPtr font(tfx_font_builtin("vga"));
  const tfx_rgba stops[] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
  // A shadow with alpha 0 asks for none: its pixels must stay as they were. That differs from a
  // null shadow, which means opaque black.
  const tfx_rgba grey = {90, 90, 90, 255}, none = {0, 0, 0, 0};
  const std::string text = "Mundo\nA";
  for (tfx_style style : kStyles) {
    // Quadruple styles double each glyph row, so a line takes 32 picture rows and two of them
    // share one glyph row.
    const bool quadruple = style == TFX_QUAD || style == TFX_DOTTED_QUAD;
    const int lineHeight = quadruple ? 32 : 16;
    for (tfx_fill fill : {TFX_FILL_SOLID, TFX_FILL_GRADIENT, TFX_FILL_RAINBOW}) {
      // The cast gives all three list members one type; a bare nullptr beside the pointers would
      // not compile.
      for (const tfx_rgba* shadow : {static_cast<const tfx_rgba*>(nullptr), &grey, &none}) {
        tfx_paint paint = {};
        paint.fill = fill;
        paint.solid = tfx_rgba{0, 200, 0, 255};
        paint.stops = stops;
        paint.stop_count = 2;
        // The hue depends on the pixel's place in the picture, not in the glyph: pixel 10,6 takes
        // tfx_hue(10 + 6 + 5, 97).
        paint.rainbow_period = 97;
        paint.rainbow_offset = 5;
        paint.shadow = shadow;
        const Drawing d = Draw(font.get(), style, text, paint, 120, 80, 10, 6);
        ASSERT_EQ(d.status, 1);
        // The glyph rows the text lights, as the flat style (or a quadruple
        // one, of its doubled rows) draws them.
        struct {
          // Starting values outside any glyph's rows, so the first lit pixel replaces both.
          int first = 99, last = -1;
        } rows;
        const Drawing lit = Draw(font.get(), quadruple ? style : TFX_FLAT, text, paint, 120, 80, 10, 6);
        for (int y = 0; y < lit.height; ++y)
          for (int x = 0; x < lit.width; ++x)
            if (lit.indices[y * lit.width + x] != 100 && lit.indices[y * lit.width + x] != 0) {
              // Turns a picture row into a glyph row; 6 is the pen's y. For a quadruple style, y =
              // 43 gives 37 % 32 = 5, and 5 / 2 is glyph row 2.
              const int row = (y - 6) % lineHeight / (quadruple ? 2 : 1);
              rows.first = std::min(rows.first, row);
              rows.last = std::max(rows.last, row);
            }
        for (int y = 0; y < d.height; ++y) {
          for (int x = 0; x < d.width; ++x) {
            const uint8_t index = d.indices[y * d.width + x];
            const tfx_rgba got = d.rgba[y * d.width + x];
            tfx_rgba want = kUntouched;
            if (index == 0) {
              want = !shadow ? tfx_rgba{0, 0, 0, 255} : shadow->a ? *shadow : kUntouched;
            } else if (index != 100 && fill == TFX_FILL_SOLID) {
              want = paint.solid;
            } else if (index != 100 && fill == TFX_FILL_RAINBOW) {
              want = tfx_hue(x + y + 5, 97);
            } else if (index != 100) {
              // Down the glyphs: red on the first row they light to blue
              // on the last; bold's row below a glyph row keeps its colour.
              const int row = (y - 6) % lineHeight / (quadruple ? 2 : 1);
              // Positions count from the first lit row. If rows 2 to 11 were lit, row 2 would be
              // at 0 of 9, pure red, and row 11 at 9 of 9, pure blue.
              want = tfx_gradient(stops, 2, row - rows.first, uint32_t(rows.last - rows.first));
              // (row + 15) % 16 is the row above, with row 0 going round to 15. Both colours are
              // accepted for bold, because the indices do not tell whether a pixel is the glyph's
              // own or the one added below it.
              if (style == TFX_BOLD && !(got == want))
                want = tfx_gradient(stops, 2, (row + 15) % 16 - rows.first, uint32_t(rows.last - rows.first));
            }
            ASSERT_TRUE(got == want) << "style " << style << " fill " << fill << " at " << x << "," << y << ": "
                                     << Show(got) << " for " << Show(want);
          }
        }
      }
    }
  }
}

TEST(DrawRgba, OutlineIsRoundedAndDrawnUnderTheText) {
  FontPtr font = SolidFont(16);
  // One lit pixel, '.', outlined in blue, w = 1 and 2, flat white.
  const struct {
    int width;
    // Each picture is 2 * width + 1 on a side. The shapes fit dx * dx + dy * dy <= width * width +
    // width: for width 2, the offset 2,1 gives 5, within 6, while the corner 2,2 gives 8 and is
    // left out.
    std::vector<std::string> rows;  // around the pixel, centre 'W'
  } cases[] = {
      {1, {"BBB", "BWB", "BBB"}},
      {2, {".BBB.", "BBBBB", "BBWBB", "BBBBB", ".BBB."}},
      {3, {"..BBB..", ".BBBBB.", "BBBBBBB", "BBBWBBB", "BBBBBBB", ".BBBBB.", "..BBB.."}},
  };
  for (const auto& c : cases) {
    tfx_paint paint = {};
    paint.fill = TFX_FILL_SOLID;
    paint.solid = tfx_rgba{255, 255, 255, 255};
    paint.outline = tfx_rgba{0, 0, 255, 255};
    paint.outline_width = c.width;
    const Drawing d = Draw(font.get(), TFX_FLAT, ".", paint, 20, 20, 8, 8);
    ASSERT_EQ(d.status, 1);
    int drawn = 0;
    // Counts changed pixels over the whole picture. Matching the pattern's own count then proves
    // that nothing was drawn outside it.
    for (tfx_rgba p : d.rgba) drawn += !(p == kUntouched);
    int expected = 0;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      for (size_t k = 0; k < c.rows[r].size(); ++k) {
        const char want = c.rows[r][k];
        // The pattern's corner lies width pixels up and left of the lit pixel at 8,8. For width 2,
        // row 0 and column 1 are pixel 7,6, index 127.
        const tfx_rgba got = d.rgba[(8 - c.width + r) * 20 + 8 - c.width + k];
        const char seen = got == kUntouched ? '.' : got.b == 255 && got.r == 0 ? 'B' : got.r == 255 ? 'W' : '?';
        EXPECT_EQ(seen, want) << "width " << c.width << " at " << k << "," << r;
        expected += want != '.';
      }
    }
    EXPECT_EQ(drawn, expected) << "width " << c.width << ": nothing outside the rounded square";
  }
  // Shadows lie over the outline, the text over both; at the picture's
  // edges the outline is cut, not wrapped.
  tfx_paint paint = {};
  paint.fill = TFX_FILL_SOLID;
  paint.solid = tfx_rgba{255, 255, 255, 255};
  paint.outline = tfx_rgba{0, 0, 255, 255};
  paint.outline_width = 2;
  // With the pen at 0,0 half the outline falls outside. The shadow lies one pixel right and down,
  // at 1,1, where it covers the outline; 1,2 is outline alone.
  const Drawing d = Draw(font.get(), TFX_SHADOWED, ".", paint, 20, 20, 0, 0);
  EXPECT_TRUE(d.rgba[0] == paint.solid);
  EXPECT_TRUE(d.rgba[1 * 20 + 1] == (tfx_rgba{0, 0, 0, 255}));
  EXPECT_TRUE(d.rgba[2 * 20 + 1] == paint.outline);
  // The end of the top row is where an outline pixel at x = -1 on row 1 would land if it wrapped;
  // the next check does the same for rows above the picture.
  EXPECT_TRUE(d.rgba[19] == kUntouched);
  EXPECT_TRUE(d.rgba[19 * 20] == kUntouched);
}

// A glyph whose bitmap reaches a column left of its pen on the line's top
// row (a BDF box at x offset -1) is drawn in its colour, not taken for a
// shadow: its ramp step is -1.
TEST(DrawRgba, PixelsLeftOfThePenAreNoShadows) {
  const std::string bdf =
      "STARTFONT 2.1\nFONT -x-test-medium-r-normal--16-160-75-75-c-80-ISO10646-1\nSIZE 16 75 75\n"
      "FONTBOUNDINGBOX 8 16 -1 -4\nSTARTPROPERTIES 2\nFONT_ASCENT 12\nFONT_DESCENT 4\nENDPROPERTIES\nCHARS 1\n"
      "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 2 1 -1 11\nBITMAP\nC0\nENDCHAR\nENDFONT\n";
  int error = 0;
  FontPtr font(tfx_font_load(bdf.data(), bdf.size(), &error));
  ASSERT_TRUE(font) << tfx_error_text(error);
  tfx_paint paint = {};
  paint.fill = TFX_FILL_SOLID;
  paint.solid = tfx_rgba{255, 0, 0, 255};
  const Drawing d = Draw(font.get(), TFX_SHADOWED, "A", paint, 12, 6, 4, 2);
  ASSERT_EQ(d.status, 1);
  EXPECT_TRUE(d.rgba[2 * 12 + 3] == paint.solid) << Show(d.rgba[2 * 12 + 3]);
  EXPECT_TRUE(d.rgba[2 * 12 + 4] == paint.solid) << Show(d.rgba[2 * 12 + 4]);
  EXPECT_TRUE(d.rgba[3 * 12 + 5] == (tfx_rgba{0, 0, 0, 255})) << "the shadow of the pen's column";
}

TEST(DrawRgba, RefusesWhatItCannotDrawAndDrawsNothing) {
  FontPtr font(tfx_font_builtin("vga"));
  // One more than the limit, so the case with too many stops still points at real memory for its
  // whole count.
  const tfx_rgba stops[TFX_MOST_STOPS + 1] = {};
  // Every field zero is a valid paint: the last call below succeeds with it, so the stride and
  // style cases fail for their own reason alone.
  tfx_paint good = {};
  const struct {
    const char* what;
    tfx_paint paint;
    // 40 pixels need exactly 160 bytes a row, so 159 is the nearest stride that is too short.
    int width;
    ptrdiff_t stride;
  } cases[] = {
      {"an outline too wide", [] { tfx_paint p = {}; p.outline_width = TFX_MOST_OUTLINE + 1; return p; }(), 40, 160},
      {"a negative outline", [] { tfx_paint p = {}; p.outline_width = -1; return p; }(), 40, 160},
      {"a gradient without stops", [] { tfx_paint p = {}; p.fill = TFX_FILL_GRADIENT; return p; }(), 40, 160},
      {"too many stops", [&] { tfx_paint p = {}; p.fill = TFX_FILL_GRADIENT; p.stops = stops;
                               p.stop_count = TFX_MOST_STOPS + 1; return p; }(), 40, 160},
      // As a C caller can store it.
      {"no such fill", [] { tfx_paint p = {}; const int nine = 9; memcpy(&p.fill, &nine, sizeof nine); return p; }(),
       40, 160},
      {"a stride of fewer than 4 bytes a pixel", good, 40, 159},
  };
  for (const auto& c : cases) {
    // Filled afresh for each case, so that one stray write shows in the count below.
    std::vector<uint8_t> pixels(160 * 20, 9);
    EXPECT_EQ(tfx_draw_rgba(pixels.data(), c.width, 20, c.stride, 0, 0, font.get(), TFX_SHADOWED, "Hi", 2, &c.paint),
              0) << c.what;
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 9), 160 * 20) << c.what;
  }
  std::vector<uint8_t> pixels(160 * 20, 9);
  EXPECT_EQ(tfx_draw_rgba(pixels.data(), 40, 20, 160, 0, 0, font.get(), TFX_SHADOWED, "Hi", 2, nullptr), 0);
  EXPECT_EQ(tfx_draw_rgba(pixels.data(), 40, 20, 160, 0, 0, font.get(), static_cast<tfx_style>(7), "Hi", 2, &good), 0);
  // With a negative stride the pointer names the picture's top row, here the last 160 bytes, and
  // each further row lies 160 bytes earlier.
  EXPECT_EQ(tfx_draw_rgba(pixels.data() + 19 * 160, 40, 20, -160, 0, 0, font.get(), TFX_SHADOWED, "Hi", 2, &good), 1);
  // The 16 rows of text are picture rows 0 to 15, which are memory rows 19 down to 4. Fewer than
  // 16 * 160 nines there means the text was drawn into them.
  EXPECT_LT(std::count(pixels.begin() + 4 * 160, pixels.end(), 9), 16 * 160)
      << "a bottom-up picture's top row is the last in memory";
}

}  // namespace
