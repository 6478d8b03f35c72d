// SPDX-License-Identifier: Zlib
// The terminal encoders on the demo's own screens: time and bytes per frame
// for half blocks at the three grid sizes, beside a straightforward half-block
// encoder measured in the same run, and for kitty and sixel, beside the
// encoders they replaced (24-bit kitty pictures, all 256 sixel registers).
//
// The screens come from assets/ when its four files are there, else from a
// generated backdrop (smooth gradients) and fonts, drawn by the demo's own
// code.

#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display.h"
#include "font.h"
#include "sample_page.h"
#include "encoders/dac.h"
#include "posix/zlib_library.h"
#include "encoders/cells.h"
#include "encoders/kitty.h"
#include "encoders/sixel.h"

namespace {

struct Screen {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> colourTable;
};

bool HasDemoFiles(const std::string& folder) {
  for (const char* name : {"tex.scr", "tex.pal", "font.vga", "broadway.fnt"})
    if (access((folder + "/" + name).c_str(), R_OK) != 0) return false;
  return true;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) abort();
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// A backdrop of the kind a demo shows (a sky shading down to a horizon, a
// sun, rolling hills with a fine texture) and a font whose glyphs are built
// of strokes, lighting about a quarter of their pixels as a real font does:
// stand-ins for the assets with the character of the real ones.
std::string WriteStandIns() {
  char folder[] = "/tmp/textfx-bench-XXXXXX";
  if (!mkdtemp(folder)) abort();
  std::vector<uint8_t> picture(64000), palette(768), font(4114);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int sunX = x - 230, sunY = y - 50;
      int hill = 120 + static_cast<int>(12 * sin(x / 23.0) + 6 * sin(x / 7.0 + 1));
      uint8_t index;
      if (y < hill) {
        index = sunX * sunX + sunY * sunY < 500 ? static_cast<uint8_t>(128 + (sunX * sunX + sunY * sunY) / 20)
                                                : static_cast<uint8_t>(y * 64 / hill);
      } else {
        index = static_cast<uint8_t>(64 + (y - hill) / 3 + ((x * 7 + y * 13) % 5 == 0 ? 8 : 0));
      }
      picture[y * 320 + x] = index;
    }
  for (int i = 0; i < 64; ++i) {
    uint8_t sky[3] = {static_cast<uint8_t>(8 + i / 3), static_cast<uint8_t>(16 + i / 2), static_cast<uint8_t>(40 + i / 3)};
    uint8_t land[3] = {static_cast<uint8_t>(4 + i / 4), static_cast<uint8_t>(20 + i / 2), static_cast<uint8_t>(4 + i / 8)};
    uint8_t sun[3] = {63, static_cast<uint8_t>(60 - i / 2), static_cast<uint8_t>(20 - i / 4)};
    for (int k = 0; k < 3; ++k) {
      palette[3 * i + k] = sky[k];
      palette[3 * (64 + i) + k] = land[k];
      palette[3 * (128 + i) + k] = sun[k];
      palette[3 * (192 + i) + k] = static_cast<uint8_t>(i);
    }
  }
  for (int c = 0; c < 256; ++c) {
    uint8_t* glyph = font.data() + 18 + 16 * c;
    for (int row = 3; row < 13; ++row) {
      uint8_t bits = 0;
      if (c & 1) bits |= 0x40;  // left stem
      if (c & 2) bits |= 0x04;  // right stem
      if ((c & 4 && row == 3) || (c & 8 && row == 7) || (c & 16 && row == 12)) bits |= 0x7C;  // bars
      if (c & 32) bits |= static_cast<uint8_t>(0x40 >> ((row - 3) / 2));  // diagonal
      glyph[row] = bits;
    }
  }
  std::string base = folder;
  WriteFile(base + "/tex.scr", picture);
  WriteFile(base + "/tex.pal", palette);
  WriteFile(base + "/font.vga", font);
  WriteFile(base + "/broadway.fnt", std::vector<uint8_t>(font.begin() + 18, font.end()));
  return base;
}

