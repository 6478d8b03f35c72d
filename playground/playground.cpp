// SPDX-License-Identifier: Zlib
// The playground's program: textfx-render's picture making (command/
// compose.h) and the library, behind a few calls for the page's script,
// which keeps nothing but the settings it reads from its controls. Every
// picture, PNG file and terminal text is made here, by the same code as the
// command's, so the page's bytes are the command's.
//
// One picture at a time: each Render call replaces the last one's memory.
// Pointers handed to the page stay good until the next call that makes or
// loads something. There is no main: the page starts with
// PlaygroundSetPalette(null) and a font.

#include <emscripten.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "animation_file.h"
#include "compose.h"
#include "textfx/textfx.h"

namespace {

// What the page asks for with each picture: RGBA pixels, the PNG file,
// the terminal text in 24-bit colour (-E ansi) or without colours (-E
// utf8), or only the picture's size.
enum Output : uint8_t { kPicture, kPng, kAnsi, kBlocks, kSize };

const size_t kMostMissing = 32;

struct PlaygroundState {
  tfx_font* font;
  bool ownPalette;
  uint8_t palette[768];   // 8-bit red, green, blue: the one in effect
  uint8_t* backdrop;      // 64000 indices, or null
  void* workspace;        // the last picture's
  void* output;           // the last PNG, terminal text or RGBA picture
  uint32_t width, height; // the last picture's, after scaling
  bool painted;           // the text in paint's colours, not the palette's ramp
  tfx_paint paint;
  tfx_rgba stops[TFX_MOST_STOPS];
  uint32_t missing[kMostMissing];  // the characters the font lacks, found last
  int motion = -1;        // the pictures are frame `frame` of this tfx_motion; -1: still
  uint32_t frame;
  uint32_t frames, fps;   // the last picture's animation's, with its text
};
PlaygroundState playground;

void Release(void*& block) {
  free(block);
  block = nullptr;
}

// The settings of a picture as PlaygroundRender takes them, as
// textfx-render takes the same options.
RenderSettings SettingsFor(int n, int colour, int align, int wrap, int scale, int background) {
  RenderSettings settings = {};
  settings.font = playground.font;
  settings.style = kStyleNames[n].style;
  settings.colour = static_cast<uint8_t>(colour);
  settings.align = static_cast<uint8_t>(align);
  settings.wrapWidth = static_cast<uint32_t>(wrap);
  settings.scale = static_cast<uint32_t>(scale);
  settings.background = background == 256 ? -1 : background;
  if (background == 256 && playground.backdrop) {
    settings.backdrop = playground.backdrop;
    settings.backdropWidth = 320;
    settings.backdropHeight = 200;
  }
  settings.palette = playground.ownPalette ? playground.palette : nullptr;
  settings.paint = playground.painted ? &playground.paint : nullptr;
  return settings;
}

// The current motion, with its defaults as textfx-render's for the text.
void MotionFor(const RenderSettings& settings, const char* text, size_t length, Motion* motion) {
  DefaultMotion(static_cast<tfx_motion>(playground.motion), motion);
  FinishMotion(&settings, text, length, motion);
  playground.frames = motion->frames;
  playground.fps = motion->fps;
}

bool Gather(void* context, const uint8_t* bytes, size_t length) {
  PlaygroundState* state = static_cast<PlaygroundState*>(context);
  size_t* size = static_cast<size_t*>(state->output);
  void* grown = realloc(state->output, sizeof(size_t) + *size + length);
  if (!grown) return false;
  state->output = grown;
  size = static_cast<size_t*>(grown);
  memcpy(static_cast<uint8_t*>(grown) + sizeof(size_t) + *size, bytes, length);
  *size += length;
  return true;
}

}  // namespace

