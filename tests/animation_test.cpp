// SPDX-License-Identifier: Zlib
// The library's frames against its still pictures: each motion's frame is
// the still text changed in the one way the motion says, in every style,
// and every frame stays inside the box tfx_measure_frames gives.

#include <math.h>
#include <string.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "library_helpers.h"
#include "textfx/textfx.h"

namespace {

// A picture with room around the text, 255 where nothing is written (no
// style writes 255 with the colours used here).
struct Canvas {
  int width = 400, height = 120;
  int penX = 40, penY = 40;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(400) * 120, 255);
  uint8_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
};

Canvas Still(const tfx_font* font, tfx_style style, const std::string& text, uint8_t colour) {
  Canvas canvas;
  tfx_draw(canvas.pixels.data(), canvas.width, canvas.height, canvas.width, canvas.penX, canvas.penY, font, style,
           text.data(), text.size(), colour);
  return canvas;
}

Canvas Frame(const tfx_font* font, tfx_style style, const std::string& text, uint8_t colour,
             const tfx_animation& animation, uint32_t n) {
  Canvas canvas;
  tfx_draw_frame(canvas.pixels.data(), canvas.width, canvas.height, canvas.width, canvas.penX, canvas.penY, font,
                 style, text.data(), text.size(), colour, &animation, n);
  return canvas;
}

class Animation : public ::testing::TestWithParam<tfx_style> {
 protected:
  FontPtr font{tfx_font_builtin("vga")};
  const std::string text = "Wavy {g}|";
  const uint8_t colour = 120;
};

// Each index of the range moves n places on (mod the range) in frame n;
// the shadows and everything outside the range stay.
TEST_P(Animation, CycleRotatesTheRangeOnly) {
  const tfx_style style = GetParam();
  tfx_animation cycle = {};
  cycle.motion = TFX_CYCLE;
  cycle.first = 105;
  cycle.last = 114;
  cycle.step = 3;
  const Canvas still = Still(font.get(), style, text, colour);
  for (uint32_t n : {0u, 1u, 4u, 10u, 1234567u}) {
    const Canvas frame = Frame(font.get(), style, text, colour, cycle, n);
    for (size_t i = 0; i < still.pixels.size(); ++i) {
      const int was = still.pixels[i];
      const int moved = was >= 105 && was <= 114 ? 105 + (was - 105 + 3 * int(n % 10)) % 10 : was;
      ASSERT_EQ(frame.pixels[i], moved) << "frame " << n << " pixel " << i;
    }
  }
}

// The default range is the gradient's own, so a cycle as long as it is
// comes back to the start, and no frame between equals it.
TEST_P(Animation, DefaultCycleIsTheRampOnce) {
  const tfx_style style = GetParam();
  tfx_animation cycle = {};
  cycle.motion = TFX_CYCLE;
  const uint32_t ramp = 8 + 16 - 1;
  const Canvas still = Still(font.get(), style, text, colour);
  EXPECT_TRUE(Frame(font.get(), style, text, colour, cycle, ramp).pixels == still.pixels);
  if (style != TFX_FLAT) {
    EXPECT_TRUE(Frame(font.get(), style, text, colour, cycle, 1).pixels != still.pixels);
  }
  // The flat colour walks through the ramp: in frame 1 it is its lowest.
  if (style == TFX_FLAT) {
    const Canvas frame = Frame(font.get(), style, text, colour, cycle, 1);
    for (size_t i = 0; i < still.pixels.size(); ++i) {
      ASSERT_EQ(frame.pixels[i], still.pixels[i] == colour ? colour - ramp + 1 : still.pixels[i]);
    }
  }
}

// Frame n is the still picture of the first n characters, with the cursor
// in the next one's place, then blinking after the whole text.
TEST_P(Animation, TypewriterIsThePrefixAndTheCursor) {
  const tfx_style style = GetParam();
  tfx_animation typing = {};
  typing.motion = TFX_TYPEWRITER;
  typing.frames_per_character = 2;
  typing.cursor = "_";
  typing.cursor_length = 1;
  typing.blink = 3;
  const std::string lines = "ab\ncd";
  struct Case {
    uint32_t frame;
    std::string shows;
  };
  const Case cases[] = {
      {0, "_"},          {1, "_"},          {2, "a_"},         {4, "ab\n_"},      {5, "ab\n_"},
      {6, "ab\nc_"},     {8, "ab\ncd_"},    {10, "ab\ncd_"},   {11, "ab\ncd"},    {13, "ab\ncd"},
      {14, "ab\ncd_"},   {17, "ab\ncd"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Frame(font.get(), style, lines, colour, typing, c.frame).pixels ==
                Still(font.get(), style, c.shows, colour).pixels)
        << "frame " << c.frame;
  }
}

