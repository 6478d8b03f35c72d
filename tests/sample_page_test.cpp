// SPDX-License-Identifier: Zlib
// The sample page over a known backdrop: what it leaves alone, where its
// lines land with a font that lights every pixel, and that it depends on
// nothing but the font.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display.h"
#include "font.h"
#include "sample_page.h"

namespace {

// FrameBuffer over a patterned backdrop, and CurrentFont over a table this
// fixture owns.
class SamplePage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < backdrop_.size(); ++i) backdrop_[i] = static_cast<uint8_t>(i * 37 + i / 320 * 11);
    frame_ = backdrop_;
    FrameBuffer = frame_.data();
  }
  void TearDown() override {
    FrameBuffer = nullptr;
    CurrentFont = Font{nullptr, 0};
  }

  void UseFont(const std::vector<uint8_t>& table) {
    font_ = table;
    CurrentFont = Font{font_.data(), static_cast<uint16_t>(font_.size())};
  }
  // About a third of the pixels of every glyph lit, the same every run.
  void UseMixedFont() {
    std::mt19937 generator(1991);
    std::vector<uint8_t> table(4096);
    for (uint8_t& row : table) row = static_cast<uint8_t>(generator() & generator());
    UseFont(table);
  }
  uint8_t At(int column, int row) const { return frame_[row * kFrameWidth + column]; }
  uint8_t BackdropAt(int column, int row) const { return backdrop_[row * kFrameWidth + column]; }

  std::vector<uint8_t> backdrop_ = std::vector<uint8_t>(kFrameBytes);
  std::vector<uint8_t> frame_;
  std::vector<uint8_t> font_;
};

TEST_F(SamplePage, UnlitFontChangesNothing) {
  UseFont(std::vector<uint8_t>(4096, 0x00));
  DrawSamplePage();
  EXPECT_TRUE(frame_ == backdrop_);
}

TEST_F(SamplePage, SolidFontLeavesRowsZeroAnd172To199Alone) {
  UseFont(std::vector<uint8_t>(4096, 0xFF));
  DrawSamplePage();
  for (int column = 0; column < kFrameWidth; ++column) {
    ASSERT_EQ(At(column, 0), BackdropAt(column, 0)) << column;
    for (int row = 172; row < kFrameHeight; ++row)
      ASSERT_EQ(At(column, row), BackdropAt(column, row)) << column << "," << row;
  }
}

TEST_F(SamplePage, SolidFontRowOneRepeatsTheQuadGradient) {
  UseFont(std::vector<uint8_t>(4096, 0xFF));
  DrawSamplePage();
  const uint8_t run[16] = {22, 22, 21, 21, 20, 20, 19, 19, 18, 18, 17, 17, 16, 16, 15, 15};
  for (int column = 17; column <= 256; ++column)
    ASSERT_EQ(At(column, 1), run[(column - 17) % 16]) << column;
  EXPECT_EQ(At(16, 1), BackdropAt(16, 1));
  EXPECT_EQ(At(257, 1), BackdropAt(257, 1));
}

TEST_F(SamplePage, SolidFontFlatLineIsOneColourUnderTheMirroredLine) {
  UseFont(std::vector<uint8_t>(4096, 0xFF));
  DrawSamplePage();
  for (int row = 140; row <= 155; ++row)
    for (int column = 18; column <= 297; ++column) {
      if (row == 155 && column <= 136) continue;
      ASSERT_EQ(At(column, row), 90) << column << "," << row;
    }
  // Row 155 is glyph row 0 of the mirrored line: columns 17 to 136 hold
  // 104 - k, glyph column 0 at the right of each cell.
  for (int column = 17; column <= 136; ++column)
    ASSERT_EQ(At(column, 155), 104 - (8 - column % 8) % 8) << column;
  // Rows 142 to 154 belong to the flat line alone.
  for (int row = 142; row <= 154; ++row) {
    EXPECT_EQ(At(17, row), BackdropAt(17, row)) << row;
    EXPECT_EQ(At(298, row), BackdropAt(298, row)) << row;
  }
}

// With every pixel lit, a pixel that only one line reaches, or that the later
// of two lines decides, names that line's place and colour.
struct Landmark {
  int column;
  int row;
  uint8_t value;
  const char* what;
};

TEST_F(SamplePage, SolidFontPutsEachLineInItsPlace) {
  UseFont(std::vector<uint8_t>(4096, 0xFF));
  DrawSamplePage();
  const Landmark landmarks[] = {
      {17, 1, 22, "line 1, first block"},
      {17, 25, 23, "line 2, first dot"},
      {18, 25, 10, "line 1 between the dots of line 2"},
      {18, 50, 24, "line 3, first pixel"},
      {18, 65, 25, "line 4, first pixel"},
      {54, 80, 26, "line 5, centred at 46"},
      {262, 90, 0, "line 5, shadow right of its last cell"},
      {10, 95, 27, "line 6, centred at 2"},
      {319, 105, 16, "line 6, glyph row 11 slanted onto the row above"},
      {315, 109, 12, "line 6, glyph row 15 slanted onto the row above"},
      {316, 110, 0, "line 6, shadow of that pixel"},
      {18, 110, 28, "line 7 over the last row of line 6"},
      {58, 125, 29, "line 8, centred at 50"},
      {18, 140, 90, "line 9, first pixel"},
      {24, 155, 104, "line 10, glyph column 0 of its first cell"},
      {17, 155, 97, "line 10, glyph column 7 of its first cell"},
      {137, 171, 0, "line 10, last shadow"},
  };
  for (const Landmark& l : landmarks) EXPECT_EQ(At(l.column, l.row), l.value) << l.what;
}

TEST_F(SamplePage, FlatLineWritesOnlyIndex90WhateverTheFont) {
  UseMixedFont();
  DrawSamplePage();
  int written = 0;
  for (int row = 142; row <= 154; ++row)
    for (int column = 0; column < kFrameWidth; ++column) {
      if (At(column, row) == BackdropAt(column, row)) continue;
      ASSERT_EQ(At(column, row), 90) << column << "," << row;
      ++written;
    }
  EXPECT_GT(written, 0);
}

TEST_F(SamplePage, DrawingItTwiceChangesNothingMore) {
  UseMixedFont();
  DrawSamplePage();
  const std::vector<uint8_t> once = frame_;
  EXPECT_FALSE(once == backdrop_);
  DrawSamplePage();
  EXPECT_TRUE(frame_ == once);
}

}  // namespace