// Screen 1, the backdrop; screen 2, the page in the first font; screen 3,
// the page in the second.
std::vector<Screen> ComposeScreens() {
  std::string folder = HasDemoFiles(TEXTFX_ASSETS) ? TEXTFX_ASSETS : WriteStandIns();
  fprintf(stderr, "screens from %s\n", folder.c_str());
  if (chdir(folder.c_str()) != 0) abort();
  // The demo's own loaders and renderers, through the headless platform.
  setenv("TEXTFX_PLATFORM", "headless", 1);
  if (!StartPlatform()) abort();
  FrameBuffer = AllocateBlock(kFrameBytes);
  LoadPicture("tex.scr");
  LoadPalette("tex.pal");
  std::vector<uint8_t> table(CurrentPalette.rgb, CurrentPalette.rgb + 768);
  std::vector<Screen> screens;
  screens.push_back(Screen{std::vector<uint8_t>(FrameBuffer, FrameBuffer + kFrameBytes), table});
  LoadFont("font.vga", true);
  DrawSamplePage();
  screens.push_back(Screen{std::vector<uint8_t>(FrameBuffer, FrameBuffer + kFrameBytes), table});
  LoadPicture("tex.scr");
  LoadFont("broadway.fnt", false);
  DrawSamplePage();
  screens.push_back(Screen{std::vector<uint8_t>(FrameBuffer, FrameBuffer + kFrameBytes), table});
  return screens;
}

const Screen& ScreenNumber(int n) {
  static std::vector<Screen> screens = ComposeScreens();
  return screens[static_cast<size_t>(n - 1)];
}

// What a first encoder would do: always the upper half block, each colour
// sent when it differs from the last one sent, one SGR per colour.
void EncodeStraightforwardly(const Screen& screen, CellGrid grid, std::vector<uint8_t>* out) {
  std::vector<uint32_t> rgb(static_cast<size_t>(grid.columns) * 2 * grid.rows);
  ScaleToGrid(screen.pixels.data(), screen.colourTable.data(), grid, rgb.data());
  out->clear();
  char code[32];
  uint32_t foreground = 0xFFFFFFFF, background = 0xFFFFFFFF;
  auto put = [out](const char* text) { out->insert(out->end(), text, text + strlen(text)); };
  put("\x1b[H");
  for (int row = 0; row < grid.rows; ++row) {
    if (row) put("\r\n");
    for (int x = 0; x < grid.columns; ++x) {
      uint32_t upper = rgb[2 * row * grid.columns + x], lower = rgb[(2 * row + 1) * grid.columns + x];
      if (upper != foreground) {
        snprintf(code, sizeof code, "\x1b[38;2;%u;%u;%um", upper >> 16, upper >> 8 & 255, upper & 255);
        put(code);
        foreground = upper;
      }
      if (lower != background) {
        snprintf(code, sizeof code, "\x1b[48;2;%u;%u;%um", lower >> 16, lower >> 8 & 255, lower & 255);
        put(code);
        background = lower;
      }
      put("\xe2\x96\x80");
    }
  }
  put("\x1b[0m");
}

// The encoders' output, through a buffer of the size the terminal writes
// from: counted only while timing, gathered whole for writing to a file.
struct Sent {
  uint8_t buffer[64 * 1024];
  size_t count = 0;
  std::vector<uint8_t>* gathered = nullptr;

  FrameOutput Output() {
    count = 0;
    if (gathered) gathered->clear();
    return FrameOutput{buffer, sizeof buffer, Take, this};
  }
  static void Take(const uint8_t* bytes, size_t count, void* context) {
    Sent* sent = static_cast<Sent*>(context);
    sent->count += count;
    benchmark::DoNotOptimize(bytes[count - 1]);
    if (sent->gathered) sent->gathered->insert(sent->gathered->end(), bytes, bytes + count);
  }
};

// zlib as the terminal reaches it.
const ZlibFunctions& Zlib() {
  static ZlibFunctions zlib;
  static bool loaded = [] {
    char error[300];
    if (LoadZlib(&zlib, error, sizeof error)) return true;
    fprintf(stderr, "%s\n", error);
    exit(1);
  }();
  (void)loaded;
  return zlib;
}

