// SPDX-License-Identifier: Zlib
// The ten renderers against small hand-made fonts: where each lit font pixel
// lands, its colour, which write survives where two meet, and what happens at
// the frame's edges. Frames start filled with a sentinel, so the pixels that
// differ from it afterwards are exactly the ones the call wrote last.

#include <ctype.h>
#include <stdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "display.h"
#include "font.h"
#include "render.h"
#include "styles.h"

namespace {

const uint8_t kSentinel = 0xC3;

typedef void (*DrawFunction)(FramePtr target, int16_t x, int16_t y, Text text, uint8_t base);

struct Renderer {
  const char* name;
  DrawFunction draw;
};

// The centred renderers take no x; here they ignore the one they are given.
const Renderer kQuad{"Quad", DrawQuad};
const Renderer kDottedQuad{"DottedQuad", DrawDottedQuad};
const Renderer kShadowed{"Shadowed", DrawShadowed};
const Renderer kFlat{"Flat", DrawFlat};
const Renderer kItalic{"Italic", DrawItalic};
const Renderer kBold{"Bold", DrawBold};
const Renderer kBoldCentered{"BoldCentered", LineRenderer<DrawBoldCentered>()};
const Renderer kCentered{"Centered", LineRenderer<DrawCentered>()};
const Renderer kCenteredItalic{"CenteredItalic", LineRenderer<DrawCenteredItalic>()};
const Renderer kMirrored{"Mirrored", DrawMirrored};

const Renderer kAllRenderers[] = {
#define TEXTFX_RENDERER(name, glyph, centred, colour, draw, ...) {#draw, LineRenderer<draw>()},
    TEXTFX_STYLES(TEXTFX_RENDERER)
#undef TEXTFX_RENDERER
};

// One write as (frame column, frame row) <- value. The offset is
// row * 320 + column reduced modulo 65536, so a column outside 0 to 319 names
// a pixel of the neighbouring row.
struct Pixel {
  int column;
  int row;
  uint8_t value;
};

struct GlyphRow {
  uint8_t code;
  uint8_t row;
  uint8_t bits;
};

// A frame of exactly 64000 bytes on the heap, so ASan sees any write past it.
std::vector<uint8_t> SentinelFrame() { return std::vector<uint8_t>(kFrameBytes, kSentinel); }

// The frame a sentinel frame becomes after these writes, made in this order.
// Offsets of 64000 or more are dropped, as the renderers drop them.
std::vector<uint8_t> FrameAfter(const std::vector<Pixel>& writes) {
  std::vector<uint8_t> frame = SentinelFrame();
  for (const Pixel& p : writes) {
    uint16_t offset = static_cast<uint16_t>(p.row * kFrameWidth + p.column);
    if (offset < kFrameBytes) frame[offset] = p.value;
  }
  return frame;
}

// Empty when the frames agree, else the first pixels where they differ.
std::string Differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  std::string text;
  int shown = 0;
  for (size_t i = 0; i < want.size() && shown < 12; ++i) {
    if (got[i] == want[i]) continue;
    char line[64];
    snprintf(line, sizeof line, "(%zu, %zu) is %d, want %d\n", i % kFrameWidth, i / kFrameWidth,
             got[i], want[i]);
    text += line;
    ++shown;
  }
  return text;
}

Text MakeText(const std::vector<uint8_t>& codes) {
  Text text = {static_cast<uint8_t>(codes.size()), {}};
  for (size_t i = 0; i < codes.size(); ++i) text.bytes[i] = codes[i];
  return text;
}

// A text of n characters: first, then n - 1 copies of code 0.
std::vector<uint8_t> Leading(uint8_t first, int n) {
  std::vector<uint8_t> codes(n, 0);
  codes[0] = first;
  return codes;
}

// A glyph table of tableBytes bytes in a block of its own, current for the
// life of the fixture; glyph rows not set are unlit.
class FontScope {
 public:
  explicit FontScope(const std::vector<GlyphRow>& rows, uint16_t tableBytes = 4096, uint8_t fill = 0)
      : table_(tableBytes, fill), saved_(CurrentFont) {
    for (const GlyphRow& g : rows) table_.at(16 * g.code + g.row) = g.bits;
    CurrentFont = Font{table_.data(), tableBytes};
  }
  ~FontScope() { CurrentFont = saved_; }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  std::vector<uint8_t> table_;
  Font saved_;
};

std::string ParamName(const char* name) {
  std::string text;
  for (const char* c = name; *c; ++c)
    if (isalnum(static_cast<unsigned char>(*c))) text += *c;
  return text;
}

