// SPDX-License-Identifier: Zlib
#include "compose.h"

#include <string.h>


const StyleName kStyleNames[kStyleCount] = {
#define TEXTFX_STYLE_NAME(name, glyph, centred, colour, ...) {name, TFX_##glyph, centred, colour},
    TEXTFX_STYLES(TEXTFX_STYLE_NAME)
#undef TEXTFX_STYLE_NAME
};

const StyleName* FindStyleName(const char* name) {
  for (const StyleName& entry : kStyleNames) {
    const char* a = entry.name;
    const char* b = name;
    while (*a && *a == *b) ++a, ++b;
    if (*a == 0 && *b == 0) return &entry;
  }
  return nullptr;
}

uint32_t UnscaledWrapWidth(uint32_t width, uint32_t scale) { return width > 0 && width < scale ? 1 : width / scale; }

namespace {

const uint64_t kMostCanvasBytes = uint64_t{1} << 30;

bool Quadruple(tfx_style style) { return style == TFX_QUAD || style == TFX_DOTTED_QUAD; }

int LineHeight(const RenderSettings& s) { return tfx_font_height(s.font) * (Quadruple(s.style) ? 2 : 1); }

int OutlineWidth(const RenderSettings& s) { return s.paint ? s.paint->outline_width : 0; }

// A box grown by the outline's width on every side.
tfx_box Outlined(const RenderSettings& s, tfx_box box) {
  const int w = OutlineWidth(s);
  if (w > 0 && box.width > 0) box = tfx_box{box.x - w, box.y - w, box.width + 2 * w, box.height + 2 * w};
  return box;
}

// The box of a line in the canvas: that of every frame of the animation,
// its outline's included.
tfx_box LineBox(const RenderSettings& s, const char* text, size_t start, size_t end) {
  return Outlined(s, tfx_measure_frames(s.font, s.style, text + start, end - start, s.animation));
}

// One line as it is drawn: text[start..end), the box of its pixels from
// its pen (LineBox's). Its pen is one line height below the one before.
struct Line {
  size_t start, end;
  tfx_box box;
};

// A line being measured, character by character, against the wrap width.
struct Fitting {
  const char* text;  // the line's first byte
  bool wrap;
  int64_t most;      // the wrap width, less what the outline adds to a box
  bool lit;          // whether the box holds any pixel yet
  int64_t left, top, right, bottom;
  // The last word end seen: a space after a character that is not one, and
  // the box of the line up to it.
  bool wordEnd, wordLit;
  size_t wordEndAt;
  int64_t wordLeft, wordTop, wordRight, wordBottom;
  size_t breakAt;  // where the line ends when it is too wide; 0 while it fits
};

tfx_box BoxOf(bool lit, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  if (!lit) return tfx_box{0, 0, 0, 0};
  return tfx_box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top)};
}

// Adds one character to the line, or ends the line before it. A prefix's
// lit width only grows as characters are added, so the first character
// that makes it too wide ends the search.
int AddCharacter(void* context, const tfx_character* c) {
  Fitting& f = *static_cast<Fitting*>(context);
  if (c->offset > 0 && f.text[c->offset] == ' ' && f.text[c->offset - 1] != ' ') {
    f.wordEnd = true;
    f.wordEndAt = c->offset;
    f.wordLit = f.lit;
    f.wordLeft = f.left, f.wordTop = f.top, f.wordRight = f.right, f.wordBottom = f.bottom;
  }
  if (c->box.width <= 0 || c->box.height <= 0) return 1;
  int64_t left = c->pen + c->box.x, right = left + c->box.width;
  int64_t top = c->box.y, bottom = top + c->box.height;
  if (f.lit) {
    if (f.left < left) left = f.left;
    if (f.right > right) right = f.right;
    if (f.top < top) top = f.top;
    if (f.bottom > bottom) bottom = f.bottom;
  }
  if (f.wrap && c->offset > 0 && right - left > f.most) {
    f.breakAt = c->offset;
    return 0;
  }
  f.lit = true;
  f.left = left, f.top = top, f.right = right, f.bottom = bottom;
  return 1;
}