// Two pieces of one text, as a layout draws its lines: the second is typed
// after the first, and there is one cursor.
TEST_P(Animation, TypewriterRunsThroughPieces) {
  const tfx_style style = GetParam();
  tfx_animation first = {};
  first.motion = TFX_TYPEWRITER;
  first.cursor = "#";
  first.cursor_length = 1;
  first.more_follows = 1;
  tfx_animation second = first;
  second.characters_before = 3;
  second.more_follows = 0;
  struct Case {
    uint32_t frame;
    std::string top, bottom;
  };
  const Case cases[] = {{2, "ab#", ""}, {3, "abc", "#"}, {4, "abc", "d#"}, {9, "abc", "de#"}};
  for (const Case& c : cases) {
    Canvas top = Frame(font.get(), style, "abc", colour, first, c.frame);
    Canvas bottom = Frame(font.get(), style, "de", colour, second, c.frame);
    EXPECT_TRUE(top.pixels == Still(font.get(), style, c.top, colour).pixels) << "frame " << c.frame;
    EXPECT_TRUE(bottom.pixels == Still(font.get(), style, c.bottom, colour).pixels) << "frame " << c.frame;
  }
  EXPECT_EQ(tfx_draw_frame(Canvas().pixels.data(), 400, 120, 400, 0, 0, font.get(), style, "de\nf", 4, colour,
                           &second, 0),
            3u);
}

// Every column of a wave's frame is the still picture's column moved down
// by one amount, the sine's within a pixel (the library's is a table of
// 1024 steps); glyph by glyph, a glyph's columns share theirs (where no
// write crosses into the next cell: not in the slant).
TEST_P(Animation, WaveMovesWholeColumns) {
  const tfx_style style = GetParam();
  for (int perGlyph : {0, 1}) {
    if (perGlyph && style == TFX_ITALIC) continue;
    tfx_animation wave = {};
    wave.motion = TFX_WAVE;
    wave.amplitude = 6;
    wave.wavelength = 37;
    wave.period = 9;
    wave.per_glyph = perGlyph;
    const Canvas still = Still(font.get(), style, text, colour);
    for (uint32_t n : {0u, 4u, 9u * 1000 + 4}) {
      Canvas frame = Frame(font.get(), style, text, colour, wave, n);
      const int advance = style == TFX_QUAD || style == TFX_DOTTED_QUAD ? 16 : 8;
      for (int x = 0; x < still.width; ++x) {
        std::vector<uint8_t> column(still.height), moved(still.height);
        for (int y = 0; y < still.height; ++y) column[y] = still.pixels[size_t(y) * still.width + x];
        for (int y = 0; y < still.height; ++y) moved[y] = frame.pixels[size_t(y) * still.width + x];
        // The glyph whose writes land in this column starts at or left of
        // it (the italic slant and the shadows keep within a cell here).
        int at = x;
        if (perGlyph) at = still.penX + (x - still.penX) / advance * advance;
        const double exact = 6 * sin(2 * M_PI * (double(at) / 37 - double(n % 9) / 9));
        bool found = false;
        for (int shift = -7; shift <= 7 && !found; ++shift) {
          std::vector<uint8_t> shifted(still.height, 255);
          for (int y = 0; y < still.height; ++y) {
            if (y + shift >= 0 && y + shift < still.height) shifted[y + shift] = column[y];
          }
          if (shifted != moved) continue;
          found = true;
          bool empty = std::all_of(column.begin(), column.end(), [](uint8_t v) { return v == 255; });
          if (!empty && !perGlyph) {
            EXPECT_NEAR(shift, exact, 1.1) << "column " << x << " frame " << n;
          }
        }
        ASSERT_TRUE(found) << "column " << x << " frame " << n << (perGlyph ? " glyphs" : "");
      }
    }
  }
}