extern "C" {

// Makes "vga" or "broadway" current. False when there is no such font or no
// memory, and the font before stays.
EMSCRIPTEN_KEEPALIVE bool PlaygroundUseBuiltinFont(const char* name) {
  tfx_font* font = tfx_font_builtin(name);
  if (!font) return false;
  tfx_font_free(playground.font);
  playground.font = font;
  return true;
}

// Makes the font file of size bytes current (the page has gunzipped it).
// Returns 0, or the library's error code, and the font before stays.
EMSCRIPTEN_KEEPALIVE int PlaygroundLoadFont(const uint8_t* bytes, size_t size) {
  int error = TFX_OK;
  tfx_font* font = tfx_font_load(bytes, size, &error);
  if (!font) return error;
  tfx_font_free(playground.font);
  playground.font = font;
  return TFX_OK;
}

EMSCRIPTEN_KEEPALIVE const char* PlaygroundErrorText(int error) { return tfx_error_text(error); }

// The colours: a palette file of 768 bytes of 6-bit red, green and blue,
// as textfx-render --palette reads them, or the demo's own for a null one.
// False, keeping the palette before, for a file that is no palette.
EMSCRIPTEN_KEEPALIVE bool PlaygroundSetPalette(const uint8_t* bytes, size_t size) {
  if (bytes && !tfx_palette_load(bytes, size, playground.palette)) return false;
  if (!bytes) tfx_palette_builtin("demo", playground.palette);
  playground.ownPalette = bytes != nullptr;
  return true;
}

// Makes the library's palette of that name ("demo", "vga") current; false
// for another name, and the palette before stays.
EMSCRIPTEN_KEEPALIVE bool PlaygroundUseBuiltinPalette(const char* name) {
  uint8_t table[768];
  if (!tfx_palette_builtin(name, table)) return false;
  memcpy(playground.palette, table, sizeof table);
  playground.ownPalette = true;
  return true;
}

// The text's colours: fill a tfx_fill, with count colours (RGBA, 4 bytes
// each) for it: one for TFX_FILL_SOLID, 2 to TFX_MOST_STOPS for
// TFX_FILL_GRADIENT, none for TFX_FILL_RAINBOW and TFX_FILL_PALETTE (the
// palette's ramp from the colour index). As textfx-render's -c COLOUR,
// --gradient and --rainbow. False, the colours before staying, for a count
// the fill does not take.
EMSCRIPTEN_KEEPALIVE bool PlaygroundSetPaint(int fill, const tfx_rgba* colours, int count) {
  bool fits = fill == TFX_FILL_SOLID      ? count == 1
              : fill == TFX_FILL_GRADIENT ? count >= 2 && count <= TFX_MOST_STOPS
                                          : fill == TFX_FILL_RAINBOW || fill == TFX_FILL_PALETTE;
  if (!fits) return false;
  playground.paint = tfx_paint{};
  playground.paint.fill = static_cast<tfx_fill>(fill);
  if (fill == TFX_FILL_SOLID) playground.paint.solid = colours[0];
  memcpy(playground.stops, colours, sizeof(tfx_rgba) * (fill == TFX_FILL_GRADIENT ? count : 0));
  playground.paint.stops = playground.stops;
  playground.paint.stop_count = fill == TFX_FILL_GRADIENT ? count : 0;
  playground.painted = fill != TFX_FILL_PALETTE;
  return true;
}

// The palette in effect, 768 bytes of 8-bit red, green and blue.
EMSCRIPTEN_KEEPALIVE const uint8_t* PlaygroundColours() { return playground.palette; }

// The backdrop under the text: 64000 indices, a 320x200 picture as the
// demo's tex.scr, copied; null for none. False when memory runs out or the
// file is short, and there is then no backdrop.
EMSCRIPTEN_KEEPALIVE bool PlaygroundSetBackdrop(const uint8_t* bytes, size_t size) {
  free(playground.backdrop);
  playground.backdrop = nullptr;
  if (!bytes) return true;
  if (size < 64000 || !(playground.backdrop = static_cast<uint8_t*>(malloc(64000)))) return false;
  memcpy(playground.backdrop, bytes, 64000);
  return true;
}

// The name and the sample page's colour of style n (0-9), null past them.
EMSCRIPTEN_KEEPALIVE const char* PlaygroundStyleName(int n) {
  return n >= 0 && n < kStyleCount ? kStyleNames[n].name : nullptr;
}
EMSCRIPTEN_KEEPALIVE int PlaygroundStyleColour(int n) { return kStyleNames[n].colour; }
EMSCRIPTEN_KEEPALIVE bool PlaygroundStyleCentred(int n) { return kStyleNames[n].centred; }

// textfx-render's -w: a width in the picture's pixels at that scale, as
// PlaygroundRender's wrap takes it.
EMSCRIPTEN_KEEPALIVE uint32_t PlaygroundUnscaledWidth(uint32_t width, uint32_t scale) {
  return UnscaledWrapWidth(width, scale);
}

// Makes length bytes of UTF-8 text in style n (0-9) with the current font,
// palette and backdrop, as textfx-render would with the same options and no
// margin: background -1 transparent, 0-255 an index, 256 the backdrop;
// align an Align; wrap the layout's wrap width in pixels before scaling (0
// none; see PlaygroundUnscaledWidth); scale 1-8. output: an Output, kPicture
// for RGBA pixels (alpha 0 where transparent) of PlaygroundWidth() x
// PlaygroundHeight(). Returns the output, with its length in *size, or null
// (kSize always; no font, too large a picture, no memory, or kPicture past
// a canvas's 32767 pixels a side or 2^28 in all). PlaygroundWidth() and
// PlaygroundHeight() give the picture's size once it is planned, even where
// it is not made, and 0 where it cannot be.
EMSCRIPTEN_KEEPALIVE const uint8_t* PlaygroundRender(const char* text, size_t length, int n, int colour,
                                                     int align, int wrap, int scale, int background, int output,
                                                     size_t* size) {
  Release(playground.workspace);
  Release(playground.output);
  playground.width = playground.height = 0;
  if (!playground.font || n < 0 || n >= 10) return nullptr;
  RenderSettings settings = SettingsFor(n, colour, align, wrap, scale, background);
  Motion motion;
  if (playground.motion >= 0) {
    MotionFor(settings, text, length, &motion);
    settings.animation = &motion.animation;
    settings.frame = playground.frame % motion.frames;
  }
  RenderPlan plan;
  if (PlanRender(&settings, text, length, &plan) != kRenderOk) return nullptr;
  playground.width = plan.width;
  playground.height = plan.height;
  if (output == kSize) return nullptr;
  // The most a canvas takes in Chromium: pixels past it would grow the
  // memory by gigabytes for nothing. The PNG has no such limit.
  if (output == kPicture &&
      (plan.width > 32767 || plan.height > 32767 || uint64_t{plan.width} * plan.height > 268435456)) {
    return nullptr;
  }
  size_t capacity = output == kPng    ? plan.pngMostBytes
                    : output != kPicture ? plan.ansiMostBytes
                                      : size_t{plan.width} * plan.height * 4;
  playground.workspace = malloc(plan.workspaceBytes);
  playground.output = malloc(capacity);
  if (!playground.workspace || !playground.output) return nullptr;
  uint8_t* out = static_cast<uint8_t*>(playground.output);
  if (output == kPng) {
    *size = RenderPng(&settings, text, length, playground.workspace, out, capacity);
  } else if (output != kPicture) {
    *size = RenderAnsi(&settings, text, length, output == kAnsi ? kAnsiTruecolour : kAnsiNone, playground.workspace,
                       reinterpret_cast<char*>(out), capacity);
  } else {
    IndexedPicture picture;
    if (!ComposePicture(&settings, text, length, playground.workspace, &picture)) return nullptr;
    for (uint32_t y = 0; y < picture.height; ++y) {
      const uint8_t* row = picture.pixels + y * picture.stride;
      for (uint32_t x = 0; x < picture.width; ++x, out += 4) {
        const uint8_t* rgb = picture.colourTable + 3 * row[x];
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
        out[3] = row[x] == picture.transparent ? 0 : 0xFF;
      }
    }
    *size = capacity;
  }
  return *size ? static_cast<uint8_t*>(playground.output) : nullptr;
}

// The characters of length bytes of UTF-8 text that the current font
// lacks (tfx_font_missing's), each once, in the order they come: how many,
// up to kMostMissing, with their code points at PlaygroundMissingCodes().
EMSCRIPTEN_KEEPALIVE size_t PlaygroundMissing(const char* text, size_t length) {
  if (!playground.font) return 0;
  return tfx_font_missing(playground.font, text, length, playground.missing, kMostMissing);
}
EMSCRIPTEN_KEEPALIVE const uint32_t* PlaygroundMissingCodes() { return playground.missing; }

// The pictures as frames of --animate's motion (0-3, the order of
// kMotionNames; -1 for the still picture), frame n of it (taken modulo its
// length); the length and rate PlaygroundRender last found for its text.
EMSCRIPTEN_KEEPALIVE void PlaygroundSetMotion(int motion) { playground.motion = motion >= 0 && motion < 4 ? motion : -1; }
EMSCRIPTEN_KEEPALIVE void PlaygroundSetFrame(uint32_t n) { playground.frame = n; }
EMSCRIPTEN_KEEPALIVE uint32_t PlaygroundFrames() { return playground.frames; }
EMSCRIPTEN_KEEPALIVE uint32_t PlaygroundFps() { return playground.fps; }

// The whole animation of the current motion as a file, format 0 for GIF
// and 1 for APNG, with the settings PlaygroundRender takes: textfx-render's
// bytes for -E gif or apng with the same options. Null with no motion, for
// bounds passed or out of memory; *size its length.
EMSCRIPTEN_KEEPALIVE const uint8_t* PlaygroundAnimation(const char* text, size_t length, int n, int colour,
                                                        int align, int wrap, int scale, int background, int format,
                                                        size_t* size) {
  Release(playground.workspace);
  Release(playground.output);
  if (!playground.font || n < 0 || n >= 10 || playground.motion < 0) return nullptr;
  RenderSettings settings = SettingsFor(n, colour, align, wrap, scale, background);
  Motion motion;
  MotionFor(settings, text, length, &motion);
  const AnimationFormat form = format == 1 ? kAnimationApng : kAnimationGif;
  AnimationPlan plan;
  if (PlanAnimation(&settings, text, length, &motion, form, &plan) != kAnimationOk) return nullptr;
  playground.workspace = malloc(plan.workspaceBytes);
  playground.output = calloc(1, sizeof(size_t));
  if (!playground.workspace || !playground.output) return nullptr;
  if (RenderAnimation(&settings, text, length, &motion, form, playground.workspace, Gather, &playground) !=
      kAnimationWritten) {
    return nullptr;
  }
  *size = *static_cast<size_t*>(playground.output);
  return static_cast<uint8_t*>(playground.output) + sizeof(size_t);
}

EMSCRIPTEN_KEEPALIVE uint32_t PlaygroundWidth() { return playground.width; }
EMSCRIPTEN_KEEPALIVE uint32_t PlaygroundHeight() { return playground.height; }

}  // extern "C"