// Breaks the text into the lines it is drawn as, each measured as it is
// read, and hands each to add(line, last), in order: "\n" ends a line, and
// with a wrap width a line whose lit pixels (its outline's too) are wider
// breaks after its last word that fits, the spaces at the break dropped; a
// first word that alone is wider breaks between characters, at least one a
// line. Each character is measured once, and again only when it starts the
// next line.
template <class Add>
void BreakLines(const RenderSettings& s, const char* text, size_t length, Add&& add) {
  size_t at = 0;
  for (;;) {
    Fitting f = {};
    f.text = text + at;
    f.wrap = s.wrapWidth > 0;
    f.most = int64_t{s.wrapWidth} - 2 * OutlineWidth(s);
    size_t stop = at + tfx_measure_characters(s.font, s.style, text + at, length - at, AddCharacter, &f);
    Line line = {at, stop, BoxOf(f.lit, f.left, f.top, f.right, f.bottom)};
    size_t next = stop;
    if (f.breakAt > 0) {
      if (f.wordEnd) {
        line.end = at + f.wordEndAt;
        line.box = BoxOf(f.wordLit, f.wordLeft, f.wordTop, f.wordRight, f.wordBottom);
      }
      next = line.end;
      while (next < length && text[next] == ' ') ++next;
    }
    line.box = s.animation ? LineBox(s, text, line.start, line.end) : Outlined(s, line.box);
    const bool last = next == length;
    add(line, last);
    if (last) return;
    at = text[next] == '\n' ? next + 1 : next;
  }
}

// Where the lines go: each line's pen, relative to the canvas's content
// (before the margin), and the content's size.
struct Layout {
  int widest;                  // the widest line's box
  int64_t left, top;           // the content's top-left, in pen coordinates
  int64_t width, height;       // the content's size; 0 when nothing is lit
  int64_t originX, originY;    // where the content's top-left lies on the canvas
  uint32_t canvasWidth, canvasHeight;  // before scaling, margins in
  uint32_t finalWidth, finalHeight;
  uint64_t characters;  // for an animation: the lines' characters
  size_t lines;         // how many, blank ones too
  // The rows every line's box lies within, from its pen.
  int64_t lineTop, lineBottom;
  bool tooLarge;
};

bool HasBackdrop(const RenderSettings& s) {
  return (s.backdrop || s.backdropRgba) && s.backdropWidth > 0 && s.backdropHeight > 0;
}

int PenX(const RenderSettings& s, const Layout& layout, const tfx_box& box) {
  if (s.align == kAlignCentre) return (layout.widest - box.width) / 2 - box.x;
  if (s.align == kAlignRight) return layout.widest - box.width - box.x;
  return 0;
}

// One walk over the lines: left-aligned lines share the pen's column, so
// their boxes are known where they stand; centred and right-aligned ones
// all lie within the widest line's box, which spans the content. With
// lines (room for as many as a walk without finds), each is kept there for
// the drawing.
Layout MakeLayout(const RenderSettings& s, const char* text, size_t length, Line* lines) {
  Layout layout = {};
  int64_t right = 0, bottom = 0;
  bool any = false;
  int64_t penY = 0;
  BreakLines(s, text, length, [&](const Line& line, bool) {
    if (lines) lines[layout.lines] = line;
    ++layout.lines;
    const tfx_box& box = line.box;
    if (s.animation) layout.characters += tfx_count_characters(s.font, text + line.start, line.end - line.start);
    if (box.width > 0 && box.height > 0) {
      if (!any || box.y < layout.lineTop) layout.lineTop = box.y;
      if (!any || box.y + box.height > layout.lineBottom) layout.lineBottom = box.y + box.height;
      int64_t x = box.x, y = penY + box.y;
      if (!any || x < layout.left) layout.left = x;
      if (!any || y < layout.top) layout.top = y;
      if (!any || x + box.width > right) right = x + box.width;
      if (!any || y + box.height > bottom) bottom = y + box.height;
      if (box.width > layout.widest) layout.widest = box.width;
      any = true;
    }
    penY += LineHeight(s);
  });
  if (any) {
    if (s.align != kAlignLeft) {
      layout.left = 0;
      right = layout.widest;
    }
    layout.width = right - layout.left;
    layout.height = bottom - layout.top;
  }
  uint64_t w = uint64_t(layout.width) + 2 * uint64_t{s.margin};
  uint64_t h = uint64_t(layout.height) + 2 * uint64_t{s.margin};
  layout.originX = layout.originY = s.margin;
  if (HasBackdrop(s) && s.placement != kPlaceTiled) {
    w = s.backdropWidth;
    h = s.backdropHeight;
    if (s.placement == kPlaceAt) {
      layout.originX = s.atX;
      layout.originY = s.atY;
    } else {
      // The margin keeps the text off the edges it is put against.
      const int64_t spareX = int64_t(w) - layout.width, spareY = int64_t(h) - layout.height;
      const int column = s.gravity % 3, row = s.gravity / 3;
      layout.originX = column == 0 ? s.margin : column == 1 ? spareX / 2 : spareX - s.margin;
      layout.originY = row == 0 ? s.margin : row == 1 ? spareY / 2 : spareY - s.margin;
    }
  }
  if (w == 0) w = 1;
  if (h == 0) h = 1;
  uint64_t scale = s.scale > 0 ? s.scale : 1;
  uint64_t fw = w * scale, fh = h * scale;
  if (fw >= kMostCanvasBytes || fh >= kMostCanvasBytes || (fw + 1) * fh > kMostCanvasBytes) {
    layout.tooLarge = true;
    return layout;
  }
  layout.canvasWidth = static_cast<uint32_t>(w);
  layout.canvasHeight = static_cast<uint32_t>(h);
  layout.finalWidth = static_cast<uint32_t>(fw);
  layout.finalHeight = static_cast<uint32_t>(fh);
  return layout;
}

