// The terminal backend in real terminal emulators under Xvfb, started with
// no settings: xterm as a VT340 (sixel) and kitty (its graphics protocol,
// drawn with software GL). The first screen must be on the emulator's
// screen as a picture, not as half blocks, and look like its screenshot.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

// 0xRRGGBB per pixel, row-major.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t BigEndian32(const Bytes& bytes, size_t offset) {
  return uint32_t{bytes[offset]} << 24 | uint32_t{bytes[offset + 1]} << 16 | uint32_t{bytes[offset + 2]} << 8 |
         bytes[offset + 3];
}

int MaskShift(uint32_t mask) {
  int shift = 0;
  for (; mask && !(mask & 1); mask >>= 1) ++shift;
  return shift;
}

// xwd's dump of a 24-bit screen: 25 big-endian header words, the name, the
// colour map, then rows of 24- or 32-bit pixels.
bool DecodeXwd(const Bytes& file, RgbImage* image) {
  if (file.size() < 100) return false;
  uint32_t header[25];
  for (int i = 0; i < 25; ++i) header[i] = BigEndian32(file, 4 * i);
  const uint32_t width = header[4], height = header[5], byteOrder = header[7];
  const uint32_t bitsPerPixel = header[11], bytesPerLine = header[12];
  const uint32_t redMask = header[14], greenMask = header[15], blueMask = header[16];
  if (header[1] != 7 || header[2] != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return false;
  const uint32_t bytesPerPixel = bitsPerPixel / 8;
  size_t data = size_t{header[0]} + size_t{header[19]} * 12;
  if (file.size() < data + size_t{bytesPerLine} * height) return false;
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->pixels.assign(size_t{width} * height, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = &file[data + size_t{y} * bytesPerLine + bytesPerPixel * x];
      uint32_t value = 0;
      for (uint32_t k = 0; k < bytesPerPixel; ++k)
        value |= uint32_t{p[k]} << (byteOrder == 0 ? 8 * k : 8 * (bytesPerPixel - 1 - k));
      image->pixels[size_t{y} * width + x] = ((value & redMask) >> MaskShift(redMask)) << 16 |
                                             ((value & greenMask) >> MaskShift(greenMask)) << 8 |
                                             ((value & blueMask) >> MaskShift(blueMask));
    }
  return true;
}

// An X server of its own, on the display number it picks.
class XServer {
 public:
  bool Start() {
    int ends[2];
    if (pipe(ends) != 0) return false;
    Child::Options options;
    options.keepOpen = ends[1];
    server_.reset(new Child({FindTool("Xvfb"), "-displayfd", std::to_string(ends[1]), "-screen", "0",
                             "1600x1200x24", "-nolisten", "tcp"},
                            options));
    close(ends[1]);
    std::string number;
    for (int64_t deadline = NowMilliseconds() + 20000; number.find('\n') == std::string::npos;) {
      int left = static_cast<int>(deadline - NowMilliseconds());
      pollfd fd = {ends[0], POLLIN, 0};
      if (left <= 0 || poll(&fd, 1, left) <= 0) break;
      char buffer[16];
      ssize_t got = read(ends[0], buffer, sizeof buffer);
      if (got <= 0) break;
      number.append(buffer, static_cast<size_t>(got));
    }
    close(ends[0]);
    if (number.find('\n') == std::string::npos) return false;
    display_ = ":";
    display_.append(number, 0, number.find('\n'));
    return true;
  }
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<Child> server_;
  std::string display_;
};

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
Comparison Compare(const RgbImage& shot, const IndexedPicture& screen) {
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
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  ScratchFolder folder;
  for (const char* name : {"tex.scr", "tex.pal", "font.vga", "broadway.fnt"})
    folder.Write(name, ReadFileBytes(std::string(TEXTFX_ASSETS) + "/" + name));
  std::vector<std::string> argv = e.command;
  argv[0] = FindTool(argv[0].c_str());
  for (const char* word :
       {"env", "-u", "TMUX", "-u", "STY", "-u", "TEXTFX_TERMINAL_GRAPHICS", "TEXTFX_PLATFORM=terminal"})
    argv.push_back(word);
  argv.push_back("TEXTFX_CAPTURE=" + folder.path());
  argv.push_back(TEXTFX_BINARY);
  Child::Options options;
  options.folder = folder.path();
  options.newSession = true;
  options.output = folder.File("emulator.txt");
  options.environment = e.environment;
  options.environment.push_back({"DISPLAY", server.display()});
  Child emulator(argv, options);

  std::string screen = folder.File("screen-1.png");
  for (int64_t deadline = NowMilliseconds() + 30000; NowMilliseconds() < deadline; SleepMilliseconds(50)) {
    Bytes png = ReadFileBytes(screen);
    if (png.size() > 12 && std::string(png.end() - 8, png.end() - 4) == "IEND") break;
  }
  ASSERT_FALSE(ReadFileBytes(screen).empty()) << "the first screen never came\n"
                                              << ReadFileText(folder.File("emulator.txt"));
  IndexedPicture expected = ReadIndexedPng(screen);
  Comparison c;
  for (int64_t deadline = NowMilliseconds() + 15000; NowMilliseconds() < deadline; SleepMilliseconds(200)) {
    Child::Options quiet;
    quiet.environment = {{"DISPLAY", server.display()}};
    std::string path = folder.File("shot.xwd");
    RgbImage shot;
    ProcessResult r = RunProgram({FindTool("xwd"), "-silent", "-root", "-out", path}, quiet, 10000);
    if (r.status != 0 || !DecodeXwd(ReadFileBytes(path), &shot))
      continue;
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
