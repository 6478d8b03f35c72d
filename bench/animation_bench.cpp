// SPDX-License-Identifier: Zlib
// The animations of a 40-character line at scale 4, in each motion: frames
// drawn a second (compose.h's picture of each frame), frames drawn and
// encoded a second as GIF and as APNG (animation_file.h, the command's
// bytes), with the bytes a frame; and our LZW beside giflib's (Debian's
// libgif, where it is installed) on the same whole frames, the same codes
// and the same table, so that only the coder differs.
//
//   animation_bench [--write-frames=FOLDER]
//
// --write-frames writes each motion's GIF and its frames as PNG files
// (MOTION.gif, MOTION-N.png) for bench/animation_peers.sh, which sets
// gifsicle and ImageMagick to the same frames.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "animation_file.h"
#include "compose.h"
#include "encoders/gif_writer.h"
#include "encoders/png_writer.h"

#ifdef TEXTFX_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

const char kLine[] = "Hola, mundo: bitmap text effects in GIF!";

struct Animation {
  tfx_font* font;
  RenderSettings settings;
  Motion motion;
};

Animation Make(tfx_motion kind) {
  Animation a;
  a.font = tfx_font_builtin("vga");
  a.settings = {};
  a.settings.font = a.font;
  a.settings.style = TFX_SHADOWED;
  a.settings.colour = 24;
  a.settings.scale = 4;
  a.settings.background = -1;
  DefaultMotion(kind, &a.motion);
  if (kind == TFX_TYPEWRITER) {
    a.motion.animation.cursor = "_";
    a.motion.animation.cursor_length = 1;
  }
  FinishMotion(&a.settings, kLine, strlen(kLine), &a.motion);
  a.settings.animation = &a.motion.animation;
  return a;
}

bool Collect(void* context, const uint8_t* bytes, size_t length) {
  static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(), bytes,
                                                      bytes + length);
  return true;
}