// An index that no write of the style can make with the colour: the
// gradient takes colour - r - k for r + k up to 62, the shadows take 0.
uint8_t TransparentIndex(const RenderSettings& s) {
  bool taken[256] = {};
  if (s.style == TFX_FLAT) {
    taken[s.colour] = true;
  } else {
    int reach = tfx_font_width(s.font) + tfx_font_height(s.font) - 2;
    for (int j = 0; j <= reach; ++j) taken[(s.colour - j) & 0xFF] = true;
    taken[0] = true;
  }
  // A cycle moves the colours anywhere in its range; a rainbow takes all of
  // its own.
  if (s.animation && s.animation->motion == TFX_CYCLE) {
    for (int j = s.animation->first; j <= s.animation->last; ++j) taken[j] = true;
  }
  if (s.animation && s.animation->motion == TFX_RAINBOW) {
    const bool given = s.animation->first || s.animation->last;
    const int first = given ? s.animation->first : TFX_RAINBOW_FIRST, last = given ? s.animation->last : TFX_RAINBOW_LAST;
    for (int j = first; j <= last; ++j) taken[j] = true;
  }
  // A font of more than 128 rows and columns can take every index; the
  // last one is then shared.
  unsigned i = 0;
  while (i < 255 && taken[i]) ++i;
  return static_cast<uint8_t>(i);
}

// Whether the picture is drawn in RGBA by tfx_draw_rgba: for colours that
// are no palette entry. Otherwise it is tfx_draw's indices throughout, the
// same picture in a quarter of the memory.
bool InRgba(const RenderSettings& s) { return s.paint || s.backgroundColour || s.backdropRgba; }

// Colour bins at 5 bits a component, for pictures of more than 256 colours.
const uint32_t kBins = 32768;

// Our own deflate's workspace, when RenderPng uses it, comes first, then
// the lines.
struct Workspace {
  DeflateWorkspace* deflate;
  Line* lines;        // layout.lines of them
  uint8_t* rgb;       // 768 bytes
  uint8_t* canvas;    // the final picture, rows finalWidth + 1 apart, one byte in
  uint8_t* unscaled;  // the indices before scaling, when scaling
  // In RGBA only: the picture before scaling, rows 4 * canvasWidth apart;
  // the bins' counts, then their entries; the final picture in RGBA, when
  // scaling, and the truecolour PNG's rows.
  uint8_t* rgba;
  uint32_t* bins;
  uint8_t* finalRgba;
  uint8_t* pngRows;
};

size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

// The parts' sizes, in the order they lie in the workspace.
const int kParts = 9;

void PartSizes(const RenderSettings& s, const Layout& layout, size_t sizes[kParts]) {
  const size_t canvas = size_t{layout.canvasWidth} * layout.canvasHeight;
  const size_t final = size_t{layout.finalWidth} * layout.finalHeight;
  const bool rgba = InRgba(s), scaled = s.scale > 1;
  sizes[0] = s.compressor ? 0 : sizeof(DeflateWorkspace);
  sizes[1] = layout.lines * sizeof(Line);
  sizes[2] = 768;
  sizes[3] = (size_t{layout.finalWidth} + 1) * layout.finalHeight;
  sizes[4] = scaled ? canvas : 0;
  sizes[5] = rgba ? 4 * canvas : 0;
  sizes[6] = rgba ? kBins * sizeof(uint32_t) : 0;
  sizes[7] = rgba && scaled ? 4 * final : 0;
  sizes[8] = rgba ? RgbaPngScratchBytes(layout.finalWidth, layout.finalHeight) : 0;
}

// Where the lines go in the workspace, which is known before the layout.
Line* LinesIn(const RenderSettings& s, void* memory) {
  return reinterpret_cast<Line*>(static_cast<uint8_t*>(memory) + (s.compressor ? 0 : Align8(sizeof(DeflateWorkspace))));
}

// A workspace's parts of these sizes, one after the other, each aligned:
// their whole size, and where each starts in memory.
size_t PartsBytes(const size_t* sizes, int count) {
  size_t bytes = 0;
  for (int i = 0; i < count; ++i) bytes += Align8(sizes[i]);
  return bytes;
}

