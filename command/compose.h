// SPDX-License-Identifier: Zlib
#pragma once

// The picture textfx-render makes of a text, shared by the command and the
// web playground so that both give the same bytes: the text's lines laid
// out one line height apart, wrapped and aligned, drawn with tfx_draw (or,
// in colours other than a palette's ramp, tfx_draw_rgba) on a canvas of
// exactly the pixels they light plus a margin, or on a backdrop, over a
// background, enlarged by whole factors, and written as a PNG (indexed
// where its colours fit 256, else truecolour) or as terminal text. Nothing here touches files, the terminal or the clock,
// and nothing allocates: the caller asks PlanRender for the sizes and
// hands in the memory.
//
// Layout:
// - "\n" ends a line; each line's pen is one line height (the font's
//   height, twice that in the quadruple styles) below the one before.
// - With a wrap width, a line whose lit pixels (tfx_measure's box) are
//   wider is broken after its last word that fits, the spaces at the break
//   dropped; a first word that alone is wider is broken between characters
//   (at least one a line).
// - Alignment: left puts every line's pen at the same column, so leading
//   spaces indent; centre and right place each line's box within the
//   widest line's box (centring rounds left).
// - The canvas is the union of the lines' boxes (text that lights nothing
//   has none), plus margin pixels on every side, then scale times larger in
//   both directions; a canvas that comes out empty is 1x1.
// - Background: transparent, or a colour, or a backdrop picture. A
//   backdrop is the canvas, the text placed on it at a point or by a
//   gravity (the margin then keeps it from the edges), or, tiled, it is
//   laid from the canvas's top-left corner and repeated; before scaling.

#include <stddef.h>
#include <stdint.h>

#include "encoders/ansi.h"
#include "encoders/png_writer.h"
#include "styles.h"
#include "textfx/textfx.h"

enum Align : uint8_t { kAlignLeft, kAlignCentre, kAlignRight };

// The ten styles by the names the command takes, in the order of the
// demo's sample page, each with its colour there; the three centred ones
// are their plain style aligned to the centre.
struct StyleName {
  const char* name;
  tfx_style style;
  bool centred;
  uint8_t colour;
};
extern const StyleName kStyleNames[kStyleCount];
// The entry of that name, or null.
const StyleName* FindStyleName(const char* name);

// A wrap width in the picture's pixels, after scaling (textfx-render's -w),
// as RenderSettings takes it, before: 0 (no wrapping) stays 0, and a width
// narrower than one scaled pixel is 1.
uint32_t UnscaledWrapWidth(uint32_t width, uint32_t scale);

