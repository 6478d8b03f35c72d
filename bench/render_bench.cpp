// SPDX-License-Identifier: Zlib
// The renderers, the sample page and ShowFrame beside a plain 64000-byte
// copy. Machines are noisy: read the figures of one run as ratios to Copy.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "display.h"
#include "font.h"
#include "render.h"
#include "sample_page.h"
#include "textfx/textfx.h"

namespace {

// A full table in which about 35% of the pixels of every glyph are lit, as in
// a typical text face; the same every run.
const std::vector<uint8_t>& MixedFont() {
  static const std::vector<uint8_t> table = [] {
    std::mt19937 generator(1991);
    std::vector<uint8_t> rows(4096);
    for (uint8_t& row : rows)
      for (int k = 0; k < 8; ++k)
        if (generator() % 100 < 35) row = static_cast<uint8_t>(row | (0x80 >> k));
    return rows;
  }();
  return table;
}

void UseMixedFont() { CurrentFont = Font{MixedFont().data(), 4096}; }

// The longest line of the sample page, 35 characters.
Text LongLine() {
  const char chars[] = "Texto Normal Sin Centrar en CURSIVA";
  Text text = {sizeof chars - 1, {}};
  memcpy(text.bytes, chars, sizeof chars - 1);
  return text;
}

void Copy(benchmark::State& state) {
  std::vector<uint8_t> source(kFrameBytes, 7), destination(kFrameBytes);
  for (auto _ : state) {
    memcpy(destination.data(), source.data(), kFrameBytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(Copy);

void ShowFrameToBuffer(benchmark::State& state) {
  std::vector<uint8_t> source(kFrameBytes, 7), destination(kFrameBytes);
  for (auto _ : state) {
    ShowFrame(source.data(), destination.data());
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(ShowFrameToBuffer);

// The page in the font the demo draws it with last: a real face repeats its
// glyphs and leaves most of each cell unlit, so it runs faster than the
// random one.
const std::vector<uint8_t>& DemoFont() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> rows(4096);
    FILE* file = fopen(TEXTFX_ASSETS "/broadway.fnt", "rb");
    if (file) {
      if (fread(rows.data(), 1, rows.size(), file) != rows.size()) rows.assign(4096, 0);
      fclose(file);
    }
    return rows;
  }();
  return table;
}

void SamplePage(benchmark::State& state, const std::vector<uint8_t>& (*font)()) {
  CurrentFont = Font{font().data(), 4096};
  std::vector<uint8_t> frame(kFrameBytes, 7);
  FrameBuffer = frame.data();
  for (auto _ : state) {
    DrawSamplePage();
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  FrameBuffer = nullptr;
}
BENCHMARK_CAPTURE(SamplePage, MixedFont, MixedFont);
BENCHMARK_CAPTURE(SamplePage, DemoFont, DemoFont);

typedef void (*DrawFunction)(FramePtr target, int16_t x, int16_t y, Text text, uint8_t base);

void Line(benchmark::State& state, DrawFunction draw) {
  UseMixedFont();
  std::vector<uint8_t> frame(kFrameBytes, 7);
  const Text text = LongLine();
  for (auto _ : state) {
    draw(frame.data(), 10, 65, text, 25);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(Line, Quad, DrawQuad);
BENCHMARK_CAPTURE(Line, DottedQuad, DrawDottedQuad);
BENCHMARK_CAPTURE(Line, Shadowed, DrawShadowed);
BENCHMARK_CAPTURE(Line, Flat, DrawFlat);
BENCHMARK_CAPTURE(Line, Italic, DrawItalic);
BENCHMARK_CAPTURE(Line, Bold, DrawBold);
BENCHMARK_CAPTURE(Line, BoldCentered, [](FramePtr f, int16_t, int16_t y, Text t, uint8_t c) {
  DrawBoldCentered(f, y, t, c);
});
BENCHMARK_CAPTURE(Line, Centered, [](FramePtr f, int16_t, int16_t y, Text t, uint8_t c) {
  DrawCentered(f, y, t, c);
});
BENCHMARK_CAPTURE(Line, CenteredItalic, [](FramePtr f, int16_t, int16_t y, Text t, uint8_t c) {
  DrawCenteredItalic(f, y, t, c);
});
BENCHMARK_CAPTURE(Line, Mirrored, DrawMirrored);

// The library's tfx_draw over the same walk, font, text and frame as Line,
// clipped to the frame: the cost of the clip beside the demo's 16-bit path.
void LibraryLine(benchmark::State& state, tfx_style style) {
  int error;
  tfx_font* font = tfx_font_load(MixedFont().data(), MixedFont().size(), &error);
  if (!font) {
    state.SkipWithError(tfx_error_text(error));
    return;
  }
  std::vector<uint8_t> frame(kFrameBytes, 7);
  const Text line = LongLine();
  const char* text = reinterpret_cast<const char*>(line.bytes);
  const int pen = style == TFX_QUAD || style == TFX_DOTTED_QUAD ? 26 : 18;
  for (auto _ : state) {
    tfx_draw(frame.data(), kFrameWidth, kFrameHeight, kFrameWidth, pen, 65, font, style, text,
             line.length, 25);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  tfx_font_free(font);
}
BENCHMARK_CAPTURE(LibraryLine, Quad, TFX_QUAD);
BENCHMARK_CAPTURE(LibraryLine, DottedQuad, TFX_DOTTED_QUAD);
BENCHMARK_CAPTURE(LibraryLine, Shadowed, TFX_SHADOWED);
BENCHMARK_CAPTURE(LibraryLine, Flat, TFX_FLAT);
BENCHMARK_CAPTURE(LibraryLine, Italic, TFX_ITALIC);
BENCHMARK_CAPTURE(LibraryLine, Bold, TFX_BOLD);
BENCHMARK_CAPTURE(LibraryLine, Mirrored, TFX_MIRRORED);

// tfx_draw_rgba over the same line into a 320x200 RGBA picture, shadowed,
// in each fill and with an outline: its cost beside tfx_draw's indices.
void LibraryRgbaLine(benchmark::State& state, tfx_fill fill, int outline) {
  int error;
  tfx_font* font = tfx_font_load(MixedFont().data(), MixedFont().size(), &error);
  if (!font) {
    state.SkipWithError(tfx_error_text(error));
    return;
  }
  std::vector<uint8_t> frame(4 * kFrameBytes, 7);
  const Text line = LongLine();
  const char* text = reinterpret_cast<const char*>(line.bytes);
  const tfx_rgba stops[] = {{255, 215, 0, 255}, {255, 69, 0, 255}, {128, 0, 128, 255}};
  tfx_paint paint = {};
  paint.fill = fill;
  paint.colour = 25;
  paint.solid = tfx_rgba{255, 136, 0, 255};
  paint.stops = stops;
  paint.stop_count = 3;
  paint.outline = tfx_rgba{0, 0, 0, 255};
  paint.outline_width = outline;
  for (auto _ : state) {
    tfx_draw_rgba(frame.data(), kFrameWidth, kFrameHeight, 4 * kFrameWidth, 18, 65, font, TFX_SHADOWED, text,
                  line.length, &paint);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  tfx_font_free(font);
}
BENCHMARK_CAPTURE(LibraryRgbaLine, Palette, TFX_FILL_PALETTE, 0);
BENCHMARK_CAPTURE(LibraryRgbaLine, Solid, TFX_FILL_SOLID, 0);
BENCHMARK_CAPTURE(LibraryRgbaLine, Gradient, TFX_FILL_GRADIENT, 0);
BENCHMARK_CAPTURE(LibraryRgbaLine, Rainbow, TFX_FILL_RAINBOW, 0);
BENCHMARK_CAPTURE(LibraryRgbaLine, Outline1, TFX_FILL_PALETTE, 1);
BENCHMARK_CAPTURE(LibraryRgbaLine, Outline4, TFX_FILL_PALETTE, 4);

void LibraryMeasure(benchmark::State& state) {
  tfx_font* font = tfx_font_builtin("vga");
  const Text line = LongLine();
  for (auto _ : state) {
    const tfx_box box = tfx_measure(font, TFX_ITALIC, reinterpret_cast<const char*>(line.bytes),
                                    line.length);
    benchmark::DoNotOptimize(box);
  }
  tfx_font_free(font);
}
BENCHMARK(LibraryMeasure);

// A font whose one glyph carries the sequence "A B" as many times as the
// argument says, as a hostile table may, measured over a thousand "A"s:
// each character's lookup should not grow with the table.
void LibraryTableLookup(benchmark::State& state) {
  const size_t sequences = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> file = {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
                               1,    0,    0,    0,    8, 0, 0, 0, 8,  0, 0, 0, 8, 0, 0, 0};
  file.resize(file.size() + 8, 0x18);
  for (size_t i = 0; i < sequences; ++i) file.insert(file.end(), {0xFE, 'A', 'B'});
  file.push_back(0xFF);
  int error;
  tfx_font* font = tfx_font_load(file.data(), file.size(), &error);
  if (!font) {
    state.SkipWithError(tfx_error_text(error));
    return;
  }
  const std::string text(1000, 'A');
  for (auto _ : state) benchmark::DoNotOptimize(tfx_measure(font, TFX_FLAT, text.data(), text.size()));
  tfx_font_free(font);
}
BENCHMARK(LibraryTableLookup)->Arg(1)->Arg(1000)->Arg(2000000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // ShowFrame moves the block through the platform layer, as the demo does;
  // the headless backend adds nothing to a copy that misses video memory.
  setenv("TEXTFX_PLATFORM", "headless", 1);
  if (!StartPlatform()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