void SplitParts(void* memory, const size_t* sizes, int count, uint8_t** parts) {
  uint8_t* at = static_cast<uint8_t*>(memory);
  for (int i = 0; i < count; ++i) {
    parts[i] = at;
    at += Align8(sizes[i]);
  }
}

size_t WorkspaceBytes(const RenderSettings& s, const Layout& layout) {
  size_t sizes[kParts];
  PartSizes(s, layout, sizes);
  return PartsBytes(sizes, kParts);
}

Workspace SplitWorkspace(const RenderSettings& s, const Layout& layout, void* memory) {
  size_t sizes[kParts];
  PartSizes(s, layout, sizes);
  uint8_t* parts[kParts];
  SplitParts(memory, sizes, kParts, parts);
  return Workspace{reinterpret_cast<DeflateWorkspace*>(parts[0]), reinterpret_cast<Line*>(parts[1]), parts[2],
                   parts[3], parts[4], parts[5], reinterpret_cast<uint32_t*>(parts[6]), parts[7], parts[8]};
}

// Whether the picture is drawn a band of rows at a time by StreamPng and
// StreamAnsiPicture: all but RGBA pictures and animations' frames.
bool Banded(const RenderSettings& s) { return !InRgba(s) && !s.animation; }

// A band's canvas rows: about 64 KB of them, at least a line's height (so
// that a line is drawn into at most two or three bands), an even number
// (pairs of rows make the terminal text's cells), or the whole canvas.
uint32_t BandRows(const RenderSettings& s, const Layout& layout) {
  uint64_t rows = 65536 / layout.canvasWidth;
  if (rows < uint64_t(LineHeight(s))) rows = LineHeight(s);
  rows += rows & 1;
  return rows < layout.canvasHeight ? static_cast<uint32_t>(rows) : layout.canvasHeight;
}

// The band workspace: the lines first, then the colours, a band of the
// canvas, the band scaled, and the PNG's pieces.
struct BandWorkspace {
  Line* lines;
  uint8_t* rgb;
  uint8_t* band;    // BandRows rows of canvasWidth
  uint8_t* scaled;  // BandRows * scale rows of finalWidth, when scaling
  uint8_t* pieces;  // PngStreamScratchBytes(finalWidth, finalHeight)
};

const int kBandParts = 5;

void BandPartSizes(const RenderSettings& s, const Layout& layout, size_t sizes[kBandParts]) {
  const size_t rows = BandRows(s, layout);
  sizes[0] = layout.lines * sizeof(Line);
  sizes[1] = 768;
  sizes[2] = rows * layout.canvasWidth;
  sizes[3] = s.scale > 1 ? rows * s.scale * layout.finalWidth : 0;
  sizes[4] = PngStreamScratchBytes(layout.finalWidth, layout.finalHeight);
}

size_t BandWorkspaceBytes(const RenderSettings& s, const Layout& layout) {
  if (!Banded(s)) return 0;
  size_t sizes[kBandParts];
  BandPartSizes(s, layout, sizes);
  return PartsBytes(sizes, kBandParts);
}

BandWorkspace SplitBandWorkspace(const RenderSettings& s, const Layout& layout, void* memory) {
  size_t sizes[kBandParts];
  BandPartSizes(s, layout, sizes);
  uint8_t* parts[kBandParts];
  SplitParts(memory, sizes, kBandParts, parts);
  return BandWorkspace{reinterpret_cast<Line*>(parts[0]), parts[1], parts[2], parts[3], parts[4]};
}

// Calls draw(x, y, start, end, last) with each of the layout's lines from
// from up to to and its pen on the canvas; last tells the final line.
template <class DrawLine>
void ForEachLine(const RenderSettings& s, const Layout& layout, const Line* lines, size_t from, size_t to,
                 DrawLine draw) {
  int64_t originX = layout.originX - layout.left, originY = layout.originY - layout.top;
  for (size_t i = from; i < to; ++i) {
    const Line& line = lines[i];
    int penX = s.align != kAlignLeft ? PenX(s, layout, line.box) : 0;
    draw(static_cast<int>(originX + penX), static_cast<int>(originY + int64_t(i) * LineHeight(s)), line.start,
         line.end, i + 1 == layout.lines);
  }
}

// The lines whose boxes may reach into canvas rows top..top + rows: from
// *from up to *to.
void LinesReaching(const RenderSettings& s, const Layout& layout, uint32_t top, uint32_t rows, size_t* from,
                   size_t* to) {
  const int64_t height = LineHeight(s) > 0 ? LineHeight(s) : 1;
  const int64_t base = layout.originY - layout.top;
  // Line i's rows: base + i * height + lineTop up to base + i * height + lineBottom.
  int64_t first = (int64_t{top} - base - layout.lineBottom) / height;
  int64_t last = (int64_t{top} + rows - base - layout.lineTop) / height + 1;
  if (first < 0) first = 0;
  if (last < first) last = first;
  *from = static_cast<size_t>(first) < layout.lines ? static_cast<size_t>(first) : layout.lines;
  *to = static_cast<size_t>(last) < layout.lines ? static_cast<size_t>(last) : layout.lines;
}

