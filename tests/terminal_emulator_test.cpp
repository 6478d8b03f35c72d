// SPDX-License-Identifier: Zlib
// The terminal backend in real terminal emulators under Xvfb, started with
// no settings: xterm as a VT340 (sixel) and kitty (its graphics protocol,
// drawn with software GL). The first screen must be on the emulator's
// screen as a picture, not as half blocks, and look like its screenshot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "x_display.h"

namespace {

bool Lit(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 16 || (rgb >> 8 & 0xFF) > 16 || (rgb & 0xFF) > 16; }

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

bool UniformRow(const RgbImage& shot, const Box& b, int y) {
  for (int x = b.x; x < b.x + b.width; ++x)
    if (shot.At(x, y) != shot.At(b.x, y)) return false;
  return true;
}

bool UniformColumn(const RgbImage& shot, const Box& b, int x) {
  for (int y = b.y; y < b.y + b.height; ++y)
    if (shot.At(x, y) != shot.At(x, b.y)) return false;
  return true;
}

// The smallest box within b holding every pixel that is not black.
Box LitBox(const RgbImage& shot, const Box& b) {
  int left = b.x + b.width, top = b.y + b.height, right = -1, bottom = -1;
  for (int y = b.y; y < b.y + b.height; ++y)
    for (int x = b.x; x < b.x + b.width; ++x)
      if (Lit(shot.At(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return Box{};
  return Box{left, top, right - left + 1, bottom - top + 1};
}

// The picture, on the black the screen was cleared to: what is lit, less
// the window's border lines (rows and columns of one colour) around it.
Box PictureBox(const RgbImage& shot) {
  Box b = LitBox(shot, Box{0, 0, shot.width, shot.height});
  for (Box last; b.width > 2 && b.height > 2 && (b.x != last.x || b.width != last.width || b.y != last.y ||
                                                 b.height != last.height);) {
    last = b;
    if (UniformRow(shot, b, b.y)) ++b.y, --b.height;
    if (UniformRow(shot, b, b.y + b.height - 1)) --b.height;
    if (UniformColumn(shot, b, b.x)) ++b.x, --b.width;
    if (UniformColumn(shot, b, b.x + b.width - 1)) --b.width;
    b = LitBox(shot, b);
  }
  return b;
}

struct Comparison {
  Box box;
  double near = 0;         // share of the box's pixels near the screenshot's colour there
  int columnChanges = 0;   // colour changes down the box's middle column
};

// The screenshot of the screen, scaled over the box, against the shot.
Comparison Compare(const RgbImage& shot, const IndexedPng& screen) {
  Comparison c;
  c.box = PictureBox(shot);
  if (c.box.width < 16 || c.box.height < 16) return c;
  size_t near = 0;
  for (int y = 0; y < c.box.height; ++y)
    for (int x = 0; x < c.box.width; ++x) {
      size_t source = static_cast<size_t>((2 * y + 1) * 200 / (2 * c.box.height)) * 320 +
                      static_cast<size_t>((2 * x + 1) * 320 / (2 * c.box.width));
      const uint8_t* rgb = &screen.palette[3 * screen.pixels[source]];
      uint32_t got = shot.At(c.box.x + x, c.box.y + y);
      bool close = true;
      for (int k = 0; k < 3; ++k) {
        int difference = static_cast<int>(got >> (16 - 8 * k) & 0xFF) - rgb[k];
        close &= difference <= 40 && difference >= -40;
      }
      near += close;
    }
  c.near = static_cast<double>(near) / (static_cast<double>(c.box.width) * c.box.height);
  const int middle = c.box.x + c.box.width / 2;
  for (int y = c.box.y + 1; y < c.box.y + c.box.height; ++y)
    c.columnChanges += shot.At(middle, y) != shot.At(middle, y - 1);
  return c;
}

struct Emulator {
  const char* name;
  std::vector<std::string> command;  // before the program's own command line
  Environment environment;
  int rows;       // of the window, in cells
  double aspect;  // of the picture, 0 where the emulator scales it over the cells
};

void PrintTo(const Emulator& e, std::ostream* os) { *os << e.name; }

class InARealTerminal : public ::testing::TestWithParam<Emulator> {};

TEST_P(InARealTerminal, ShowsThePictureWithNoSettings) {
  const Emulator& e = GetParam();
  for (const char* tool : {"Xvfb", "xwd", e.command[0].c_str()})
    if (FindTool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  XServer server;
  ASSERT_TRUE(server.Start("1600x1200x24")) << "Xvfb did not start";
  ScratchFolder folder;
  for (const char* name : {"tex.scr", "tex.pal", "font.vga", "broadway.fnt"})
    folder.Write(name, ReadFileBytes(std::string(TEXTFX_ASSETS) + "/" + name));
  std::unique_ptr<Child> emulator =
      StartTerminal(server, e.command, e.environment, folder,
                    {"env", "-u", "TMUX", "-u", "STY", "-u", "TEXTFX_TERMINAL_GRAPHICS", "TEXTFX_PLATFORM=terminal",
                     "TEXTFX_CAPTURE=" + folder.path(), TEXTFX_BINARY});

  std::string screen = folder.File("screen-1.png");
  for (int64_t deadline = NowMilliseconds() + 30000; NowMilliseconds() < deadline; SleepMilliseconds(50)) {
    Bytes png = ReadFileBytes(screen);
    if (png.size() > 12 && std::string(png.end() - 8, png.end() - 4) == "IEND") break;
  }
  ASSERT_FALSE(ReadFileBytes(screen).empty()) << "the first screen never came\n"
                                              << ReadFileText(folder.File("emulator.txt"));
  IndexedPng expected = ReadIndexedPng(screen);
  Comparison c;
  for (int64_t deadline = NowMilliseconds() + 15000; NowMilliseconds() < deadline; SleepMilliseconds(200)) {
    RgbImage shot = server.Shot("", folder.File("shot.xwd"));
    if (shot.width == 0) continue;
    c = Compare(shot, expected);
    if (c.near > 0.95 && (e.aspect > 0 || c.columnChanges > 2 * e.rows)) break;
  }
  EXPECT_GT(c.near, 0.95) << "of the " << c.box.width << "x" << c.box.height << " picture at " << c.box.x << ","
                          << c.box.y << " near the screenshot";
  EXPECT_GE(c.box.width, 320) << "smaller than the picture itself";
  // Not the half blocks: sixel keeps the PC's 4:3 where cells would give the
  // grid's shape; an image scaled over the cells shows more rows than the
  // two a cell of half blocks can.
  if (e.aspect > 0) {
    EXPECT_NEAR(static_cast<double>(c.box.width) / c.box.height, e.aspect, 0.02);
  } else {
    EXPECT_GT(c.columnChanges, 2 * e.rows) << "colour changes down the picture's middle";
  }
  if (HasFailure()) ADD_FAILURE() << "the emulator said:\n" << ReadFileText(folder.File("emulator.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Emulators, InARealTerminal,
    ::testing::Values(Emulator{"xterm as a VT340, sixel, at 80x24",
                               {"xterm", "-ti", "vt340", "-geometry", "80x24+0+0", "-e"},
                               {},
                               24,
                               4.0 / 3},
                      Emulator{"xterm at 120x40",
                               {"xterm", "-ti", "vt340", "-geometry", "120x40+0+0", "-e"},
                               {},
                               40,
                               4.0 / 3},
                      // Over xterm's 1000x1000 limit, had the picture filled the window.
                      Emulator{"xterm at 200x60",
                               {"xterm", "-ti", "vt340", "-geometry", "200x60+0+0", "-e"},
                               {},
                               60,
                               4.0 / 3},
                      Emulator{"kitty",
                               {"kitty", "--config", "NONE", "-o", "initial_window_width=80c", "-o",
                                "initial_window_height=24c", "-o", "remember_window_size=no"},
                               {{"LIBGL_ALWAYS_SOFTWARE", "1"}},
                               24,
                               0}));

}  // namespace