extern "C" {

struct RenderSettings {
  const tfx_font* font;  // not null
  tfx_style style;
  uint8_t colour;
  uint8_t align;          // an Align
  uint32_t wrapWidth;     // in pixels before scaling; 0 for no wrapping
  uint32_t margin;        // in pixels before scaling, on every side
  uint32_t scale;         // 1 or more
  int background;         // -1 transparent, else the index 0-255 under the text
  // A picture of backdropWidth x backdropHeight under the text instead of
  // the background: indices through the palette, or (backdropRgba) RGBA
  // pixels, 4 bytes each, rows 4 * backdropWidth bytes apart; null for none.
  const uint8_t* backdrop;
  uint32_t backdropWidth, backdropHeight;
  // 256 entries of red, green, blue, 8 bits each; null for the demo's
  // (tfx_palette_builtin's "demo").
  const uint8_t* palette;
  // Frame `frame` of this animation, or null for the still text. The
  // layout and the canvas are those of every frame at once (each line's
  // tfx_measure_frames), so all frames of one animation have one size; the
  // characters_before and more_follows fields are the layout's own.
  const tfx_animation* animation = nullptr;
  uint32_t frame = 0;
  // What deflates RenderPng's rows; null for our own deflate, whose
  // workspace is then in the plan's.
  const PngCompressor* compressor = nullptr;
  // A colour under the text instead of the background index, or null.
  const tfx_rgba* backgroundColour = nullptr;
  const uint8_t* backdropRgba = nullptr;
  // Where the text goes on a backdrop (a Placement): tiled, at (atX, atY)
  // (the top-left of its lit pixels, in backdrop pixels), or by gravity.
  uint8_t placement = 0;
  uint8_t gravity = 0;  // a Gravity
  int32_t atX = 0, atY = 0;
  // The text's colours (tfx_draw_rgba's), or null for the palette's ramp
  // from colour with shadows in entry 0, as tfx_draw writes it. Its palette
  // and colour are the two above; a rainbow's period of 0 goes once round
  // across the text's lit pixels, from red at their top-left corner. Not
  // with an animation, whose frames are the palette's.
  const tfx_paint* paint = nullptr;
};

enum Placement : uint8_t { kPlaceTiled, kPlaceAt, kPlaceGravity };
// Compass points, from the top-left corner by rows: column gravity % 3
// (0 left, 1 centre, 2 right), row gravity / 3.
enum Gravity : uint8_t {
  kNorthWest, kNorth, kNorthEast, kWest, kCentre, kEast, kSouthWest, kSouth, kSouthEast
};

// The result of PlanRender: the picture's size and the memory the other
// entries need for it.
struct RenderPlan {
  uint32_t width, height;  // after scaling
  size_t workspaceBytes;   // for RenderPng and RenderAnsi
  size_t pngMostBytes;     // the most RenderPng writes
  size_t ansiMostBytes;    // the most RenderAnsi writes
  uint64_t characters;     // with an animation, the characters its lines type; else 0
  // For StreamPng and StreamAnsiPicture, which draw a band of rows at a
  // time; 0 where the picture is not drawn so (one drawn in RGBA, and
  // animations' frames, are drawn whole).
  size_t bandWorkspaceBytes;
};

// Status of PlanRender.
enum { kRenderOk = 0, kRenderTooLarge = 1 };

// Lays the text out (length bytes of UTF-8) and fills plan. Returns
// kRenderOk, or kRenderTooLarge when the canvas's rows, one byte longer
// each, would pass 2^30 bytes.
int PlanRender(const RenderSettings* settings, const char* text, size_t length, RenderPlan* plan);

// Draws the text and writes it as a PNG file into out (capacity bytes, at
// least plan.pngMostBytes for the same settings and text). workspace:
// plan.workspaceBytes bytes, aligned for uint32_t (malloc's are). Returns
// the file's length; 0 if PlanRender would fail or out is too small.
size_t RenderPng(const RenderSettings* settings, const char* text, size_t length, void* workspace, uint8_t* out,
                 size_t capacity);

// The same picture as terminal text (see ansi.h) into out, which needs
// plan.ansiMostBytes; colours is an AnsiColours. With kAnsiNone the
// background and backdrop are left out: a cell shows the text's pixels
// (shadows too) against nothing. Returns the text's length, 0 on failure.
size_t RenderAnsi(const RenderSettings* settings, const char* text, size_t length, int colours, void* workspace,
                  char* out, size_t capacity);

}  // extern "C"

// The picture RenderAnsi encodes with those colours, for a caller that
// encodes it itself, in pieces (StreamAnsi); as ComposePicture otherwise.
bool ComposeAnsiPicture(const RenderSettings* settings, const char* text, size_t length, int colours,
                        void* workspace, IndexedPicture* picture);

// The PNG file of RenderPng (in a piece compressor's bytes) or the text of
// RenderAnsi, drawn and encoded a band of rows at a time, so that no more
// than a band of the picture is ever held: the bytes go to sink as they
// are made. workspace: plan.bandWorkspaceBytes (not 0). False if PlanRender
// would fail or the compressor did.
bool StreamPng(const RenderSettings* settings, const char* text, size_t length, void* workspace,
               const PngPieceCompressor& compressor, ByteSink sink, void* context);
bool StreamAnsiPicture(const RenderSettings* settings, const char* text, size_t length, int colours,
                       void* workspace, ByteSink sink, void* context);

// The picture itself, for the command's terminal output and the tests:
// draws into workspace (plan.workspaceBytes) and describes the result in
// picture, whose pixels and rgb point into workspace and settings. The
// rows are width + 1 bytes apart, starting one byte in. A picture of more
// than 256 colours (a photograph's, a long rainbow's) is given in the 256
// most used of them at 5 bits a component, each pixel the nearest of
// those. Returns false if PlanRender would fail.
bool ComposePicture(const RenderSettings* settings, const char* text, size_t length, void* workspace,
                    IndexedPicture* picture);