// The backdrop's pixel under canvas pixel (x, y): itself, or tiled.
size_t BackdropAt(const RenderSettings& s, uint32_t x, uint32_t y) {
  if (s.placement == kPlaceTiled) {
    x %= s.backdropWidth;
    y %= s.backdropHeight;
  }
  return size_t{y} * s.backdropWidth + x;
}

// Draws canvas rows top..top + rows of the layout (its lines with the
// background or backdrop, or the transparent index) into band, rows stride
// apart; the whole canvas is the band of all its rows. An animation's
// frame is drawn whole: its lines are typed one after the other, each
// taking the characters before it.
void Draw(const RenderSettings& s, const char* text, const Layout& layout, const Line* lines, bool plain,
          uint8_t transparent, uint32_t top, uint32_t rows, uint8_t* band, size_t stride) {
  const uint32_t w = layout.canvasWidth;
  for (uint32_t y = 0; y < rows; ++y) {
    uint8_t* row = band + y * stride;
    if (!plain && HasBackdrop(s)) {
      for (uint32_t x = 0; x < w; ++x) row[x] = s.backdrop[BackdropAt(s, x, top + y)];
    } else {
      uint8_t fill = !plain && s.background >= 0 ? static_cast<uint8_t>(s.background) : transparent;
      for (uint32_t x = 0; x < w; ++x) row[x] = fill;
    }
  }
  size_t from = 0, to = layout.lines;
  if (!s.animation) LinesReaching(s, layout, top, rows, &from, &to);
  tfx_animation piece = s.animation ? *s.animation : tfx_animation{};
  ForEachLine(s, layout, lines, from, to, [&](int x, int y, size_t start, size_t end, bool last) {
    piece.more_follows = !last;
    piece.characters_before += tfx_draw_frame(band, static_cast<int>(w), static_cast<int>(rows),
                                              static_cast<ptrdiff_t>(stride), x, y - static_cast<int>(top), s.font,
                                              s.style, text + start, end - start, s.colour,
                                              s.animation ? &piece : nullptr, s.frame);
  });
}

// The same in RGBA, transparent black where nothing is, in the paint's
// colours.
void DrawRgba(const RenderSettings& s, const char* text, const Layout& layout, const Line* lines, bool plain,
              const uint8_t* rgb, uint8_t* canvas) {
  uint32_t w = layout.canvasWidth, h = layout.canvasHeight;
  const size_t stride = 4 * size_t{w};
  tfx_rgba fill = {0, 0, 0, 0};
  if (!plain && s.backgroundColour) {
    fill = *s.backgroundColour;
  } else if (!plain && s.background >= 0) {
    const uint8_t* entry = rgb + 3 * s.background;
    fill = tfx_rgba{entry[0], entry[1], entry[2], 255};
  }
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = canvas + y * stride;
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* pixel = row + 4 * x;
      if (!plain && HasBackdrop(s) && s.backdropRgba) {
        memcpy(pixel, s.backdropRgba + 4 * BackdropAt(s, x, y), 4);
      } else if (!plain && HasBackdrop(s)) {
        const uint8_t* entry = rgb + 3 * s.backdrop[BackdropAt(s, x, y)];
        pixel[0] = entry[0], pixel[1] = entry[1], pixel[2] = entry[2], pixel[3] = 255;
      } else {
        memcpy(pixel, &fill, 4);
      }
    }
  }
  tfx_paint paint = {};
  if (s.paint) paint = *s.paint;
  paint.palette = rgb;
  paint.colour = s.colour;
  if (paint.fill == TFX_FILL_RAINBOW && paint.rainbow_period == 0) {
    paint.rainbow_period = static_cast<uint32_t>(layout.width + layout.height);
    paint.rainbow_offset -= layout.originX + layout.originY;
  }
  tfx_animation piece = s.animation ? *s.animation : tfx_animation{};
  ForEachLine(s, layout, lines, 0, layout.lines, [&](int x, int y, size_t start, size_t end, bool last) {
    piece.more_follows = !last;
    size_t characters = 0;
    tfx_draw_frame_rgba(canvas, static_cast<int>(w), static_cast<int>(h), static_cast<ptrdiff_t>(stride), x, y,
                        s.font, s.style, text + start, end - start, &paint, s.animation ? &piece : nullptr, s.frame,
                        &characters);
    piece.characters_before += characters;
  });
}

// What the shown picture takes of an RGBA pixel: transparent, or opaque.
uint32_t Key(const uint8_t* pixel) {
  if (pixel[3] == 0) return 0;
  return 0xFF000000u | uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
}