// The encoders as they were before the indexed PNG and the registers of
// the shown colours, measured beside them: kitty's picture as 24-bit RGB
// deflated (f=24, o=z), and sixel with all 256 colours as registers.
void EncodeKittyRgb(const uint8_t* pixels, const uint8_t* colourTable, CellGrid grid, const FrameOutput& out) {
  static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static uint8_t rgb[320 * 200 * 3];
  static uint8_t deflated[320 * 200 * 3 + 320 * 200 * 3 / 500 + 64];
  uint32_t colours[256];
  LoadDacColours(colourTable, colours);
  for (int i = 0; i < 320 * 200; ++i) {
    uint32_t c = colours[pixels[i]];
    rgb[3 * i] = static_cast<uint8_t>(c >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(c >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(c);
  }
  uLongf count = sizeof deflated;
  Zlib().compress2(deflated, &count, rgb, sizeof rgb, Z_BEST_SPEED);
  FrameWriter output(out);
  output.Put(kBeginUpdate);
  for (uLongf start = 0; start < count; start += 3072) {
    uint8_t* p = output.Ensure(4096 + 128);
    bool last = start + 3072 >= count;
    if (start == 0) {
      p = PutLiteral(p, "\x1b_Ga=T,f=24,o=z,s=320,v=200,i=1,p=1,q=2,C=1,c=");
      p = PutDecimal(p, grid.columns);
      p = PutLiteral(p, ",r=");
      p = PutDecimal(p, grid.rows);
      p = last ? PutLiteral(p, ",m=0;") : PutLiteral(p, ",m=1;");
    } else {
      p = last ? PutLiteral(p, "\x1b_Gq=2,m=0;") : PutLiteral(p, "\x1b_Gq=2,m=1;");
    }
    uLongf end = last ? count : start + 3072;
    uLongf i = start;
    for (; i + 3 <= end; i += 3) {
      uint32_t group = static_cast<uint32_t>(deflated[i]) << 16 | deflated[i + 1] << 8 | deflated[i + 2];
      for (int shift = 18; shift >= 0; shift -= 6) *p++ = static_cast<uint8_t>(kBase64[group >> shift & 0x3F]);
    }
    if (i < end) {
      uint32_t group = static_cast<uint32_t>(deflated[i]) << 16 | (i + 1 < end ? deflated[i + 1] << 8 : 0);
      *p++ = static_cast<uint8_t>(kBase64[group >> 18]);
      *p++ = static_cast<uint8_t>(kBase64[group >> 12 & 0x3F]);
      *p++ = i + 1 < end ? static_cast<uint8_t>(kBase64[group >> 6 & 0x3F]) : '=';
      *p++ = '=';
    }
    p = PutLiteral(p, "\x1b\\");
    output.Commit(p);
  }
  output.Put(kEndUpdate);
  output.Flush();
}

void EncodeSixelAllRegisters(const uint8_t* pixels, const uint8_t* colourTable, uint16_t width, uint16_t height,
                             const FrameOutput& out) {
  FrameWriter output(out);
  output.Put(kBeginUpdate);
  uint8_t* p = output.Ensure(64 + 256 * 20);
  p = PutLiteral(p, "\x1bP0;1;0q\"1;1;");
  p = PutDecimal(p, width);
  *p++ = ';';
  p = PutDecimal(p, height);
  for (int i = 0; i < 256; ++i) {
    *p++ = '#';
    p = PutDecimalByte(p, static_cast<uint8_t>(i));
    p = PutLiteral(p, ";2");
    for (int k = 0; k < 3; ++k) {
      *p++ = ';';
      p = PutDecimalByte(p, static_cast<uint8_t>(((colourTable[3 * i + k] & 0x3Fu) * 100 + 31) / 63));
    }
  }
  output.Commit(p);
  static uint16_t sourceColumn[kMaxSixelWidth];
  for (int x = 0; x < width; ++x) sourceColumn[x] = static_cast<uint16_t>(x * 320 / width);
  static uint8_t bits[256][kMaxSixelWidth];
  bool inBand[256];
  uint8_t used[256];
  for (int top = 0; top < height; top += 6) {
    memset(inBand, 0, sizeof inBand);
    int usedCount = 0;
    for (int r = 0; r < 6 && top + r < height; ++r) {
      const uint8_t* source = pixels + (top + r) * 200 / height * 320;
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
      p = output.Ensure(width + 6u);
      const uint8_t* line = bits[used[u]];
      if (u == 0 && top > 0) *p++ = '-';
      if (u > 0) *p++ = '$';
      *p++ = '#';
      p = PutDecimalByte(p, used[u]);
      int end = width;
      while (end > 0 && line[end - 1] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && line[x + run] == line[x]) ++run;
        uint8_t sixel = static_cast<uint8_t>(63 + line[x]);
        if (run > 3) {
          *p++ = '!';
          p = PutDecimal(p, static_cast<unsigned>(run));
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

CellGrid GridOf(const benchmark::State& state) {
  return CellGrid{static_cast<uint16_t>(state.range(0)), static_cast<uint16_t>(state.range(1))};
}

void HalfBlocks(benchmark::State& state) {
  const Screen& screen = ScreenNumber(static_cast<int>(state.range(2)));
  Sent out;
  for (auto _ : state) EncodeCells(screen.pixels.data(), screen.colourTable.data(), GridOf(state), out.Output());
  state.counters["bytes"] = static_cast<double>(out.count);
}

void StraightforwardHalfBlocks(benchmark::State& state) {
  const Screen& screen = ScreenNumber(static_cast<int>(state.range(2)));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    EncodeStraightforwardly(screen, GridOf(state), &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

// Argument: screen.
void Kitty(benchmark::State& state) {
  const Screen& screen = ScreenNumber(static_cast<int>(state.range(0)));
  Sent out;
  for (auto _ : state) EncodeKitty(screen.pixels.data(), screen.colourTable.data(), CellGrid{320, 100}, ZlibPngCompressor(&Zlib()), out.Output());
  state.counters["bytes"] = static_cast<double>(out.count);
}

void KittyRgb(benchmark::State& state) {
  const Screen& screen = ScreenNumber(static_cast<int>(state.range(0)));
  Sent out;
  for (auto _ : state) EncodeKittyRgb(screen.pixels.data(), screen.colourTable.data(), CellGrid{320, 100}, out.Output());
  state.counters["bytes"] = static_cast<double>(out.count);
}

// Arguments: width, height, screen.
void Sixel(benchmark::State& state) {
  const Screen& screen = ScreenNumber(static_cast<int>(state.range(2)));
  Sent out;
  for (auto _ : state)
    EncodeSixel(screen.pixels.data(), screen.colourTable.data(), static_cast<uint16_t>(state.range(0)),
                static_cast<uint16_t>(state.range(1)), out.Output());
  state.counters["bytes"] = static_cast<double>(out.count);
}

void SixelAllRegisters(benchmark::State& state) {
  const Screen& screen = ScreenNumber(static_cast<int>(state.range(2)));
  Sent out;
  for (auto _ : state)
    EncodeSixelAllRegisters(screen.pixels.data(), screen.colourTable.data(), static_cast<uint16_t>(state.range(0)),
                            static_cast<uint16_t>(state.range(1)), out.Output());
  state.counters["bytes"] = static_cast<double>(out.count);
}

void SixelSizes(benchmark::internal::Benchmark* b) {
  for (int screen : {1, 2, 3})
    for (int k : {1, 2, 3, 4}) b->Args({320 * k, 240 * k, screen});
}

// Other ways to make the half blocks of a grid smaller than 320x100, for
// comparison with ScaleToGrid's area average of the gamma-encoded colours.

double ToLinear(uint32_t component) {
  double c = component / 255.0;
  return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}

uint32_t FromLinear(double linear) {
  double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * pow(linear, 1 / 2.4) - 0.055;
  long v = lround(c * 255);
  return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

uint32_t Component(uint32_t rgb, int k) { return rgb >> (16 - 8 * k) & 0xFF; }

// The nearest of the DAC's 64 levels, as ScaleToGrid rounds, so that every
// way has as many colours to send.
uint32_t DacLevels(uint32_t rgb) {
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    uint32_t level = (Component(rgb, k) * 63 + 127) / 255;
    out = out << 8 | (level << 2 | level >> 4);
  }
  return out;
}

// The 320x200 picture's colours.
std::vector<uint32_t> FullColours(const Screen& screen) {
  std::vector<uint32_t> rgb(64000);
  ScaleToGrid(screen.pixels.data(), screen.colourTable.data(), CellGrid{320, 100}, rgb.data());
  return rgb;
}

// The area average over width x height pixels, in linear light or in the
// gamma-encoded values.
std::vector<uint32_t> AreaAverage(const Screen& screen, int width, int height, bool linear) {
  std::vector<uint32_t> full = FullColours(screen), out(static_cast<size_t>(width) * height);
  for (int oy = 0; oy < height; ++oy)
    for (int ox = 0; ox < width; ++ox) {
      double x0 = ox * 320.0 / width, x1 = (ox + 1) * 320.0 / width;
      double y0 = oy * 200.0 / height, y1 = (oy + 1) * 200.0 / height;
      double sum[3] = {0, 0, 0}, total = 0;
      for (int y = static_cast<int>(y0); y < y1 && y < 200; ++y)
        for (int x = static_cast<int>(x0); x < x1 && x < 320; ++x) {
          double w = (std::min<double>(x + 1, x1) - std::max<double>(x, x0)) *
                     (std::min<double>(y + 1, y1) - std::max<double>(y, y0));
          for (int k = 0; k < 3; ++k) {
            uint32_t c = Component(full[y * 320 + x], k);
            sum[k] += w * (linear ? ToLinear(c) : c / 255.0);
          }
          total += w;
        }
      uint32_t rgb = 0;
      for (int k = 0; k < 3; ++k) {
        double mean = sum[k] / total;
        rgb = rgb << 8 | (linear ? FromLinear(mean) : static_cast<uint32_t>(lround(mean * 255)));
      }
      out[static_cast<size_t>(oy) * width + ox] = DacLevels(rgb);
    }
  return out;
}

// An unsharp mask: each pixel pushed away from the mean of its 3x3
// neighbourhood by amount.
std::vector<uint32_t> Sharpened(const std::vector<uint32_t>& rgb, int width, int height, double amount) {
  std::vector<uint32_t> out(rgb.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t result = 0;
      for (int k = 0; k < 3; ++k) {
        double sum = 0;
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int sx = std::clamp(x + dx, 0, width - 1), sy = std::clamp(y + dy, 0, height - 1);
            sum += Component(rgb[sy * width + sx], k);
            ++count;
          }
        double c = Component(rgb[y * width + x], k);
        long v = lround(c + amount * (c - sum / count));
        result = result << 8 | static_cast<uint32_t>(std::clamp(v, 0L, 255L));
      }
      out[static_cast<size_t>(y) * width + x] = DacLevels(result);
    }
  return out;
}

enum Resampling { kAverage, kLinearAverage, kSharpened, kQuadrants, kResamplings };
const char* const kResamplingNames[] = {"average", "linear", "sharpened", "quadrants"};

// What the encoder does is the area average, in half blocks up to
// kMaxQuadrantColumns, in quadrants below.
void Resample(const Screen& screen, CellGrid grid, int way, const FrameOutput& out) {
  const int width = grid.columns, height = 2 * grid.rows;
  std::vector<uint32_t> rgb(static_cast<size_t>(width) * height);
  ScaleToGrid(screen.pixels.data(), screen.colourTable.data(), grid, rgb.data());
  switch (way) {
    case kAverage:
      EncodeHalfBlockPixels(rgb.data(), grid, out);
      return;
    case kLinearAverage:
      EncodeHalfBlockPixels(AreaAverage(screen, width, height, true).data(), grid, out);
      return;
    case kSharpened:
      EncodeHalfBlockPixels(Sharpened(rgb, width, height, 0.6).data(), grid, out);
      return;
    default:
      EncodeQuadrantPixels(AreaAverage(screen, 2 * width, height, false).data(), grid, out);
  }
}

// Arguments: columns, rows, resampling; screen 2.
void Resamplings(benchmark::State& state) {
  CellGrid grid = FitGrid(static_cast<uint16_t>(state.range(0)), static_cast<uint16_t>(state.range(1)), 0, 0);
  Sent out;
  for (auto _ : state) Resample(ScreenNumber(2), grid, static_cast<int>(state.range(2)), out.Output());
  state.SetLabel(kResamplingNames[state.range(2)]);
  state.counters["bytes"] = static_cast<double>(out.count);
}

// With --write-resamplings=folder: each way at each size, as the bytes a
// terminal is sent, for looking at them in one.
void WriteResamplings(const char* folder) {
  for (auto size : {std::pair{80, 24}, std::pair{120, 40}, std::pair{200, 60}})
    for (int screen : {2, 3})
      for (int way = 0; way < kResamplings; ++way) {
        std::vector<uint8_t> out;
        Sent sent;
        sent.gathered = &out;
        CellGrid grid = FitGrid(static_cast<uint16_t>(size.first), static_cast<uint16_t>(size.second), 0, 0);
        Resample(ScreenNumber(screen), grid, way, sent.Output());
        char name[256];
        snprintf(name, sizeof name, "%s/%dx%d-screen%d-%s.txt", folder, size.first, size.second, screen,
                 kResamplingNames[way]);
        WriteFile(name, out);
      }
}

enum Protocol { kBlocksProtocol, kKittyProtocol, kSixelProtocol };

// One shown screen as the terminal backend sends it on a terminal of
// columns x rows cells of xterm's default 6x13 pixels (which sizes the sixel
// picture; kitty scales its own).
void Screens(benchmark::State& state) {
  const uint16_t columns = static_cast<uint16_t>(state.range(0)), rows = static_cast<uint16_t>(state.range(1));
  const Screen& screen = ScreenNumber(static_cast<int>(state.range(3)));
  CellGrid grid = FitGrid(columns, rows, 6, 13);
  SixelSize sixel = FitSixel(columns, rows, 6, 13, 0, 0);
  Sent out;
  for (auto _ : state) {
    switch (state.range(2)) {
      case kBlocksProtocol:
        EncodeCells(screen.pixels.data(), screen.colourTable.data(), grid, out.Output());
        break;
      case kKittyProtocol:
        EncodeKitty(screen.pixels.data(), screen.colourTable.data(), grid, ZlibPngCompressor(&Zlib()), out.Output());
        break;
      default:
        EncodeSixel(screen.pixels.data(), screen.colourTable.data(), sixel.width, sixel.height, out.Output());
    }
  }
  static const char* const kNames[] = {"blocks", "kitty", "sixel"};
  state.SetLabel(kNames[state.range(2)]);
  state.counters["bytes"] = static_cast<double>(out.count);
}

// Arguments: columns, rows, screen.
void Grids(benchmark::internal::Benchmark* b) {
  for (int screen : {1, 3})
    for (auto grid : {std::pair{320, 100}, std::pair{160, 50}, std::pair{80, 25}})
      b->Args({grid.first, grid.second, screen});
}

// Arguments: columns, rows, resampling.
void ResamplingSizes(benchmark::internal::Benchmark* b) {
  for (auto size : {std::pair{80, 24}, std::pair{120, 40}, std::pair{200, 60}})
    for (int way = 0; way < kResamplings; ++way) b->Args({size.first, size.second, way});
}

// Arguments: columns, rows, protocol, screen.
void TerminalSizes(benchmark::internal::Benchmark* b) {
  for (int screen : {1, 3})
    for (auto size : {std::pair{80, 24}, std::pair{200, 60}})
      for (int protocol : {kBlocksProtocol, kKittyProtocol, kSixelProtocol})
        b->Args({size.first, size.second, protocol, screen});
}

BENCHMARK(Screens)->Apply(TerminalSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(Resamplings)->Apply(ResamplingSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(HalfBlocks)->Apply(Grids)->Unit(benchmark::kMicrosecond);
BENCHMARK(StraightforwardHalfBlocks)->Apply(Grids)->Unit(benchmark::kMicrosecond);
BENCHMARK(Kitty)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(KittyRgb)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sixel)->Apply(SixelSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(SixelAllRegisters)->Apply(SixelSizes)->Unit(benchmark::kMicrosecond);

}  // namespace

// With --write-sixels=folder: each screen at each of SixelSizes' sizes as
// screenN-WxH.six, and the same picture as the peer tools take it,
// screenN-WxH.ppm (each pixel scaled as EncodeSixel scales it), for
// sixel_peers.sh.
void WriteSixels(const char* folder) {
  for (int screen : {1, 2, 3})
    for (int k : {1, 2, 3, 4}) {
      const uint16_t width = static_cast<uint16_t>(320 * k), height = static_cast<uint16_t>(240 * k);
      const Screen& s = ScreenNumber(screen);
      std::vector<uint8_t> out;
      Sent sent;
      sent.gathered = &out;
      EncodeSixel(s.pixels.data(), s.colourTable.data(), width, height, sent.Output());
      char name[256];
      snprintf(name, sizeof name, "%s/screen%d-%dx%d.six", folder, screen, width, height);
      WriteFile(name, out);
      uint32_t colours[256];
      LoadDacColours(s.colourTable.data(), colours);
      char header[64];
      int length = snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
      std::vector<uint8_t> ppm(header, header + length);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          uint32_t c = colours[s.pixels[(y * 200 / height) * 320 + x * 320 / width]];
          ppm.push_back(static_cast<uint8_t>(c >> 16));
          ppm.push_back(static_cast<uint8_t>(c >> 8));
          ppm.push_back(static_cast<uint8_t>(c));
        }
      snprintf(name, sizeof name, "%s/screen%d-%dx%d.ppm", folder, screen, width, height);
      WriteFile(name, ppm);
    }
}

int main(int argc, char** argv) {
  const char kWrite[] = "--write-resamplings=";
  const char kWriteSixels[] = "--write-sixels=";
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], kWrite, strlen(kWrite)) == 0) {
      WriteResamplings(argv[i] + strlen(kWrite));
      return 0;
    }
    if (strncmp(argv[i], kWriteSixels, strlen(kWriteSixels)) == 0) {
      WriteSixels(argv[i] + strlen(kWriteSixels));
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