void DrawFrames(benchmark::State& state) {
  Animation a = Make(static_cast<tfx_motion>(state.range(0)));
  RenderPlan plan;
  PlanRender(&a.settings, kLine, strlen(kLine), &plan);
  std::vector<uint64_t> workspace(plan.workspaceBytes / 8 + 1);
  IndexedPicture picture;
  for (auto _ : state) {
    for (uint32_t n = 0; n < a.motion.frames; ++n) {
      a.settings.frame = n;
      ComposePicture(&a.settings, kLine, strlen(kLine), workspace.data(), &picture);
      benchmark::DoNotOptimize(picture.pixels);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * a.motion.frames);
  state.counters["width"] = plan.width;
  state.counters["height"] = plan.height;
  tfx_font_free(a.font);
}

void EncodeFile(benchmark::State& state, AnimationFormat format) {
  Animation a = Make(static_cast<tfx_motion>(state.range(0)));
  AnimationPlan plan;
  if (PlanAnimation(&a.settings, kLine, strlen(kLine), &a.motion, format, &plan) != kAnimationOk) {
    state.SkipWithError("not planned");
    return;
  }
  std::vector<uint64_t> workspace(plan.workspaceBytes / 8 + 1);
  std::vector<uint8_t> file;
  for (auto _ : state) {
    file.clear();
    RenderAnimation(&a.settings, kLine, strlen(kLine), &a.motion, format, workspace.data(), Collect, &file);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * a.motion.frames);
  state.counters["frames"] = a.motion.frames;
  state.counters["bytes_per_frame"] = double(file.size()) / a.motion.frames;
  tfx_font_free(a.font);
}

void GifFile(benchmark::State& state) { EncodeFile(state, kAnimationGif); }
void ApngFile(benchmark::State& state) { EncodeFile(state, kAnimationApng); }

// Every frame of a motion, whole, and the table they share.
struct Frames {
  uint32_t width = 0, height = 0;
  std::vector<std::vector<uint8_t>> pixels;  // palette indices, rows width apart
  GifColours colours;
  std::vector<uint8_t> rgb;
};

Frames AllFrames(tfx_motion kind) {
  Animation a = Make(kind);
  RenderPlan plan;
  PlanRender(&a.settings, kLine, strlen(kLine), &plan);
  std::vector<uint64_t> workspace(plan.workspaceBytes / 8 + 1);
  Frames f;
  f.width = plan.width;
  f.height = plan.height;
  bool used[256] = {};
  IndexedPicture picture;
  for (uint32_t n = 0; n < a.motion.frames; ++n) {
    a.settings.frame = n;
    ComposePicture(&a.settings, kLine, strlen(kLine), workspace.data(), &picture);
    NoteColours(picture, used);
    std::vector<uint8_t> frame(size_t{f.width} * f.height);
    for (uint32_t y = 0; y < f.height; ++y) memcpy(&frame[size_t{y} * f.width], picture.pixels + y * picture.stride, f.width);
    f.pixels.push_back(frame);
  }
  f.rgb.assign(picture.colourTable, picture.colourTable + 768);
  UsedPalette palette;
  PlanUsedPalette(used, picture.colourTable, picture.transparent, &palette);
  GifPlanColours(palette, picture.colourTable, &f.colours);
  tfx_font_free(a.font);
  return f;
}

// Our coder on each frame whole: a file of one frame each, less the bytes
// of the file's head and trailer.
void OwnLzw(benchmark::State& state) {
  Frames f = AllFrames(static_cast<tfx_motion>(state.range(0)));
  std::vector<uint64_t> workspace(GifWorkspaceBytes(f.width, f.height) / 8 + 1);
  std::vector<uint8_t> file;
  size_t bytes = 0;
  GifWriter writer;
  file.clear();
  GifBegin(&writer, f.width, f.height, &f.colours, false, workspace.data(), Collect, &file);
  GifFinish(&writer);
  const size_t frame = file.size();
  for (auto _ : state) {
    bytes = 0;
    for (const std::vector<uint8_t>& pixels : f.pixels) {
      file.clear();
      IndexedPicture picture = {pixels.data(), f.width, f.height, f.width, f.rgb.data(), 8, -1};
      GifBegin(&writer, f.width, f.height, &f.colours, false, workspace.data(), Collect, &file);
      GifAddFrame(&writer, picture, nullptr, 10);
      GifFinish(&writer);
      bytes += file.size() - frame;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * f.pixels.size());
  state.counters["bytes_per_frame"] = double(bytes) / f.pixels.size();
}

#ifdef TEXTFX_HAVE_GIFLIB
int GiflibOutput(GifFileType* gif, const GifByteType* bytes, int length) {
  Collect(gif->UserData, bytes, size_t(length));
  return length;
}

// giflib's coder on the same whole frames, codes and table: one image each
// after the same graphic control block, less the head and trailer.
void GiflibLzw(benchmark::State& state) {
  Frames f = AllFrames(static_cast<tfx_motion>(state.range(0)));
  std::vector<GifColorType> entries(size_t{1} << f.colours.bits);
  for (unsigned i = 0; i < f.colours.count; ++i) {
    entries[i] = GifColorType{f.colours.rgb[3 * i], f.colours.rgb[3 * i + 1], f.colours.rgb[3 * i + 2]};
  }
  std::vector<uint8_t> file, row(f.width);
  // One frame's file: its head and trailer alone, or with the image.
  auto encode = [&](const std::vector<uint8_t>* pixels) {
    file.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(&file, GiflibOutput, &error);
    ColorMapObject* map = GifMakeMapObject(int(entries.size()), entries.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, int(f.width), int(f.height), int(f.colours.bits), 0, map);
    if (pixels) {
      GraphicsControlBlock control = {1, false, 10, f.colours.transparent};
      GifByteType extension[4];
      EGifGCBToExtension(&control, extension);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
      EGifPutImageDesc(gif, 0, 0, int(f.width), int(f.height), false, nullptr);
      for (uint32_t y = 0; y < f.height; ++y) {
        for (uint32_t x = 0; x < f.width; ++x) row[x] = f.colours.code[(*pixels)[size_t{y} * f.width + x]];
        EGifPutLine(gif, row.data(), int(f.width));
      }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return file.size();
  };
  const size_t head = encode(nullptr);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::vector<uint8_t>& pixels : f.pixels) bytes += encode(&pixels) - head;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * f.pixels.size());
  state.counters["bytes_per_frame"] = double(bytes) / f.pixels.size();
}
#endif

void Motions(benchmark::internal::Benchmark* b) {
  b->ArgName("motion");
  for (int m : {TFX_CYCLE, TFX_TYPEWRITER, TFX_WAVE, TFX_RAINBOW}) b->Arg(m);
}

BENCHMARK(DrawFrames)->Apply(Motions)->Unit(benchmark::kMillisecond);
BENCHMARK(GifFile)->Apply(Motions)->Unit(benchmark::kMillisecond);
BENCHMARK(ApngFile)->Apply(Motions)->Unit(benchmark::kMillisecond);
BENCHMARK(OwnLzw)->Apply(Motions)->Unit(benchmark::kMillisecond);
#ifdef TEXTFX_HAVE_GIFLIB
BENCHMARK(GiflibLzw)->Apply(Motions)->Unit(benchmark::kMillisecond);
#endif

// Each motion's GIF and its frames as PNG files.
bool WriteFrames(const std::string& folder) {
  for (int kind : {TFX_CYCLE, TFX_TYPEWRITER, TFX_WAVE, TFX_RAINBOW}) {
    Animation a = Make(static_cast<tfx_motion>(kind));
    const std::string name = folder + "/" + kMotionNames[kind];
    AnimationPlan plan;
    PlanAnimation(&a.settings, kLine, strlen(kLine), &a.motion, kAnimationGif, &plan);
    std::vector<uint64_t> workspace(plan.workspaceBytes / 8 + 1);
    std::vector<uint8_t> file;
    RenderAnimation(&a.settings, kLine, strlen(kLine), &a.motion, kAnimationGif, workspace.data(), Collect, &file);
    FILE* out = fopen((name + ".gif").c_str(), "wb");
    if (!out || fwrite(file.data(), 1, file.size(), out) != file.size() || fclose(out) != 0) return false;
    RenderPlan frame;
    PlanRender(&a.settings, kLine, strlen(kLine), &frame);
    std::vector<uint64_t> space(frame.workspaceBytes / 8 + 1);
    std::vector<uint8_t> png(frame.pngMostBytes);
    for (uint32_t n = 0; n < a.motion.frames; ++n) {
      a.settings.frame = n;
      size_t size = RenderPng(&a.settings, kLine, strlen(kLine), space.data(), png.data(), png.size());
      out = fopen((name + "-" + std::to_string(n) + ".png").c_str(), "wb");
      if (!out || fwrite(png.data(), 1, size, out) != size || fclose(out) != 0) return false;
    }
    printf("%s %u\n", kMotionNames[kind], a.motion.frames);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], "--write-frames=", 15) == 0) return WriteFrames(argv[i] + 15) ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