uint32_t BinOf(uint32_t key) { return (key >> 9 & 0x7C00) | (key >> 6 & 0x3E0) | (key >> 3 & 0x1F); }

// The RGBA picture as indices into rgb (each colour once, in the order
// they first appear, transparent first), into indices, rows stride apart.
// False where it has more than 256 colours, or one neither opaque nor
// transparent.
bool IndexRgba(const uint8_t* rgba, uint32_t w, uint32_t h, uint8_t* rgb, uint8_t* indices, size_t stride,
               int* transparent) {
  uint32_t keys[256];
  unsigned count = 0;
  *transparent = -1;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = rgba + 4 * size_t{w} * y;
    uint8_t* out = indices + y * stride;
    unsigned last = 0;
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* pixel = row + 4 * x;
      if (pixel[3] != 0 && pixel[3] != 255) return false;
      const uint32_t key = Key(pixel);
      if (count == 0 || keys[last] != key) {
        last = 0;
        while (last < count && keys[last] != key) ++last;
        if (last == count) {
          if (count == 256) return false;
          keys[count++] = key;
          rgb[3 * last] = pixel[0], rgb[3 * last + 1] = pixel[1], rgb[3 * last + 2] = pixel[2];
          if (key == 0) *transparent = static_cast<int>(last);
        }
      }
      out[x] = static_cast<uint8_t>(last);
    }
  }
  return true;
}

// The picture in the 256 most used colours at 5 bits a component (the
// transparent one kept apart), each pixel the nearest of them; bins is
// kBins entries of scratch.
void ReduceRgba(const uint8_t* rgba, uint32_t w, uint32_t h, uint32_t* bins, uint8_t* rgb, uint8_t* indices,
                size_t stride, int* transparent) {
  memset(bins, 0, kBins * sizeof(uint32_t));
  bool anyTransparent = false;
  for (size_t i = 0; i < size_t{w} * h; ++i) {
    const uint8_t* pixel = rgba + 4 * i;
    if (pixel[3] < 128) {
      anyTransparent = true;
    } else {
      ++bins[BinOf(Key(pixel))];
    }
  }
  const unsigned first = anyTransparent ? 1 : 0;
  *transparent = anyTransparent ? 0 : -1;
  if (anyTransparent) rgb[0] = rgb[1] = rgb[2] = 0;
  uint32_t chosen[256];
  unsigned count = first;
  for (; count < 256; ++count) {
    uint32_t best = kBins;
    for (uint32_t b = 0; b < kBins; ++b)
      if (bins[b] > 0 && (best == kBins || bins[b] > bins[best])) best = b;
    if (best == kBins) break;
    bins[best] = 0;
    chosen[count] = best;
    rgb[3 * count] = static_cast<uint8_t>((best >> 10 & 31) * 255 / 31);
    rgb[3 * count + 1] = static_cast<uint8_t>((best >> 5 & 31) * 255 / 31);
    rgb[3 * count + 2] = static_cast<uint8_t>((best & 31) * 255 / 31);
  }
  // Each bin's entry, found when a pixel first needs it; 0 is not yet.
  memset(bins, 0, kBins * sizeof(uint32_t));
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = rgba + 4 * size_t{w} * y;
    uint8_t* out = indices + y * stride;
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* pixel = row + 4 * x;
      if (pixel[3] < 128) {
        out[x] = 0;
        continue;
      }
      const uint32_t bin = BinOf(Key(pixel));
      if (bins[bin] == 0) {
        uint32_t nearest = first, bestDistance = UINT32_MAX;
        for (unsigned i = first; i < count; ++i) {
          const int dr = int(chosen[i] >> 10 & 31) - int(bin >> 10 & 31);
          const int dg = int(chosen[i] >> 5 & 31) - int(bin >> 5 & 31);
          const int db = int(chosen[i] & 31) - int(bin & 31);
          const uint32_t distance = uint32_t(dr * dr + dg * dg + db * db);
          if (distance < bestDistance) bestDistance = distance, nearest = i;
        }
        bins[bin] = nearest + 1;
      }
      out[x] = static_cast<uint8_t>(bins[bin] - 1);
    }
  }
}

void ScaleIndices(const uint8_t* from, uint32_t w, uint32_t scale, uint8_t* to, size_t stride, uint32_t fw,
                  uint32_t fh) {
  for (uint32_t y = 0; y < fh; ++y) {
    const uint8_t* source = from + size_t{y / scale} * w;
    uint8_t* row = to + y * stride;
    for (uint32_t x = 0; x < fw; ++x) row[x] = source[x / scale];
  }
}

// A picture of more colours than an index holds, and the scratch space for
// its PNG rows.
struct Truecolour {
  RgbaPicture picture;
  uint8_t* pngRows;
};

