// SPDX-License-Identifier: Zlib
// The PNG's compression on four pictures textfx-render makes: a banner
// ("Hola, mundo" in Spleen's 16-pixel PCF, shadowed), a screen (the demo's
// ten sample lines over its backdrop, tex.scr in tex.pal) and pages of 100
// and 10,000 of those lines in font.vga, shadowed, on no ground. Each
// picture's rows, as the PNG writer writes them (unfiltered) and filtered
// "up", are deflated by libdeflate at levels 6, 7 and
// 9, zlib at 6 and 9, and our own deflate, side by side in one run: time
// and bytes of each (the counter "bytes"). The table after the run gives
// each one's bytes against libdeflate 9 and its time against libdeflate 6,
// on the same rows and on the unfiltered ones.
//
// Then the whole PNG as the command writes it (the native compressor) for 1 to 10,000 lines: the time should grow with the
// lines and never step down.
//
//   compression_bench [--benchmark_repetitions=N ...]

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <stdio.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "compose.h"
#include "encoders/dac.h"
#include "encoders/deflate.h"
#include "encoders/png_writer.h"
#include "native_compressor.h"
#include "sample_text.h"

namespace {

// Spleen's PCF where fonts-spleen is installed, else font.vga.
tfx_font* BannerFont() {
  std::vector<uint8_t> packed = ReadAll("/usr/share/fonts/X11/misc/spleen-8x16.pcf.gz");
  if (!packed.empty()) {
    std::vector<uint8_t> pcf(1 << 20);
    size_t size = 0;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    bool unpacked = libdeflate_gzip_decompress(d, packed.data(), packed.size(), pcf.data(), pcf.size(), &size) ==
                    LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(d);
    int error;
    if (unpacked) {
      if (tfx_font* font = tfx_font_load(pcf.data(), size, &error)) return font;
    }
  }
  return tfx_font_builtin("vga");
}

// A picture as RenderPng makes it, and the memory it stays in.
struct Picture {
  std::vector<uint64_t> workspace;
  IndexedPicture canvas;
};

Picture Compose(RenderSettings s, const std::string& text) {
  Picture p;
  RenderPlan plan;
  PlanRender(&s, text.data(), text.size(), &plan);
  p.workspace.assign(plan.workspaceBytes / 8 + 1, 0);
  ComposePicture(&s, text.data(), text.size(), p.workspace.data(), &p.canvas);
  return p;
}

// The four pictures, made once.
struct Pictures {
  std::vector<uint8_t> backdrop, palette;
  Picture banner, screen, hundred, tenThousand;
  Pictures() {
    tfx_font* vga = tfx_font_builtin("vga");
    tfx_font* spleen = BannerFont();
    banner = Compose({spleen, TFX_SHADOWED, 24, kAlignLeft, 0, 0, 1, -1, nullptr, 0, 0, nullptr},
                     "Hola, mundo");
    backdrop = ReadAll(TEXTFX_ASSETS "/tex.scr");
    std::vector<uint8_t> dac = ReadAll(TEXTFX_ASSETS "/tex.pal");
    palette.assign(768, 0);
    for (size_t i = 0; i < dac.size() && i < 768; ++i) palette[i] = WidenDacComponent(dac[i]);
    if (backdrop.size() >= 64000) {
      screen = Compose({vga, TFX_SHADOWED, 24, kAlignLeft, 0, 12, 1, -1, backdrop.data(), 320, 200, palette.data(),
                        nullptr},
                       SampleLines(10));
    }
    hundred = Compose({vga, TFX_SHADOWED, 24, kAlignLeft, 0, 0, 1, -1, nullptr, 0, 0, nullptr}, SampleLines(100));
    tenThousand =
        Compose({vga, TFX_SHADOWED, 24, kAlignLeft, 0, 0, 1, -1, nullptr, 0, 0, nullptr}, SampleLines(10000));
    tfx_font_free(vga);
    tfx_font_free(spleen);
  }
  const Picture* Named(int which) const {
    const Picture* all[4] = {&banner, &screen, &hundred, &tenThousand};
    return all[which]->canvas.pixels ? all[which] : nullptr;
  }
};

const Pictures& AllPictures() {
  static Pictures pictures;
  return pictures;
}

const char* const kPictureNames[4] = {"banner", "screen", "100_lines", "10000_lines"};
const char* const kFilterNames[2] = {"none", "up"};

// The rows the PNG writer hands its compressor, caught on their way.
struct Caught {
  std::vector<uint8_t> rows;
};

size_t Catch(void* context, const uint8_t* input, size_t size, uint8_t*, size_t) {
  static_cast<Caught*>(context)->rows.assign(input, input + size);
  return 0;
}

size_t AnyMost(void*, size_t size) { return size + size / 8 + 1024; }

const std::vector<uint8_t>& Rows(int picture, PngFilter filter) {
  static std::map<std::pair<int, int>, Caught> rows;
  Caught& caught = rows[{picture, filter}];
  if (caught.rows.empty()) {
    const IndexedPicture& c = AllPictures().Named(picture)->canvas;
    std::vector<uint8_t> scratch(PngScratchBytes(c.width, c.height));
    std::vector<uint8_t> out(1024);
    WritePng(c, scratch.data(), {Catch, AnyMost, &caught, nullptr}, out.data(), out.size(), filter);
  }
  return caught.rows;
}

enum Compressor { kOwn, kZlib6, kZlib9, kLibdeflate6, kLibdeflate7, kLibdeflate9, kCompressors };
const char* const kCompressorNames[kCompressors] = {"own", "zlib6", "zlib9", "libdeflate6", "libdeflate7",
                                                    "libdeflate9"};

void Compress(benchmark::State& state, int picture, PngFilter filter, Compressor which) {
  if (!AllPictures().Named(picture)) {
    state.SkipWithError("no assets/tex.scr");
    return;
  }
  const std::vector<uint8_t>& rows = Rows(picture, filter);
  std::vector<uint8_t> out(libdeflate_zlib_compress_bound(nullptr, rows.size()) + compressBound(rows.size()));
  static DeflateWorkspace workspace;
  libdeflate_compressor* ld = nullptr;
  if (which >= kLibdeflate6) ld = libdeflate_alloc_compressor(which == kLibdeflate6 ? 6 : which == kLibdeflate7 ? 7 : 9);
  size_t bytes = 0;
  for (auto _ : state) {
    if (which == kOwn) {
      bytes = ZlibCompress(rows.data(), rows.size(), out.data(), out.size(), &workspace);
    } else if (ld) {
      bytes = libdeflate_zlib_compress(ld, rows.data(), rows.size(), out.data(), out.size());
    } else {
      uLongf length = out.size();
      compress2(out.data(), &length, rows.data(), rows.size(), which == kZlib6 ? 6 : 9);
      bytes = length;
    }
    benchmark::DoNotOptimize(out.data());
  }
  if (ld) libdeflate_free_compressor(ld);
  state.counters["bytes"] = double(bytes);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}

// The PNG as textfx-render writes it, of the first lines of the 10,000.
void WholePng(benchmark::State& state) {
  int lines = int(state.range(0));
  tfx_font* vga = tfx_font_builtin("vga");
  PngCompressor compressor;
  OpenNativeCompressor(&compressor);
  RenderSettings s = {vga, TFX_SHADOWED, 24, kAlignLeft, 0, 0, 1, -1, nullptr, 0, 0, nullptr};
  s.compressor = &compressor;
  std::string text = SampleLines(lines);
  RenderPlan plan;
  PlanRender(&s, text.data(), text.size(), &plan);
  std::vector<uint64_t> workspace(plan.workspaceBytes / 8 + 1);
  std::vector<uint8_t> out(plan.pngMostBytes);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = RenderPng(&s, text.data(), text.size(), workspace.data(), out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
  state.counters["time_a_pixel"] = benchmark::Counter(double(plan.width) * plan.height * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  CloseNativeCompressor(&compressor);
  tfx_font_free(vga);
}
BENCHMARK(WholePng)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(50)->Arg(100)
    ->Arg(200)->Arg(220)->Arg(221)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000);

// Keeps each run's median (or only) time and bytes for the table.
class Collector : public benchmark::ConsoleReporter {
 public:
  struct Figure {
    double milliseconds, bytes;
  };
  std::map<std::string, Figure> figures;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (aggregate || !figures.count(name)) {
        auto bytes = run.counters.find("bytes");
        figures[name] = {run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit),
                         bytes == run.counters.end() ? 0 : double(bytes->second)};
      }
    }
  }
};

