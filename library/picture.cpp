// SPDX-License-Identifier: Zlib
// tfx_render_png and its kin: textfx-render's own picture making
// (command/compose.h) behind the C interface, so that the command, the
// playground and the bindings over this library give the same pictures.

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#pragma GCC visibility push(default)
#include "textfx/textfx.h"
#pragma GCC visibility pop

#include "compose.h"
#include "encoders/dac.h"
#include "native_compressor.h"

namespace {

// The fields an older caller's struct has for certain.
const size_t kFirstSize = offsetof(tfx_picture, palette) + sizeof(const uint8_t*);

// The settings as compose.h takes them, with the built-in font where the
// caller names none; a call's state, freed by Finish.
struct Job {
  RenderSettings settings;
  // Null when the caller gave a font, so Finish frees only a font that Start made and leaves the
  // caller's alone.
  tfx_font* builtin;
  PngCompressor compressor;
  // Set only once OpenNativeCompressor has succeeded; Finish reads it so as not to close a
  // compressor that never opened.
  bool compressing;
  RenderPlan plan;
  void* workspace;
};

// With compress, the PNG's compressor is opened and planned for too.
int Start(const tfx_picture* picture, const char* utf8, size_t length, bool compress, Job* job) {
  *job = Job{};
  // The job is already zeroed here, so a caller may pass it to Finish after any of the early
  // returns below. The size test precedes every other read of the struct, since a shorter one may
  // end before palette.
  if (!picture || !utf8 || picture->size < kFirstSize) return TFX_ERROR_ARGUMENT;
  const tfx_picture& p = *picture;
  // The cast turns a negative style into a huge unsigned value, so one comparison rejects both
  // ends: -1 becomes 4294967295 with a 32-bit int. The colour and align limits also keep the
  // uint8_t casts below from dropping bits.
  if (static_cast<unsigned>(p.style) > TFX_MIRRORED || p.colour < 0 || p.colour > 255 ||
      p.align < TFX_ALIGN_LEFT || p.align > TFX_ALIGN_RIGHT || p.scale < 1 || p.scale > 64 ||
      p.background < -1 || p.background > 255 ||
      (p.backdrop && (p.backdrop_width == 0 || p.backdrop_height == 0))) {
    return TFX_ERROR_ARGUMENT;
  }
  job->builtin = p.font ? nullptr : tfx_font_builtin("vga");
  if (!p.font && !job->builtin) return TFX_ERROR_MEMORY;
  RenderSettings& settings = job->settings;
  settings.font = p.font ? p.font : job->builtin;
  settings.style = p.style;
  settings.colour = static_cast<uint8_t>(p.colour);
  settings.align = static_cast<uint8_t>(p.align);
  settings.wrapWidth = p.wrap_width;
  settings.margin = p.margin;
  settings.scale = p.scale;
  settings.background = p.background;
  settings.backdrop = p.backdrop;
  // A size given without a backdrop is not checked above, so it is dropped here and not passed on.
  settings.backdropWidth = p.backdrop ? p.backdrop_width : 0;
  settings.backdropHeight = p.backdrop ? p.backdrop_height : 0;
  settings.palette = p.palette;
  if (compress) {
    if (!(job->compressing = OpenNativeCompressor(&job->compressor))) return TFX_ERROR_MEMORY;
    // This points into *job itself, so a Job must not be copied or moved once Start has filled it.
    settings.compressor = &job->compressor;
  }
  if (PlanRender(&settings, utf8, length, &job->plan) != kRenderOk) return TFX_ERROR_PICTURE_TOO_LARGE;
  // malloc(0) may return null, which the next line would take for a lack of memory, so at least
  // one byte is asked for.
  job->workspace = malloc(job->plan.workspaceBytes ? job->plan.workspaceBytes : 1);
  return job->workspace ? TFX_OK : TFX_ERROR_MEMORY;
}

// Works on a job that Start left half made: freeing null does nothing, for the workspace and the
// font alike.
void Finish(Job* job) {
  free(job->workspace);
  if (job->compressing) CloseNativeCompressor(&job->compressor);
  tfx_font_free(job->builtin);
}

// Ends a call that wrote written bytes into out, a block with room for far
// more: on success hands the caller the bytes, in a block of their own size
// where realloc gives one; else frees out. Returns result.
int Hand(Job* job, int result, void* out, size_t written, void** block, size_t* size) {
  // The output has its own block, apart from the workspace, so the job can be released first on
  // both paths.
  Finish(job);
  if (result != TFX_OK) {
    free(out);
    return result;
  }
  // If realloc fails, the old block stays valid and is handed over at its full size, so the call
  // still succeeds. Asking for at least one byte avoids realloc with size 0, which may free the
  // block.
  void* fitted = realloc(out, written ? written : 1);
  *block = fitted ? fitted : out;
  *size = written;
  return TFX_OK;
}

}  // namespace