// The picture, indexed; or, when truecolour is given and the picture has
// more colours than an index holds, left in RGBA there (its pixels not
// null) and picture undefined.
bool Compose(const RenderSettings* settings, const char* text, size_t length, void* memory, bool plain,
             IndexedPicture* picture, Truecolour* truecolour = nullptr) {
  const RenderSettings& s = *settings;
  // The lines are kept in the workspace, which has room for as many as
  // PlanRender found.
  Layout layout = MakeLayout(s, text, length, LinesIn(s, memory));
  if (layout.tooLarge) return false;
  Workspace w = SplitWorkspace(s, layout, memory);
  uint8_t palette[768];
  if (s.palette) {
    memcpy(palette, s.palette, 768);
  } else {
    tfx_palette_builtin("demo", palette);
  }
  size_t stride = size_t{layout.finalWidth} + 1;
  uint8_t* pixels = w.canvas + 1;
  const bool scaled = s.scale > 1;
  uint8_t* indices = scaled ? w.unscaled : pixels;
  const size_t indexStride = scaled ? layout.canvasWidth : stride;
  int transparent = -1;
  if (InRgba(s)) {
    if (truecolour) truecolour->picture.pixels = nullptr;
    DrawRgba(s, text, layout, w.lines, plain, palette, w.rgba);
    if (!IndexRgba(w.rgba, layout.canvasWidth, layout.canvasHeight, w.rgb, indices, indexStride, &transparent)) {
      if (truecolour) {
        const uint8_t* rgba = w.rgba;
        if (scaled) {
          for (uint32_t y = 0; y < layout.finalHeight; ++y) {
            const uint8_t* from = w.rgba + 4 * size_t{y / s.scale} * layout.canvasWidth;
            uint8_t* row = w.finalRgba + 4 * size_t{y} * layout.finalWidth;
            for (uint32_t x = 0; x < layout.finalWidth; ++x) memcpy(row + 4 * x, from + 4 * (x / s.scale), 4);
          }
          rgba = w.finalRgba;
        }
        *truecolour = {{rgba, layout.finalWidth, layout.finalHeight, 4 * size_t{layout.finalWidth}}, w.pngRows};
        return true;
      }
      ReduceRgba(w.rgba, layout.canvasWidth, layout.canvasHeight, w.bins, w.rgb, indices, indexStride, &transparent);
    }
  } else {
    memcpy(w.rgb, palette, 768);
    if (s.animation && s.animation->motion == TFX_RAINBOW) {
      tfx_rainbow_palette(w.rgb, s.animation->first, s.animation->last);
    }
    bool clear = plain || (s.background < 0 && !HasBackdrop(s));
    uint8_t index = TransparentIndex(s);
    transparent = clear ? index : -1;
    Draw(s, text, layout, w.lines, plain, index, 0, layout.canvasHeight, indices, indexStride);
  }
  if (scaled) ScaleIndices(indices, layout.canvasWidth, s.scale, pixels, stride, layout.finalWidth, layout.finalHeight);
  *picture = {pixels, layout.finalWidth, layout.finalHeight, stride, w.rgb, 8, transparent};
  return true;
}

// Calls each(picture) with each band of the final picture in turn, top
// to bottom: its rows drawn and scaled, plain (the text alone on the
// transparent index) or not.
template <class Each>
bool ForEachBand(const RenderSettings& s, const char* text, const Layout& layout, const BandWorkspace& w, bool plain,
                 Each each) {
  const bool clear = plain || (s.background < 0 && !HasBackdrop(s));
  const uint8_t index = TransparentIndex(s);
  const uint32_t rows = BandRows(s, layout);
  for (uint32_t top = 0; top < layout.canvasHeight; top += rows) {
    const uint32_t count = top + rows <= layout.canvasHeight ? rows : layout.canvasHeight - top;
    Draw(s, text, layout, w.lines, plain, index, top, count, w.band, layout.canvasWidth);
    IndexedPicture band = {w.band, layout.canvasWidth, count, layout.canvasWidth, w.rgb, 8, clear ? index : -1};
    if (s.scale > 1) {
      ScaleIndices(w.band, layout.canvasWidth, s.scale, w.scaled, layout.finalWidth, layout.finalWidth,
                   count * s.scale);
      band = {w.scaled, layout.finalWidth, count * s.scale, layout.finalWidth, w.rgb, 8, clear ? index : -1};
    }
    if (!each(band)) return false;
  }
  return true;
}