// Whatever the frame, every pixel written lies in tfx_measure_frames' box.
TEST_P(Animation, FramesStayInTheirBox) {
  const tfx_style style = GetParam();
  tfx_animation motions[3] = {};
  motions[0].motion = TFX_CYCLE;
  motions[1].motion = TFX_TYPEWRITER;
  motions[1].cursor = "_";
  motions[1].cursor_length = 1;
  motions[2].motion = TFX_WAVE;
  const std::string lines = "ab \n  ";
  for (const tfx_animation& a : motions) {
    const tfx_box box = tfx_measure_frames(font.get(), style, lines.data(), lines.size(), &a);
    bool touched[4] = {};  // left, top, right, bottom edge reached by some frame
    for (uint32_t n = 0; n < 40; ++n) {
      Canvas frame = Frame(font.get(), style, lines, colour, a, n);
      for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
          if (frame.At(x, y) == 255) continue;
          const int bx = x - frame.penX, by = y - frame.penY;
          ASSERT_TRUE(bx >= box.x && bx < box.x + box.width && by >= box.y && by < box.y + box.height)
              << "motion " << a.motion << " frame " << n << " at " << bx << "," << by;
          touched[0] |= bx == box.x;
          touched[1] |= by == box.y;
          touched[2] |= bx == box.x + box.width - 1;
          touched[3] |= by == box.y + box.height - 1;
        }
      }
    }
    // Tight but for the wave, whose box is the still one's and its
    // amplitude: some frame reaches each edge.
    if (a.motion != TFX_WAVE) {
      EXPECT_TRUE(touched[0] && touched[1] && touched[2] && touched[3]) << "motion " << a.motion;
    }
  }
}

// The rainbow's frame is the still picture with every write but the
// shadows' in the index of its place on the diagonal, moved on by the frame.
TEST_P(Animation, RainbowIsTheDiagonalsIndex) {
  const tfx_style style = GetParam();
  tfx_animation rainbow = {};
  rainbow.motion = TFX_RAINBOW;
  rainbow.first = 40;
  rainbow.last = 69;
  rainbow.step = 7;
  const Canvas still = Still(font.get(), style, text, colour);
  for (uint32_t n : {0u, 3u, 31u}) {
    const Canvas frame = Frame(font.get(), style, text, colour, rainbow, n);
    for (int y = 0; y < still.height; ++y) {
      for (int x = 0; x < still.width; ++x) {
        const int was = still.pixels[size_t(y) * still.width + x];
        const int want = was == 255 || was == 0 ? was : 40 + ((x + y - 7 * int(n)) % 30 + 30) % 30;
        ASSERT_EQ(frame.pixels[size_t(y) * still.width + x], want) << "frame " << n << " at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(tfx_animation_period(font.get(), style, colour, &rainbow), 30u);
}

// In RGBA with the palette's own colours, every motion's frame is the
// indexed frame through the palette (the rainbow's range holding its hues).
TEST_P(Animation, RgbaFramesAreTheIndexedFramesColoured) {
  const tfx_style style = GetParam();
  uint8_t palette[768];
  ASSERT_TRUE(tfx_palette_builtin("vga", palette));
  // (Not the rainbow's default range, whose 255 is the canvas's nothing.)
  tfx_rainbow_palette(palette, 100, 147);
  tfx_paint paint = {};
  paint.palette = palette;
  paint.colour = colour;
  tfx_animation motions[4] = {};
  for (int m = 0; m < 4; ++m) motions[m].motion = static_cast<tfx_motion>(m);
  motions[1].cursor = "_";
  motions[1].cursor_length = 1;
  motions[3].first = 100;
  motions[3].last = 147;
  for (const tfx_animation& a : motions) {
    for (uint32_t n : {0u, 2u, 5u}) {
      const Canvas indexed = Frame(font.get(), style, text, colour, a, n);
      Canvas canvas;
      std::vector<uint8_t> rgba(size_t(canvas.width) * canvas.height * 4, 0);
      size_t characters = 0;
      ASSERT_EQ(tfx_draw_frame_rgba(rgba.data(), canvas.width, canvas.height, 4 * canvas.width, canvas.penX,
                                    canvas.penY, font.get(), style, text.data(), text.size(), &paint, &a, n,
                                    &characters),
                1);
      EXPECT_EQ(characters, tfx_count_characters(font.get(), text.data(), text.size()));
      for (size_t i = 0; i < indexed.pixels.size(); ++i) {
        const uint8_t* pixel = &rgba[4 * i];
        if (indexed.pixels[i] == 255) {
          ASSERT_EQ(pixel[3], 0) << "motion " << a.motion << " frame " << n << " pixel " << i;
          continue;
        }
        const uint8_t* entry = palette + 3 * indexed.pixels[i];
        ASSERT_TRUE(pixel[0] == entry[0] && pixel[1] == entry[1] && pixel[2] == entry[2] && pixel[3] == 255)
            << "motion " << a.motion << " frame " << n << " pixel " << i << " index " << int(indexed.pixels[i])
            << " rgba " << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]) << " want "
            << int(entry[0]) << "," << int(entry[1]) << "," << int(entry[2]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, Animation, ::testing::ValuesIn(kStyles));

}  // namespace