extern "C" {

int tfx_picture_style_count(void) { return kStyleCount; }

const char* tfx_picture_style_name(int n) { return n >= 0 && n < kStyleCount ? kStyleNames[n].name : nullptr; }

// On an unknown or null name *picture is left untouched. On success the font stays null, which
// makes Start take the built-in one.
int tfx_picture_defaults(const char* style_name, tfx_picture* picture) {
  const StyleName* style = style_name ? FindStyleName(style_name) : nullptr;
  if (!style || !picture) return TFX_ERROR_ARGUMENT;
  *picture = tfx_picture{};
  picture->size = sizeof(tfx_picture);
  picture->style = style->style;
  picture->colour = style->colour;
  picture->align = style->centred ? TFX_ALIGN_CENTRE : TFX_ALIGN_LEFT;
  picture->scale = 1;
  picture->background = -1;
  return TFX_OK;
}

int tfx_render_png(const tfx_picture* picture, const char* utf8, size_t length, uint8_t** png, size_t* png_size) {
  if (!png || !png_size) return TFX_ERROR_ARGUMENT;
  Job job;
  int result = Start(picture, utf8, length, true, &job);
  uint8_t* out = nullptr;
  size_t written = 0;
  // The order matters: drawing starts only when Start succeeded and the block exists. A count of 0
  // from RenderPng means failure, and Hand then frees out.
  if (result == TFX_OK &&
      (!(out = static_cast<uint8_t*>(malloc(job.plan.pngMostBytes))) ||
       (written = RenderPng(&job.settings, utf8, length, job.workspace, out, job.plan.pngMostBytes)) == 0)) {
    result = TFX_ERROR_MEMORY;
  }
  void* block = nullptr;
  result = Hand(&job, result, out, written, &block, png_size);
  // Both outputs change only on success, as Hand writes png_size only then.
  if (result == TFX_OK) *png = static_cast<uint8_t*>(block);
  return result;
}

int tfx_render_indices(const tfx_picture* picture, const char* utf8, size_t length, uint8_t** indices,
                       uint32_t* width, uint32_t* height, uint8_t rgb[768], int* transparent) {
  if (!indices || !width || !height || !rgb || !transparent) return TFX_ERROR_ARGUMENT;
  Job job;
  int result = Start(picture, utf8, length, false, &job);
  IndexedPicture canvas;
  uint8_t* out = nullptr;
  // After a failed compose, result is no longer TFX_OK, but this chain has already ended, so
  // nothing is allocated. The width is widened to size_t before the multiplication.
  if (result == TFX_OK && !ComposePicture(&job.settings, utf8, length, job.workspace, &canvas)) {
    result = TFX_ERROR_PICTURE_TOO_LARGE;
  } else if (result == TFX_OK && !(out = static_cast<uint8_t*>(malloc(size_t{canvas.width} * canvas.height)))) {
    result = TFX_ERROR_MEMORY;
  }
  if (result == TFX_OK) {
    for (uint32_t y = 0; y < canvas.height; ++y) {
      // Copied row by row because canvas rows lie stride apart, while the caller's are packed: at
      // width 100, row 3 starts at byte 300.
      memcpy(out + size_t{y} * canvas.width, canvas.pixels + y * canvas.stride, canvas.width);
    }
    for (int i = 0; i < 768; ++i) {
      // A table with 6-bit components is widened, so the caller gets one form for all 256 colours
      // of three bytes.
      rgb[i] = canvas.componentBits == 6 ? WidenDacComponent(canvas.colourTable[i]) : canvas.colourTable[i];
    }
    *indices = out;
    *width = canvas.width;
    *height = canvas.height;
    *transparent = canvas.transparent;
  }
  // Comes after the last read of canvas, which was composed with job.workspace.
  Finish(&job);
  return result;
}

int tfx_render_ansi(const tfx_picture* picture, const char* utf8, size_t length, tfx_ansi_colours colours,
                    char** text, size_t* text_size) {
  if (!text || !text_size || static_cast<unsigned>(colours) > TFX_ANSI_NONE) return TFX_ERROR_ARGUMENT;
  Job job;
  int result = Start(picture, utf8, length, false, &job);
  char* out = nullptr;
  size_t written = 0;
  // The block has at least one byte even when the plan says 0, but RenderAnsi is still given the
  // planned limit.
  if (result == TFX_OK &&
      (!(out = static_cast<char*>(malloc(job.plan.ansiMostBytes ? job.plan.ansiMostBytes : 1))) ||
       (written = RenderAnsi(&job.settings, utf8, length, colours, job.workspace, out, job.plan.ansiMostBytes)) ==
           0)) {
    result = TFX_ERROR_MEMORY;
  }
  void* block = nullptr;
  result = Hand(&job, result, out, written, &block, text_size);
  if (result == TFX_OK) *text = static_cast<char*>(block);
  return result;
}

}  // extern "C"