// The layout, in the band workspace, with the colours; false where
// PlanRender would fail.
bool LayOutBands(const RenderSettings& s, const char* text, size_t length, void* memory, Layout* layout,
                 BandWorkspace* w) {
  *layout = MakeLayout(s, text, length, static_cast<Line*>(memory));
  if (layout->tooLarge || !Banded(s)) return false;
  *w = SplitBandWorkspace(s, *layout, memory);
  if (s.palette) {
    memcpy(w->rgb, s.palette, 768);
  } else {
    tfx_palette_builtin("demo", w->rgb);
  }
  return true;
}

}  // namespace

bool StreamPng(const RenderSettings* settings, const char* text, size_t length, void* workspace,
               const PngPieceCompressor& compressor, ByteSink sink, void* context) {
  const RenderSettings& s = *settings;
  Layout layout;
  BandWorkspace w;
  if (!LayOutBands(s, text, length, workspace, &layout, &w)) return false;
  // The palette holds the colours the picture uses, so the bands are drawn
  // once to find them, then again to write them.
  bool used[256] = {};
  int transparent = -1;
  ForEachBand(s, text, layout, w, false, [&](const IndexedPicture& band) {
    NoteColours(band, used);
    transparent = band.transparent;
    return true;
  });
  UsedPalette palette;
  PlanUsedPalette(used, w.rgb, transparent, &palette);
  PngStream stream;
  PngStreamBegin(&stream, layout.finalWidth, layout.finalHeight, palette, w.rgb, compressor, w.pieces, sink, context);
  return ForEachBand(s, text, layout, w, false, [&](const IndexedPicture& band) {
    return PngStreamRows(&stream, band.pixels, band.stride, band.height);
  });
}

bool StreamAnsiPicture(const RenderSettings* settings, const char* text, size_t length, int colours,
                       void* workspace, ByteSink sink, void* context) {
  const RenderSettings& s = *settings;
  Layout layout;
  BandWorkspace w;
  if (!LayOutBands(s, text, length, workspace, &layout, &w)) return false;
  const AnsiColours form = static_cast<AnsiColours>(colours);
  return ForEachBand(s, text, layout, w, form == kAnsiNone, [&](const IndexedPicture& band) {
    StreamAnsi(band, form, sink, context);
    return true;
  });
}

int PlanRender(const RenderSettings* settings, const char* text, size_t length, RenderPlan* plan) {
  Layout layout = MakeLayout(*settings, text, length, nullptr);
  if (layout.tooLarge) return kRenderTooLarge;
  plan->width = layout.finalWidth;
  plan->height = layout.finalHeight;
  plan->workspaceBytes = WorkspaceBytes(*settings, layout);
  PngCompressor own = OwnDeflate(nullptr);
  const PngCompressor& compressor = settings->compressor ? *settings->compressor : own;
  plan->pngMostBytes = InRgba(*settings) ? RgbaPngMostBytes(layout.finalWidth, layout.finalHeight, compressor)
                                         : PngMostBytes(layout.finalWidth, layout.finalHeight, compressor);
  plan->ansiMostBytes = AnsiMostBytes(layout.finalWidth, layout.finalHeight);
  plan->characters = layout.characters;
  plan->bandWorkspaceBytes = BandWorkspaceBytes(*settings, layout);
  return kRenderOk;
}

bool ComposePicture(const RenderSettings* settings, const char* text, size_t length, void* workspace,
                    IndexedPicture* picture) {
  return Compose(settings, text, length, workspace, false, picture);
}

bool ComposeAnsiPicture(const RenderSettings* settings, const char* text, size_t length, int colours,
                        void* workspace, IndexedPicture* picture) {
  return Compose(settings, text, length, workspace, colours == kAnsiNone, picture);
}

size_t RenderPng(const RenderSettings* settings, const char* text, size_t length, void* workspace, uint8_t* out,
                 size_t capacity) {
  IndexedPicture picture;
  Truecolour truecolour = {};
  if (!Compose(settings, text, length, workspace, false, &picture, &truecolour)) return 0;
  PngCompressor own = OwnDeflate(static_cast<DeflateWorkspace*>(workspace));
  const PngCompressor& compressor = settings->compressor ? *settings->compressor : own;
  if (truecolour.picture.pixels) return WriteRgbaPng(truecolour.picture, truecolour.pngRows, compressor, out, capacity);
  // The rows are packed over the canvas itself, which starts a byte before
  // the pixels for the first row's filter type.
  uint8_t* rows = const_cast<uint8_t*>(picture.pixels) - 1;
  return WritePng(picture, rows, compressor, out, capacity);
}

size_t RenderAnsi(const RenderSettings* settings, const char* text, size_t length, int colours, void* workspace,
                  char* out, size_t capacity) {
  IndexedPicture picture;
  AnsiColours form = static_cast<AnsiColours>(colours);
  if (!Compose(settings, text, length, workspace, form == kAnsiNone, &picture)) return 0;
  return EncodeAnsi(picture, form, out, capacity);
}