std::string CaseName(int picture, int filter, int compressor) {
  return std::string("Compress/") + kPictureNames[picture] + "/" + kFilterNames[filter] + "/" +
         kCompressorNames[compressor];
}

void PrintTable(const Collector& c) {
  printf("\nbytes against libdeflate 9, time against libdeflate 6, on the same rows [and on the unfiltered rows]\n\n");
  printf("| picture | rows | compressor | bytes | x ld9 | x ld6 time | x ld9 unfiltered | x ld6 time unfiltered |\n");
  printf("|---|---|---|---|---|---|---|---|\n");
  for (int p = 0; p < 4; ++p) {
    for (int f = 0; f < 2; ++f) {
      auto ld9 = c.figures.find(CaseName(p, f, kLibdeflate9)), ld6 = c.figures.find(CaseName(p, f, kLibdeflate6));
      auto raw9 = c.figures.find(CaseName(p, 0, kLibdeflate9)), raw6 = c.figures.find(CaseName(p, 0, kLibdeflate6));
      if (ld9 == c.figures.end() || ld6 == c.figures.end() || raw9 == c.figures.end() || raw6 == c.figures.end()) {
        continue;
      }
      for (int k = 0; k < kCompressors; ++k) {
        auto it = c.figures.find(CaseName(p, f, k));
        if (it == c.figures.end()) continue;
        const Collector::Figure& x = it->second;
        printf("| %s | %s | %s | %.0f | %.4f | %.2f | %.4f | %.2f |\n", kPictureNames[p], kFilterNames[f],
               kCompressorNames[k], x.bytes, x.bytes / ld9->second.bytes, x.milliseconds / ld6->second.milliseconds,
               x.bytes / raw9->second.bytes, x.milliseconds / raw6->second.milliseconds);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int p = 0; p < 4; ++p) {
    for (int f = 0; f < 2; ++f) {
      for (int k = 0; k < kCompressors; ++k) {
        auto* b = benchmark::RegisterBenchmark(CaseName(p, f, k).c_str(), Compress, p, PngFilter(f), Compressor(k));
        b->Unit(benchmark::kMillisecond);
        // Our own deflate and zlib 9 take seconds on 10,000 lines.
        if (p == 3 && (k == kOwn || k == kZlib9)) b->Iterations(1);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintTable(collector);
  benchmark::Shutdown();
  return 0;
}
