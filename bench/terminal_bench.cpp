// The terminal encoders on the demo's own screens: time and bytes per frame
// for half blocks at the three grid sizes, beside a straightforward half-block
// encoder measured in the same run, and for kitty and sixel.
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

#include <string>
#include <vector>

#include "display.h"
#include "font.h"
#include "sample_page.h"
#include "terminal/frame_encoder.h"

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

// Screen 1, the backdrop, and screen 3, the page in the second font.
std::vector<Screen> ComposeScreens() {
  std::string folder = HasDemoFiles(TEXTFX_ASSETS) ? TEXTFX_ASSETS : WriteStandIns();
  fprintf(stderr, "screens from %s\n", folder.c_str());
  if (chdir(folder.c_str()) != 0) abort();
  FrameBuffer = AllocateBlock(kFrameBytes);
  LoadPicture("tex.scr");
  LoadPalette("tex.pal");
  std::vector<uint8_t> table(CurrentPalette.rgb, CurrentPalette.rgb + 768);
  std::vector<Screen> screens;
  screens.push_back(Screen{std::vector<uint8_t>(FrameBuffer, FrameBuffer + kFrameBytes), table});
  LoadFont("broadway.fnt", false);
  DrawSamplePage();
  screens.push_back(Screen{std::vector<uint8_t>(FrameBuffer, FrameBuffer + kFrameBytes), table});
  return screens;
}

const Screen& ScreenNumber(int n) {
  static std::vector<Screen> screens = ComposeScreens();
  return screens[n == 1 ? 0 : 1];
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

CellGrid GridOf(const benchmark::State& state) {
  return CellGrid{static_cast<uint16_t>(state.range(0)), static_cast<uint16_t>(state.range(1))};
}

void HalfBlocks(benchmark::State& state) {
  const Screen& screen = ScreenNumber(static_cast<int>(state.range(2)));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    EncodeHalfBlocks(screen.pixels.data(), screen.colourTable.data(), GridOf(state), &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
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

void Kitty(benchmark::State& state) {
  const Screen& screen = ScreenNumber(3);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    EncodeKitty(screen.pixels.data(), screen.colourTable.data(), CellGrid{320, 100}, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

void Sixel(benchmark::State& state) {
  const Screen& screen = ScreenNumber(3);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    EncodeSixel(screen.pixels.data(), screen.colourTable.data(), static_cast<uint16_t>(state.range(0)),
                static_cast<uint16_t>(state.range(1)), &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

// Arguments: columns, rows, screen.
void Grids(benchmark::internal::Benchmark* b) {
  for (int screen : {1, 3})
    for (auto grid : {std::pair{320, 100}, std::pair{160, 50}, std::pair{80, 25}})
      b->Args({grid.first, grid.second, screen});
}

BENCHMARK(HalfBlocks)->Apply(Grids)->Unit(benchmark::kMicrosecond);
BENCHMARK(StraightforwardHalfBlocks)->Apply(Grids)->Unit(benchmark::kMicrosecond);
BENCHMARK(Kitty)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sixel)->Args({320, 200})->Args({640, 400})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
