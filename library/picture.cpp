// SPDX-License-Identifier: Zlib
// tfx_render_png: textfx-render's own picture making (command/compose.h)
// behind the C interface, so that the command, the playground and the
// bindings over this library give the same bytes.

#include <stddef.h>
#include <stdlib.h>

#pragma GCC visibility push(default)
#include "textfx/textfx.h"
#pragma GCC visibility pop

#include "compose.h"
#include "native_compressor.h"

namespace {

// The fields an older caller's struct has for certain.
const size_t kFirstSize = offsetof(tfx_picture, palette) + sizeof(const uint8_t*);

}  // namespace

extern "C" {

int tfx_picture_style_count(void) { return kStyleCount; }

const char* tfx_picture_style_name(int n) { return n >= 0 && n < kStyleCount ? kStyleNames[n].name : nullptr; }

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
  if (!picture || !utf8 || !png || !png_size || picture->size < kFirstSize) return TFX_ERROR_ARGUMENT;
  const tfx_picture& p = *picture;
  if (static_cast<unsigned>(p.style) > TFX_MIRRORED || p.colour < 0 || p.colour > 255 ||
      p.align < TFX_ALIGN_LEFT || p.align > TFX_ALIGN_RIGHT || p.scale < 1 || p.scale > 64 ||
      p.background < -1 || p.background > 255 ||
      (p.backdrop && (p.backdrop_width == 0 || p.backdrop_height == 0))) {
    return TFX_ERROR_ARGUMENT;
  }
  tfx_font* builtin = p.font ? nullptr : tfx_font_builtin("vga");
  if (!p.font && !builtin) return TFX_ERROR_MEMORY;
  RenderSettings settings = {};
  settings.font = p.font ? p.font : builtin;
  settings.style = p.style;
  settings.colour = static_cast<uint8_t>(p.colour);
  settings.align = static_cast<uint8_t>(p.align);
  settings.wrapWidth = p.wrap_width;
  settings.margin = p.margin;
  settings.scale = p.scale;
  settings.background = p.background;
  settings.backdrop = p.backdrop;
  settings.backdropWidth = p.backdrop ? p.backdrop_width : 0;
  settings.backdropHeight = p.backdrop ? p.backdrop_height : 0;
  settings.palette = p.palette;
  PngCompressor compressor = {};
  if (!OpenNativeCompressor(&compressor)) {
    tfx_font_free(builtin);
    return TFX_ERROR_MEMORY;
  }
  settings.compressor = &compressor;
  int result = TFX_OK;
  RenderPlan plan;
  void* workspace = nullptr;
  uint8_t* out = nullptr;
  size_t written = 0;
  if (PlanRender(&settings, utf8, length, &plan) != kRenderOk) {
    result = TFX_ERROR_PICTURE_TOO_LARGE;
  } else if (!(workspace = malloc(plan.workspaceBytes ? plan.workspaceBytes : 1)) ||
             !(out = static_cast<uint8_t*>(malloc(plan.pngMostBytes)))) {
    result = TFX_ERROR_MEMORY;
  } else if ((written = RenderPng(&settings, utf8, length, workspace, out, plan.pngMostBytes)) == 0) {
    result = TFX_ERROR_MEMORY;
  }
  free(workspace);
  CloseNativeCompressor(&compressor);
  tfx_font_free(builtin);
  if (result != TFX_OK) {
    free(out);
    return result;
  }
  // The most it could take is far more than it took.
  uint8_t* fitted = static_cast<uint8_t*>(realloc(out, written));
  *png = fitted ? fitted : out;
  *png_size = written;
  return TFX_OK;
}

}  // extern "C"