struct WorkedExample {
  Renderer renderer;
  std::vector<Pixel> first;   // code 1 lights row 0, column 0
  std::vector<Pixel> second;  // codes 1, 2; code 2 lights row 3, column 5
};

void PrintTo(const WorkedExample& c, std::ostream* os) { *os << c.renderer.name; }

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, WriteExactlyTheListedPixels) {
  const WorkedExample& c = GetParam();
  {
    FontScope font({{1, 0, 0x80}});
    std::vector<uint8_t> frame = SentinelFrame();
    c.renderer.draw(frame.data(), 10, 50, MakeText({1}), 24);
    EXPECT_EQ(Differences(frame, FrameAfter(c.first)), "") << "one character";
  }
  {
    FontScope font({{2, 3, 0x04}});
    std::vector<uint8_t> frame = SentinelFrame();
    c.renderer.draw(frame.data(), 10, 50, MakeText({1, 2}), 24);
    EXPECT_EQ(Differences(frame, FrameAfter(c.second)), "") << "two characters";
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllRenderers, WorkedExamples,
    ::testing::Values(
        WorkedExample{kQuad,
                      {{26, 50, 24}, {27, 50, 24}, {26, 51, 24}, {27, 51, 24}},
                      {{52, 56, 16}, {53, 56, 16}, {52, 57, 16}, {53, 57, 16}}},
        WorkedExample{kDottedQuad, {{26, 50, 24}}, {{52, 56, 16}}},
        WorkedExample{kShadowed, {{19, 51, 0}, {18, 50, 24}}, {{32, 54, 0}, {31, 53, 16}}},
        WorkedExample{kFlat, {{18, 50, 24}}, {{31, 53, 24}}},
        WorkedExample{kItalic, {{19, 51, 0}, {18, 50, 24}}, {{29, 54, 0}, {28, 53, 16}}},
        WorkedExample{kBold, {{18, 51, 24}, {18, 50, 24}}, {{31, 54, 16}, {31, 53, 16}}},
        WorkedExample{kBoldCentered, {{154, 51, 24}, {154, 50, 24}}, {{163, 54, 16}, {163, 53, 16}}},
        WorkedExample{kCentered, {{155, 51, 0}, {154, 50, 24}}, {{164, 54, 0}, {163, 53, 16}}},
        WorkedExample{kCenteredItalic, {{155, 51, 0}, {154, 50, 24}}, {{161, 54, 0}, {160, 53, 16}}},
        WorkedExample{kMirrored, {{19, 51, 0}, {18, 50, 24}}, {{22, 54, 0}, {21, 53, 16}}}),
    [](const auto& info) { return ParamName(info.param.renderer.name); });

// One call and every write it makes, in order; the frame must end as those
// writes leave a sentinel frame.
struct DrawCase {
  const char* name;
  Renderer renderer;
  std::vector<GlyphRow> glyphs;
  std::vector<uint8_t> text;
  int16_t x;  // ignored by the centred renderers
  int16_t y;
  uint8_t base;
  std::vector<Pixel> writes;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class Draws : public ::testing::TestWithParam<DrawCase> {};

TEST_P(Draws, LeaveTheFrameAsTheirWritesInOrder) {
  const DrawCase& c = GetParam();
  FontScope font(c.glyphs);
  std::vector<uint8_t> frame = SentinelFrame();
  c.renderer.draw(frame.data(), c.x, c.y, MakeText(c.text), c.base);
  EXPECT_EQ(Differences(frame, FrameAfter(c.writes)), "");
}

// Where a shadow or a doubled row falls on a pixel that a later step of the
// walk lights, the lit pixel wins.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, Draws,
    ::testing::Values(
        DrawCase{"ShadowedShadowUnderNextRow", kShadowed, {{1, 0, 0x80}, {1, 1, 0x40}}, {1}, 10, 50, 24,
                 {{19, 51, 0}, {18, 50, 24}, {20, 52, 0}, {19, 51, 22}}},
        DrawCase{"CenteredShadowUnderNextRow", kCentered, {{1, 0, 0x80}, {1, 1, 0x40}}, {1}, 0, 50, 24,
                 {{155, 51, 0}, {154, 50, 24}, {156, 52, 0}, {155, 51, 22}}},
        // Row 1 is slanted one column further left, so column 2 meets the
        // shadow of row 0, column 0.
        DrawCase{"ItalicShadowUnderNextRow", kItalic, {{1, 0, 0x80}, {1, 1, 0x20}}, {1}, 10, 50, 24,
                 {{19, 51, 0}, {18, 50, 24}, {20, 52, 0}, {19, 51, 21}}},
        DrawCase{"CenteredItalicShadowUnderNextRow", kCenteredItalic, {{1, 0, 0x80}, {1, 1, 0x20}}, {1}, 0,
                 50, 24, {{155, 51, 0}, {154, 50, 24}, {156, 52, 0}, {155, 51, 21}}},
        // Mirrored, the shadow of column 1 falls on column 0 of the next
        // row: rows, not columns, are the outer loop, so the lit pixel wins.
        DrawCase{"MirroredShadowUnderNextRow", kMirrored, {{1, 0, 0x40}, {1, 1, 0x80}}, {1}, 10, 50, 24,
                 {{18, 51, 0}, {17, 50, 23}, {19, 52, 0}, {18, 51, 23}}},
        DrawCase{"BoldRowsThreeAndFour", kBold, {{1, 3, 0x20}, {1, 4, 0x20}}, {1}, 10, 50, 24,
                 {{20, 54, 19}, {20, 53, 19}, {20, 55, 18}, {20, 54, 18}}},
        DrawCase{"BoldRowThreeOnly", kBold, {{1, 3, 0x20}}, {1}, 10, 50, 24, {{20, 54, 19}, {20, 53, 19}}},
        DrawCase{"BoldCenteredRowsThreeAndFour", kBoldCentered, {{1, 3, 0x20}, {1, 4, 0x20}}, {1}, 0, 50,
                 24, {{156, 54, 19}, {156, 53, 19}, {156, 55, 18}, {156, 54, 18}}},
        // Character 41 lands one row below character 1. Drawn whole after
        // character 1, its row 0 replaces character 1's row 1.
        DrawCase{"LaterCharacterOverEarlierRow",
                 kShadowed,
                 {{1, 1, 0x80}, {2, 0, 0x80}},
                 [] {
                   std::vector<uint8_t> codes = Leading(1, 41);
                   codes[40] = 2;
                   return codes;
                 }(),
                 0,
                 50,
                 24,
                 {{9, 52, 0}, {8, 51, 23}, {9, 52, 0}, {8, 51, 24}}}),
    [](const auto& info) { return ParamName(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Colours, Draws,
    ::testing::Values(
        DrawCase{"GradientWrapsBelowZero", kShadowed, {{1, 15, 0x01}}, {1}, 10, 50, 10,
                 {{26, 66, 0}, {25, 65, 244}}},
        DrawCase{"GradientReachesShadowIndex", kShadowed, {{1, 15, 0x01}}, {1}, 10, 50, 22,
                 {{26, 66, 0}, {25, 65, 0}}},
        DrawCase{"FlatIgnoresRowAndColumn", kFlat, {{1, 15, 0x01}, {1, 0, 0x80}}, {1}, 10, 50, 90,
                 {{18, 50, 90}, {25, 65, 90}}}),
    [](const auto& info) { return ParamName(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Placement, Draws,
    ::testing::Values(
        // Row 15 moves 15 columns left of its upright place.
        DrawCase{"ItalicBottomRow", kItalic, {{1, 15, 0x01}}, {1}, 10, 50, 24, {{11, 66, 0}, {10, 65, 2}}},
        // Glyph column 7 of the first mirrored cell is column x + 1.
        DrawCase{"MirroredLastColumn", kMirrored, {{1, 0, 0x01}}, {1}, 10, 50, 24, {{12, 51, 0}, {11, 50, 17}}},
        // X = 150 - 4 * 39 = -6: the first cell begins at column 2.
        DrawCase{"CenteredThirtyNine", kCentered, {{1, 0, 0x80}}, Leading(1, 39), 0, 50, 24,
                 {{3, 51, 0}, {2, 50, 24}}},
        DrawCase{"BoldCenteredThirtyNine", kBoldCentered, {{1, 0, 0x80}}, Leading(1, 39), 0, 50, 24,
                 {{2, 51, 24}, {2, 50, 24}}},
        // X = -10: the first cell begins at column -2, so its two leftmost
        // glyph columns land in columns 318 and 319 of the row above.
        DrawCase{"CenteredForty", kCentered, {{1, 0, 0xC1}}, Leading(1, 40), 0, 50, 24,
                 {{319, 50, 0}, {318, 49, 24}, {0, 51, 0}, {319, 49, 23}, {6, 51, 0}, {5, 50, 17}}},
        DrawCase{"BoldCenteredForty", kBoldCentered, {{1, 0, 0xC1}}, Leading(1, 40), 0, 50, 24,
                 {{318, 50, 24}, {318, 49, 24}, {319, 50, 23}, {319, 49, 23}, {5, 51, 17}, {5, 50, 17}}},
        // Offsets are 16-bit: row 205 starts at 65600, which is offset 64.
        DrawCase{"OffsetWrapsModulo65536", kFlat, {{1, 0, 0x80}}, {1}, 0, 205, 7, {{72, 0, 7}}},
        // Row -1 lies at 65216 and up, past the frame, so the lit pixel is
        // dropped while its shadow, 321 further on, wraps to row 0.
        DrawCase{"ShadowWrapsIntoRowZero", kShadowed, {{1, 0, 0x80}}, {1}, 0, -1, 24,
                 {{9, 0, 0}, {8, -1, 24}}},
        // The first offset past the frame, and the last one before it.
        DrawCase{"ShadowOnOffset64000IsDropped", kShadowed, {{1, 15, 0x01}}, {1}, 304, 183, 24,
                 {{320, 199, 0}, {319, 198, 2}}},
        DrawCase{"PixelAtOffsetMinusOneIsDropped", kMirrored, {{1, 0, 0x01}}, {1}, -2, 0, 24,
                 {{0, 1, 0}, {-1, 0, 17}}}),
    [](const auto& info) { return ParamName(info.param.name); });

// The writes of DrawShadowed for a text whose only lit glyph is code 1, every
// pixel lit, as the character at position index (from 1) at reference x, y.
std::vector<Pixel> ShadowedSolidGlyph(int index, int x, int y, uint8_t base) {
  std::vector<Pixel> writes;
  for (int r = 0; r < 16; ++r)
    for (int k = 0; k < 8; ++k) {
      int column = x + 8 * index + k;
      writes.push_back({column + 1, y + r + 1, 0});
      writes.push_back({column, y + r, static_cast<uint8_t>(base - r - k)});
    }
  return writes;
}

TEST(Wrap, CellPastColumn319LandsOnTheNextRow) {
  std::vector<GlyphRow> solid;
  for (uint8_t r = 0; r < 16; ++r) solid.push_back({1, r, 0xFF});
  FontScope font(solid);
  std::vector<uint8_t> frame = SentinelFrame();
  DrawShadowed(frame.data(), 300, 50, MakeText({0, 0, 1}), 24);
  EXPECT_EQ(Differences(frame, FrameAfter(ShadowedSolidGlyph(3, 300, 50, 24))), "");
  // Columns 324 to 331 are columns 4 to 11 of rows 51 to 66.
  for (int r = 0; r < 16; ++r)
    for (int k = 0; k < 8; ++k)
      ASSERT_EQ(frame[(51 + r) * kFrameWidth + 4 + k], static_cast<uint8_t>(24 - r - k)) << r << "," << k;
}

TEST(LongText, TwoHundredFiftyFiveCharactersAreDrawnWhole) {
  // Every code lights only the walk's last pixel, row 15 column 7; the text
  // runs through codes 0 to 254, so code 0 is a glyph like any other.
  std::vector<GlyphRow> rows;
  std::vector<uint8_t> codes;
  for (int c = 0; c < 255; ++c) {
    rows.push_back({static_cast<uint8_t>(c), 15, 0x01});
    codes.push_back(static_cast<uint8_t>(c));
  }
  FontScope font(rows);
  std::vector<uint8_t> frame = SentinelFrame();
  DrawShadowed(frame.data(), -8, 0, MakeText(codes), 24);
  std::vector<Pixel> writes;
  for (int i = 1; i <= 255; ++i) {
    writes.push_back({8 * i, 16, 0});
    writes.push_back({8 * i - 1, 15, 2});
  }
  EXPECT_EQ(Differences(frame, FrameAfter(writes)), "");
  EXPECT_EQ(frame[15 * kFrameWidth + 8 * 255 - 1], 2) << "character 255";
}

TEST(ShortTable, CodesPastItsEndDrawAsUnlit) {
  // 40 bytes, every one lit: codes 0 and 1 whole, code 2 down to row 7. The
  // block holds nothing more, so ASan sees any read past it.
  FontScope font({}, 40, 0xFF);
  std::vector<uint8_t> frame = SentinelFrame();
  DrawFlat(frame.data(), 0, 50, MakeText({2, 3, 255}), 90);
  std::vector<Pixel> writes;
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) writes.push_back({8 + k, 50 + r, 90});
  EXPECT_EQ(Differences(frame, FrameAfter(writes)), "");
}

void PrintTo(const Renderer& r, std::ostream* os) { *os << r.name; }

class EveryRenderer : public ::testing::TestWithParam<Renderer> {};

TEST_P(EveryRenderer, EmptyTextWritesNothingAndReadsNoFont) {
  // A null table that claims 4096 bytes: any read of it faults.
  Font saved = CurrentFont;
  CurrentFont = Font{nullptr, 4096};
  std::vector<uint8_t> frame = SentinelFrame();
  GetParam().draw(frame.data(), 10, 50, MakeText({}), 24);
  CurrentFont = saved;
  EXPECT_EQ(Differences(frame, SentinelFrame()), "");
}

TEST_P(EveryRenderer, DrawsNothingBeforeAnyFontIsLoaded) {
  Font saved = CurrentFont;
  CurrentFont = Font{nullptr, 0};
  std::vector<uint8_t> frame = SentinelFrame();
  GetParam().draw(frame.data(), 10, 50, MakeText({'A', 0, 255}), 24);
  CurrentFont = saved;
  EXPECT_EQ(Differences(frame, SentinelFrame()), "");
}

TEST_P(EveryRenderer, OffsetsPastTheFrameChangeNothingBeyondIt) {
  // Rows 195 and down run through offsets 64000 to 65535 and then wrap to
  // the top. One frame is exactly 64000 bytes, for ASan; the other has a
  // guard area behind it, checked in every build.
  FontScope font({}, 4096, 0xFF);
  const Text text = MakeText(Leading('A', 40));
  std::vector<uint8_t> guarded(65536, kSentinel);
  GetParam().draw(guarded.data(), 0, 195, text, 24);
  for (size_t i = kFrameBytes; i < guarded.size(); ++i) ASSERT_EQ(guarded[i], kSentinel) << "offset " << i;
  guarded.resize(kFrameBytes);
  std::vector<uint8_t> exact = SentinelFrame();
  GetParam().draw(exact.data(), 0, 195, text, 24);
  EXPECT_EQ(Differences(exact, guarded), "");
  EXPECT_NE(Differences(exact, SentinelFrame()), "") << "the rows before 200 are drawn";
}

TEST_P(EveryRenderer, LineAtTheTopEdgeIsTheLineBelowMovedUp) {
  // At y = 0 the line's first cell begins within a few columns of offset 0,
  // yet every write still lands inside the frame; one row lower it must be
  // the same picture, 320 bytes further on.
  std::vector<uint8_t> table(4096);
  std::mt19937 generator(7);
  for (uint8_t& row : table) row = static_cast<uint8_t>(generator() & generator());
  Font saved = CurrentFont;
  CurrentFont = Font{table.data(), 4096};
  std::vector<uint8_t> codes;
  for (int i = 0; i < 37; ++i) codes.push_back(static_cast<uint8_t>(generator()));
  const bool quadruple = GetParam().draw == kQuad.draw || GetParam().draw == kDottedQuad.draw;
  const int16_t x = quadruple ? -2 : 0;
  std::vector<uint8_t> top = SentinelFrame();
  GetParam().draw(top.data(), x, 0, MakeText(codes), 200);
  std::vector<uint8_t> below = SentinelFrame();
  GetParam().draw(below.data(), x, 1, MakeText(codes), 200);
  CurrentFont = saved;
  std::vector<uint8_t> moved(below.begin() + kFrameWidth, below.end());
  moved.resize(kFrameBytes, kSentinel);
  EXPECT_EQ(Differences(top, moved), "");
  EXPECT_TRUE(std::all_of(below.begin(), below.begin() + kFrameWidth, [](uint8_t b) { return b == kSentinel; }));
  EXPECT_NE(Differences(top, SentinelFrame()), "");
}

TEST_P(EveryRenderer, SameCallTwiceChangesNothingMore) {
  FontScope font({{'A', 0, 0xA5}, {'A', 7, 0x3C}, {'A', 15, 0xFF}, {'B', 3, 0x81}});
  std::vector<uint8_t> frame = SentinelFrame();
  GetParam().draw(frame.data(), 20, 40, MakeText({'A', 'B', 'A'}), 40);
  std::vector<uint8_t> once = frame;
  GetParam().draw(frame.data(), 20, 40, MakeText({'A', 'B', 'A'}), 40);
  EXPECT_EQ(Differences(frame, once), "");
}

INSTANTIATE_TEST_SUITE_P(AllRenderers, EveryRenderer, ::testing::ValuesIn(kAllRenderers),
                         [](const auto& info) { return ParamName(info.param.name); });

}  // namespace
