// SPDX-License-Identifier: Zlib
// The C library against the demo's own renderers, against pictures made
// without clipping, and against its own writes: the demo's ten renderers and
// tfx_draw agree pixel for pixel with the demo's fonts; a clipped picture is
// the unclipped one cut out, with nothing outside it touched; tfx_measure is
// the box of the pixels tfx_draw writes. Then UTF-8 and the font's map.

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pc/codepage437.h"
#include "display.h"
#include "fixtures.h"
#include "font.h"
#include "font_data.h"
#include "gunzip.h"
#include "render.h"
#include "styles.h"
#include "library_helpers.h"
#include "textfx/textfx.h"
#include "utf8.h"

namespace {

const char* StyleName(tfx_style style) {
  static const char* const names[] = {"quad", "dotted-quad", "shadowed", "italic",
                                      "bold", "flat",        "mirrored"};
  return names[style];
}

std::string Utf8(const std::vector<uint32_t>& codePoints) {
  std::string text;
  for (uint32_t c : codePoints) {
    uint8_t bytes[4];
    text.append(reinterpret_cast<const char*>(bytes), PutUtf8(c, bytes));
  }
  return text;
}

// The demo's renderers, each as the library style it is and the pen that
// puts the library's first cell where the demo puts its own.
struct DemoRenderer {
  const char* name;
  tfx_style style;
  bool centred;
  DrawLine draw;  // the centred ones ignore x
};

const DemoRenderer kDemoRenderers[] = {
#define TEXTFX_DEMO_RENDERER(name, glyph, centred, colour, draw, ...) \
  {#draw, TFX_##glyph, centred, LineRenderer<draw>()},
    TEXTFX_STYLES(TEXTFX_DEMO_RENDERER)
#undef TEXTFX_DEMO_RENDERER
};

// The demo's first cell is one advance right of x; its mirrored glyphs fill
// the cell seven columns left of that.
int PenColumn(tfx_style style, int x) {
  if (style == TFX_MIRRORED) return x + 1;
  return style == TFX_QUAD || style == TFX_DOTTED_QUAD ? x + 16 : x + 8;
}

// The demo's font files as the demo loads them: the table after the header.
struct DemoFontFile {
  const char* builtin;
  const char* file;
  size_t header;
};

const DemoFontFile kDemoFonts[] = {{"vga", "font.vga", 18}, {"broadway", "broadway.fnt", 0}};

TEST(Library, DrawsAsTheDemoRenderersWithTheDemoFonts) {
  std::mt19937 random(17);
  for (const DemoFontFile& file : kDemoFonts) {
    const Bytes bytes = ReadFileBytes(std::string(TEXTFX_ASSETS) + "/" + file.file);
    ASSERT_GT(bytes.size(), file.header);
    const Bytes table(bytes.begin() + static_cast<ptrdiff_t>(file.header), bytes.end());
    const Font saved = CurrentFont;
    CurrentFont = Font{table.data(), static_cast<uint16_t>(table.size())};
    FontPtr font(tfx_font_builtin(file.builtin));
    ASSERT_TRUE(font);
    for (const DemoRenderer& renderer : kDemoRenderers) {
      const bool quadruple = renderer.style == TFX_QUAD || renderer.style == TFX_DOTTED_QUAD;
      const int advance = quadruple ? 16 : 8;
      for (int round = 0; round < 40; ++round) {
        // Codes 1 to 255 round-trip through codepage 437's code points; 0
        // and 20h share U+0020.
        const int n = 1 + static_cast<int>(random() % (quadruple ? 17 : 35));
        Text text = {static_cast<uint8_t>(n), {}};
        std::vector<uint32_t> codePoints;
        for (int i = 0; i < n; ++i) {
          text.bytes[i] = static_cast<uint8_t>(1 + random() % 255);
          codePoints.push_back(kCodepage437[text.bytes[i]]);
        }
        // Every write inside the frame: the slant reaches 15 columns left,
        // shadows one column right and one row below.
        const int minX = 15 - advance;
        const int maxX = 318 - advance * (n + 1);
        const int x = renderer.centred ? 150 - 4 * n
                                       : minX + static_cast<int>(random() % (maxX - minX + 1));
        const int y = static_cast<int>(random() % (200 - (quadruple ? 32 : 17)));
        const uint8_t base = static_cast<uint8_t>(random());

        std::vector<uint8_t> demo(kFrameBytes, 0xC3);
        renderer.draw(demo.data(), static_cast<int16_t>(x), static_cast<int16_t>(y), text, base);
        std::vector<uint8_t> library(kFrameBytes, 0xC3);
        const std::string utf8 = Utf8(codePoints);
        tfx_draw(library.data(), kFrameWidth, kFrameHeight, kFrameWidth,
                 PenColumn(renderer.style, x), y, font.get(), renderer.style, utf8.data(),
                 utf8.size(), base);
        ASSERT_EQ(demo, library) << file.builtin << " " << renderer.name << " at " << x << ","
                                 << y << ", " << n << " characters";
      }
    }
    CurrentFont = saved;
  }
}

// A font of the layout the loaders make, with every glyph distinct and
// lighting its cell's edges, so that a clip or a box off by one shows.
struct TestFont {
  tfx_font font;
  std::vector<uint8_t> glyphs;
  std::vector<FontMapping> map;
  std::vector<uint32_t> pool;
};

std::unique_ptr<TestFont> MakeTestFont(int width, int height, uint32_t glyphCount) {
  std::unique_ptr<TestFont> t(new TestFont);
  const int rowBytes = (width + 7) / 8;
  t->glyphs.assign(glyphCount * height * rowBytes, 0);
  std::mt19937 random(static_cast<uint32_t>(width * 33 + height));
  for (uint32_t g = 0; g < glyphCount; ++g) {
    for (int r = 0; r < height; ++r) {
      for (int k = 0; k < width; ++k) {
        const bool edge = (g % 4 == 1 && (r == 0 || r == height - 1)) ||
                          (g % 4 == 2 && (k == 0 || k == width - 1));
        if (edge || random() % 3 == 0)
          t->glyphs[(g * height + r) * rowBytes + k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
      }
    }
  }
  t->font = tfx_font{};
  t->font.width = static_cast<uint8_t>(width);
  t->font.height = static_cast<uint8_t>(height);
  t->font.rowBytes = static_cast<uint8_t>(rowBytes);
  t->font.glyphCount = glyphCount;
  t->font.glyphs = t->glyphs.data();
  t->font.replacement = '?' < glyphCount ? '?' : 0;
  return t;
}

struct Canvas {
  int width;
  int height;
  ptrdiff_t stride;
  std::vector<uint8_t> bytes;
};

// The written pixels: those that differ from the fill in either of two
// pictures drawn over different fills.
struct Written {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool any = false;
};

const int kMargin = 80;

// Draws with the pen kMargin in from the top left of a picture large enough
// to hold every write; returns the written box relative to the pen.
Written DrawUnclipped(const tfx_font* font, tfx_style style, const std::string& text,
                      std::vector<uint8_t>* picture, int* width, int* height, uint8_t fill,
                      uint8_t colour) {
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  *width = 2 * kMargin + 2 * font->width * static_cast<int>(text.size());
  *height = 2 * kMargin + 2 * font->height * lines;
  picture->assign(static_cast<size_t>(*width) * *height, fill);
  tfx_draw(picture->data(), *width, *height, *width, kMargin, kMargin, font, style, text.data(),
           text.size(), colour);
  Written written;
  std::vector<uint8_t> other(picture->size(), static_cast<uint8_t>(fill ^ 0xFF));
  tfx_draw(other.data(), *width, *height, *width, kMargin, kMargin, font, style, text.data(),
           text.size(), colour);
  for (int y = 0; y < *height; ++y) {
    for (int x = 0; x < *width; ++x) {
      const size_t i = static_cast<size_t>(y) * *width + x;
      if ((*picture)[i] == fill && other[i] == (fill ^ 0xFF)) continue;
      EXPECT_GT(x, 0);
      EXPECT_GT(y, 0);
      EXPECT_LT(x, *width - 1);
      EXPECT_LT(y, *height - 1);
      const int px = x - kMargin, py = y - kMargin;
      if (!written.any) written = Written{px, py, px + 1, py + 1, true};
      written.left = std::min(written.left, px);
      written.top = std::min(written.top, py);
      written.right = std::max(written.right, px + 1);
      written.bottom = std::max(written.bottom, py + 1);
    }
  }
  return written;
}

// Glyphs 1, 2 and 3 of a font without a table: U+263A, U+263B, U+2665.
#define G1 "\xE2\x98\xBA"
#define G2 "\xE2\x98\xBB"
#define G3 "\xE2\x99\xA5"

struct MeasureCase {
  int width, height;
  std::string text;
};

TEST(Library, MeasuresTheBoxOfThePixelsDrawWrites) {
  const std::vector<MeasureCase> cases = {
      {8, 16, "Ag"},
      {8, 16, "x\n\n  yz\nw"},
      {5, 7, G1 G2 G3 "\n" G2},
      {12, 9, G2 G1 G3 "\n" G1},
      {32, 32, G1 G2},
      {1, 1, G1 G2 G1 "\n" G2},
      {9, 3, G3 "\n" G2},
      {8, 16, ""},
      {8, 16, "\n\n"},
  };
  for (const MeasureCase& c : cases) {
    std::unique_ptr<TestFont> font = MakeTestFont(c.width, c.height, 4);
    for (tfx_style style : kStyles) {
      std::vector<uint8_t> picture;
      int width, height;
      const Written written =
          DrawUnclipped(&font->font, style, c.text, &picture, &width, &height, 0x55, 200);
      const tfx_box box = tfx_measure(&font->font, style, c.text.data(), c.text.size());
      const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                                StyleName(style) + " \"" + c.text + "\"";
      if (!written.any) {
        EXPECT_EQ(box.width, 0) << label;
        EXPECT_EQ(box.height, 0) << label;
        continue;
      }
      EXPECT_EQ(box.x, written.left) << label;
      EXPECT_EQ(box.y, written.top) << label;
      EXPECT_EQ(box.width, written.right - written.left) << label;
      EXPECT_EQ(box.height, written.bottom - written.top) << label;
    }
  }
  // The full block lights its whole cell.
  FontPtr vga(tfx_font_builtin("vga"));
  const tfx_box shadowed = tfx_measure(vga.get(), TFX_SHADOWED, "\xE2\x96\x88", 3);
  EXPECT_EQ((std::vector<int>{shadowed.x, shadowed.y, shadowed.width, shadowed.height}),
            (std::vector<int>{0, 0, 9, 17}));
  const tfx_box italic = tfx_measure(vga.get(), TFX_ITALIC, "\xE2\x96\x88\n\xE2\x96\x88", 7);
  EXPECT_EQ((std::vector<int>{italic.x, italic.y, italic.width, italic.height}),
            (std::vector<int>{-15, 0, 24, 33}));
}

struct Measured {
  std::vector<tfx_character> characters;
  size_t refuseAt = SIZE_MAX;  // the character each refuses, by its place
};

int KeepCharacter(void* context, const tfx_character* c) {
  Measured& m = *static_cast<Measured*>(context);
  if (m.characters.size() == m.refuseAt) return 0;
  m.characters.push_back(*c);
  return 1;
}

// Character by character, a line is what tfx_measure makes of each of its
// prefixes, in fonts of fixed cells and of glyphs placed by their metrics
// (Debian's Helvetica, whose glyphs reach past their advances and below
// the line), repeats and all; the walk stops at the line's end and where
// it is refused.
TEST(Library, MeasuresALineCharacterByCharacter) {
  std::vector<FontPtr> fonts;
  fonts.emplace_back(tfx_font_builtin("vga"));
  const Bytes helvetica = ReadFileBytes("/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz");
  int error;
  if (!helvetica.empty()) fonts.emplace_back(tfx_font_load(helvetica.data(), helvetica.size(), &error));
  const std::string text = "Wy fj \xC3\xA9\xC3\xA9 ff  Wy\nnext";
  const size_t lineEnd = text.find('\n');
  for (const FontPtr& font : fonts) {
    ASSERT_TRUE(font);
    for (tfx_style style : kStyles) {
      SCOPED_TRACE(StyleName(style));
      Measured m;
      EXPECT_EQ(tfx_measure_characters(font.get(), style, text.data(), text.size(), KeepCharacter, &m), lineEnd);
      ASSERT_EQ(m.characters.size(), 15u);
      int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
      for (size_t i = 0; i < m.characters.size(); ++i) {
        const tfx_character& c = m.characters[i];
        if (i > 0) {
          EXPECT_EQ(c.pen, m.characters[i - 1].pen + m.characters[i - 1].advance) << i;
        }
        if (c.box.width > 0) {
          left = std::min(left, c.pen + c.box.x);
          top = std::min<int64_t>(top, c.box.y);
          right = std::max(right, c.pen + c.box.x + c.box.width);
          bottom = std::max<int64_t>(bottom, c.box.y + c.box.height);
        }
        const size_t end = i + 1 < m.characters.size() ? m.characters[i + 1].offset : lineEnd;
        const tfx_box prefix = tfx_measure(font.get(), style, text.data(), end);
        EXPECT_EQ((std::vector<int64_t>{prefix.x, prefix.y, prefix.width, prefix.height}),
                  (std::vector<int64_t>{left, top, right - left, bottom - top}))
            << i;
      }
      EXPECT_EQ(m.characters[7].offset, 8u);  // after the two bytes of the first é
      Measured refused;
      refused.refuseAt = 3;
      EXPECT_EQ(tfx_measure_characters(font.get(), style, text.data(), text.size(), KeepCharacter, &refused), 3u);
      EXPECT_EQ(refused.characters.size(), 3u);
    }
  }
  Measured none;
  EXPECT_EQ(tfx_measure_characters(nullptr, TFX_FLAT, "ab", 2, KeepCharacter, &none), 0u);
  EXPECT_EQ(tfx_measure_characters(fonts[0].get(), static_cast<tfx_style>(99), "ab", 2, KeepCharacter, &none), 0u);
  EXPECT_EQ(tfx_measure_characters(fonts[0].get(), TFX_FLAT, "ab", 2, nullptr, nullptr), 0u);
  EXPECT_TRUE(none.characters.empty());
}

TEST(Library, ClipsToThePictureAndWritesNothingOutside) {
  // Small pictures with pens all around and beyond them; one large enough
  // for the whole text, with pens one pixel apart where it fits exactly,
  // and so is drawn without the clip.
  struct Size {
    int width, height;
    ptrdiff_t stride;
    int first, step;  // pens from first to 2 past the far edges
  };
  const Size sizes[] = {{1, 1, 1, -75, 4},   {7, 5, 9, -75, 4},  {33, 20, 33, -75, 4},
                        {40, 3, -41, -75, 4}, {3, 50, 7, -75, 3}, {61, 70, -63, -2, 1}};
  const int fontSizes[][2] = {{8, 16}, {13, 6}, {32, 32}};
  // A lights its top and bottom rows, B its left and right columns.
  const std::string text = "AB\nCAB";
  const size_t kGuard = 64;
  for (const auto& fontSize : fontSizes) {
    std::unique_ptr<TestFont> font = MakeTestFont(fontSize[0], fontSize[1], 128);
    for (tfx_style style : kStyles) {
      std::vector<uint8_t> whole;
      int wholeWidth, wholeHeight;
      DrawUnclipped(&font->font, style, text, &whole, &wholeWidth, &wholeHeight, 0x55, 77);
      for (const Size& size : sizes) {
        const size_t rowSpan = static_cast<size_t>(size.stride < 0 ? -size.stride : size.stride);
        for (int penY = size.first; penY <= size.height + 2; penY += size.step) {
          for (int penX = size.first; penX <= size.width + 2; penX += size.step) {
            std::vector<uint8_t> memory(2 * kGuard + rowSpan * size.height, 0x55);
            uint8_t* top = memory.data() + kGuard +
                           (size.stride < 0 ? rowSpan * (size.height - 1) : 0);
            tfx_draw(top, size.width, size.height, size.stride, penX, penY, &font->font, style,
                     text.data(), text.size(), 77);
            // Inside, the unclipped picture cut out; everywhere else, the fill.
            std::vector<uint8_t> want(memory.size(), 0x55);
            uint8_t* wantTop = want.data() + (top - memory.data());
            for (int y = 0; y < size.height; ++y) {
              for (int x = 0; x < size.width; ++x) {
                const int wx = x - penX + kMargin, wy = y - penY + kMargin;
                if (wx >= 0 && wy >= 0 && wx < wholeWidth && wy < wholeHeight)
                  wantTop[y * size.stride + x] = whole[static_cast<size_t>(wy) * wholeWidth + wx];
              }
            }
            ASSERT_EQ(memory, want) << fontSize[0] << "x" << fontSize[1] << " "
                                    << StyleName(style) << " in " << size.width << "x"
                                    << size.height << " stride " << size.stride << " at "
                                    << penX << "," << penY;
          }
        }
      }
    }
  }
  FontPtr vga(tfx_font_builtin("vga"));
  uint8_t pixel = 0x55;
  for (int x : {INT32_MIN, -1, 0, INT32_MAX})
    tfx_draw(&pixel, 1, 1, 1, x, x, vga.get(), TFX_QUAD, "\xE2\x96\x88", 3, 9);
  EXPECT_EQ(pixel, 9) << "the full block at the pen";
}

TEST(Library, DrawsNothingForCallsOutsideItsContract) {
  FontPtr vga(tfx_font_builtin("vga"));
  const char* text = "\xE2\x96\x88";  // the full block
  std::vector<uint8_t> picture(64, 0x55);
  const struct {
    const char* what;
    int width, height;
    ptrdiff_t stride;
    const tfx_font* font;
    int style;
    const char* text;
  } cases[] = {
      {"a stride shorter than a row", 8, 4, 7, vga.get(), TFX_FLAT, text},
      {"a negative one shorter", 8, 4, -7, vga.get(), TFX_FLAT, text},
      {"the most negative stride", 8, 4, PTRDIFF_MIN, vga.get(), TFX_FLAT, text},
      {"rows farther apart than memory reaches", 8, 4, PTRDIFF_MAX / 2, vga.get(), TFX_FLAT, text},
      {"the same, bottom up", 8, 4, -(PTRDIFF_MAX / 2), vga.get(), TFX_FLAT, text},
      {"no width", 0, 4, 8, vga.get(), TFX_FLAT, text},
      {"a negative height", 8, -4, 8, vga.get(), TFX_FLAT, text},
      {"no font", 8, 4, 8, nullptr, TFX_FLAT, text},
      {"no text", 8, 4, 8, vga.get(), TFX_FLAT, nullptr},
      {"no style", 8, 4, 8, vga.get(), TFX_MIRRORED + 1, text},
  };
  for (const auto& c : cases) {
    tfx_draw(picture.data() + 16, c.width, c.height, c.stride, 0, 0, c.font,
             static_cast<tfx_style>(c.style), c.text, 3, 9);
    EXPECT_EQ(picture, std::vector<uint8_t>(64, 0x55)) << c.what;
  }
  const tfx_box none = tfx_measure(vga.get(), static_cast<tfx_style>(TFX_MIRRORED + 1), text, 3);
  EXPECT_EQ(none.width | none.height | none.x | none.y, 0);
  tfx_draw(picture.data(), 8, 8, 8, 0, 0, vga.get(), TFX_FLAT, text, 3, 9);
  EXPECT_EQ(picture[0], 9) << "and draws once the call is right";
}

// Each row a byte string and the code points it decodes to: Unicode's
// examples of maximal subparts (chapter 3, U+FFFD substitution) and the
// edges of every range of Table 3-7.
TEST(Library, DecodesUtf8WithOneReplacementPerMaximalSubpart) {
  const uint32_t R = 0xFFFD;
  const struct {
    const char* bytes;
    std::vector<uint32_t> codePoints;
  } cases[] = {
      {"A\x7F", {0x41, 0x7F}},
      {"\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
      {"\xE0\xA0\x80\xEF\xBF\xBF", {0x800, 0xFFFF}},
      {"\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
      {"\xC0\xAF", {R, R}},
      {"\xC1\xBF", {R, R}},
      {"\xE0\x80\xAF", {R, R, R}},
      {"\xED\xA0\x80", {R, R, R}},
      {"\xF0\x8F\xBF\xBF", {R, R, R, R}},
      {"\xF4\x90\x80\x80", {R, R, R, R}},
      {"\xF5\x80", {R, R}},
      {"\xFF\xFE", {R, R}},
      {"\x80\xBF", {R, R}},
      {"\xE1\x80", {R}},
      {"\xF1\x80\x80", {R}},
      {"\xE1\x80" "A", {R, 0x41}},
      {"\xF1\x80\x80\xE1\x80\xC2" "A", {R, R, R, 0x41}},
      // Unicode's own example: 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       {0x61, R, R, R, 0x62, R, 0x63, R, R, 0x64}},
      {"\xC2", {R}},
      {"\xC2\xC2\xA9", {R, 0xA9}},
  };
  for (const auto& c : cases) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(c.bytes);
    const uint8_t* end = at + strlen(c.bytes);
    std::vector<uint32_t> got;
    while (at != end) got.push_back(DecodeUtf8(&at, end));
    EXPECT_EQ(got, c.codePoints) << "bytes of \"" << c.bytes << "\"";
  }
}

TEST(Library, MapsThroughTheFontsTableLongestSequenceFirst) {
  // Glyphs: 0 "?", 1 "e", 2 "e" with acute, 3 e with acute and grave, 4 U+FFFD.
  std::unique_ptr<TestFont> font = MakeTestFont(4, 4, 5);
  font->pool = {0x301, 0x301, 0x300};
  font->map = {{'?', 0, 0, 0},       {'e', 3, 1, 2}, {'e', 2, 0, 1},
               {'e', 1, 0, 0},       {0xE9, 2, 0, 0}, {0xFFFD, 4, 0, 0}};
  font->font.map = font->map.data();
  font->font.mapCount = static_cast<uint32_t>(font->map.size());
  font->font.sequencePool = font->pool.data();
  font->font.replacement = 4;
  const struct {
    std::string text;
    std::vector<uint32_t> glyphs;
  } cases[] = {
      {"e", {1}},
      {"\xC3\xA9", {2}},
      {"e\xCC\x81", {2}},                // e, U+0301
      {"e\xCC\x81\xCC\x80", {3}},        // e, U+0301, U+0300
      {"e\xCC\x80", {1, 4}},             // no sequence e, U+0300: e, then a lack
      {"e\xCC", {1, 4}},                 // a sequence cut short by bad UTF-8
      {"?x\xF0\x9F\x98\x80", {0, 4, 4}}, // x and U+1F600 lacking
  };
  for (const auto& c : cases) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(c.text.data());
    const uint8_t* end = at + c.text.size();
    std::vector<uint32_t> got;
    while (at != end) got.push_back(FindGlyph(&font->font, &at, end));
    EXPECT_EQ(got, c.glyphs) << c.text;
  }

  // Without a table: codepage 437, and "?" for what it lacks.
  FontPtr vga(tfx_font_builtin("vga"));
  const std::string text = "A\xC3\xB1\xE2\x98\xBA\xE2\x82\xAC\x01";  // A ñ ☺ € U+0001
  const uint8_t* at = reinterpret_cast<const uint8_t*>(text.data());
  std::vector<uint32_t> got;
  while (at != reinterpret_cast<const uint8_t*>(text.data()) + text.size())
    got.push_back(FindGlyph(vga.get(), &at, reinterpret_cast<const uint8_t*>(text.data()) + text.size()));
  EXPECT_EQ(got, (std::vector<uint32_t>{0x41, 0xA4, 0x01, '?', '?'}));
}

TEST(Library, FindsSequencesAmongThousandsOnOneLetter) {
  // A PSF2 font of 4 x 4 glyphs: 0 "A", 1 "?", 2 U+FFFD, then 2000 glyphs
  // each of "A" and one mark of U+0400 on, listed out of order, and one of
  // "A", U+0405, U+0301.
  const uint32_t kMarks = 2000, kGlyphs = 3 + kMarks + 1, kLongest = kGlyphs - 1;
  auto markOf = [](uint32_t n) { return 0x400 + n * 7919 % kMarks; };
  std::string table = "A\xFF?\xFF\xEF\xBF\xBD\xFF";
  auto addSequence = [&](const std::vector<uint32_t>& codes) {
    table += '\xFE';
    table += Utf8(codes);
    table += '\xFF';
  };
  for (uint32_t n = 0; n < kMarks; ++n) addSequence({'A', markOf(n)});
  addSequence({'A', 0x405, 0x301});
  std::vector<uint8_t> file(32 + kGlyphs * 4, 0);
  const uint32_t header[] = {0x864AB572, 0, 32, 1, kGlyphs, 4, 4, 4};
  memcpy(file.data(), header, sizeof header);
  file.insert(file.end(), table.begin(), table.end());
  int error = 0;
  FontPtr font(tfx_font_load(file.data(), file.size(), &error));
  ASSERT_TRUE(font) << tfx_error_text(error);

  auto glyphsOf = [&](const std::string& text) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* end = at + text.size();
    std::vector<uint32_t> got;
    while (at != end) got.push_back(FindGlyph(font.get(), &at, end));
    return got;
  };
  for (uint32_t n = 0; n < kMarks; ++n) {
    EXPECT_EQ(glyphsOf(Utf8({'A', markOf(n), 'A'})), (std::vector<uint32_t>{3 + n, 0})) << n;
  }
  const uint32_t five = 3 + 395;  // 395 * 7919 % 2000 == 5
  ASSERT_EQ(markOf(395), 0x405u);
  const struct {
    std::vector<uint32_t> text, glyphs;
  } cases[] = {
      {{'A'}, {0}},
      {{'A', 'A'}, {0, 0}},
      {{'A', 0x405, 0x301}, {kLongest}},
      {{'A', 0x405, 0x302}, {five, 2}},
      {{'A', 0x405}, {five}},
      {{'A', 0x400 + kMarks}, {0, 2}},
      {{'A', 0x3FF}, {0, 2}},
      {{0x405}, {2}},
  };
  for (const auto& c : cases) EXPECT_EQ(glyphsOf(Utf8(c.text)), c.glyphs) << Utf8(c.text);
}

TEST(Library, BuiltinFontsAndErrors) {
  for (const char* name : {"vga", "broadway"}) {
    FontPtr font(tfx_font_builtin(name));
    ASSERT_TRUE(font) << name;
    EXPECT_EQ(tfx_font_width(font.get()), 8);
    EXPECT_EQ(tfx_font_height(font.get()), 16);
  }
  EXPECT_EQ(tfx_font_builtin("VGA"), nullptr);
  EXPECT_EQ(tfx_font_builtin(nullptr), nullptr);
  int error = -1;
  EXPECT_EQ(tfx_font_load(nullptr, 10, &error), nullptr);
  EXPECT_EQ(error, TFX_ERROR_ARGUMENT);
  for (int code = 0; code <= TFX_ERROR_SIZE + 1; ++code) EXPECT_NE(tfx_error_text(code), nullptr);
  EXPECT_STRNE(tfx_error_text(TFX_ERROR_MEMORY), tfx_error_text(TFX_ERROR_TOO_LARGE));
  EXPECT_STRNE(tfx_error_text(TFX_ERROR_CELL_SIZE), tfx_error_text(TFX_ERROR_ENCODING));
}

// A console font's file as Debian ships it, gzip'd: the same font as its
// unpacked bytes make, or a refusal that says gzip.
TEST(Library, ReadsGzippedFontBytes) {
  const std::string path = "/usr/share/consolefonts/Lat15-Terminus16.psf.gz";
  const Bytes packed = ReadFileBytes(path);
  if (packed.empty()) GTEST_SKIP() << path << " is missing: install console-setup-linux";
  int error = -1;
  FontPtr font(tfx_font_load(packed.data(), packed.size(), &error));
  if (strcmp(GunzipDecoder(), "none") == 0) {
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(error, TFX_ERROR_NO_GZIP);
    EXPECT_NE(strstr(tfx_error_text(error), "gzip"), nullptr);
    return;
  }
  ASSERT_TRUE(font) << tfx_error_text(error);
  uint8_t* unpacked = nullptr;
  size_t size = 0;
  ASSERT_EQ(Gunzip(packed.data(), packed.size(), 1 << 20, &unpacked, &size), kGunzipOk);
  FontPtr plain(tfx_font_load(unpacked, size, &error));
  free(unpacked);
  ASSERT_TRUE(plain);
  const char text[] = "gzip'd \u00e9";
  std::vector<uint8_t> a(64 * 16), b(64 * 16);
  tfx_draw(a.data(), 64, 16, 64, 0, 0, font.get(), TFX_SHADOWED, text, strlen(text), 40);
  tfx_draw(b.data(), 64, 16, 64, 0, 0, plain.get(), TFX_SHADOWED, text, strlen(text), 40);
  EXPECT_EQ(a, b);
  const struct {
    const char* name;
    Bytes bytes;
  } damaged[] = {{"cut in half", Bytes(packed.begin(), packed.begin() + packed.size() / 2)},
                 {"the gzip signature alone", Bytes(packed.begin(), packed.begin() + 10)}};
  for (const auto& d : damaged) {
    EXPECT_EQ(tfx_font_load(d.bytes.data(), d.bytes.size(), &error), nullptr) << d.name;
    EXPECT_EQ(error, TFX_ERROR_GZIP) << d.name;
    EXPECT_NE(strstr(tfx_error_text(error), "gzip"), nullptr) << d.name;
  }
}

}  // namespace
