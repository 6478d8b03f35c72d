// SPDX-License-Identifier: Zlib
#include "compose.h"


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

namespace {

const uint64_t kMostCanvasBytes = uint64_t{1} << 30;

bool Quadruple(tfx_style style) { return style == TFX_QUAD || style == TFX_DOTTED_QUAD; }

int LineHeight(const RenderSettings& s) { return tfx_font_height(s.font) * (Quadruple(s.style) ? 2 : 1); }

// One line as it is drawn: text[start..end), the box of its pixels from
// its pen (that of every frame, in an animation). Its pen is one line
// height below the one before.
struct Line {
  size_t start, end;
  tfx_box box;
};

// A line being measured, character by character, against the wrap width.
struct Fitting {
  const char* text;   // the line's first byte
  int64_t most;       // the wrap width; 0 for none
  bool lit;           // whether box holds any pixel yet
  int64_t left, top, right, bottom;
  // The last word end seen: a space after a character that is not one, and
  // the box of the line up to it.
  bool wordEnd;
  size_t wordEndAt;
  int64_t wordLeft, wordTop, wordRight, wordBottom;
  bool wordLit;
  size_t breakAt;  // where the line ends when it is too wide; 0 while it fits
};

tfx_box BoxOf(bool lit, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  if (!lit) return tfx_box{0, 0, 0, 0};
  return tfx_box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top)};
}

// Adds one character to the line, or ends the line before it: after the
// last word that fits, else after the last character that does (at least
// one a line). A prefix's lit width only grows as characters are added, so
// the first character that makes it too wide ends the search.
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
  if (f.most > 0 && c->offset > 0 && right - left > f.most) {
    f.breakAt = c->offset;
    return 0;
  }
  f.lit = true;
  f.left = left, f.top = top, f.right = right, f.bottom = bottom;
  return 1;
}

// Breaks the text into the lines it is drawn as, each measured as it is
// read, and hands each to add(line), in order: "\n" ends a line, and with a
// wrap width a line whose lit pixels are wider breaks after its last word
// that fits, the spaces at the break dropped (a first word that alone is
// wider breaks between characters, at least one a line). Each character
// is measured once, and again only when it starts the next line.
template <class Add>
void BreakLines(const RenderSettings& s, const char* text, size_t length, Add&& add) {
  size_t at = 0;
  for (;;) {
    Fitting f = {};
    f.text = text + at;
    f.most = s.wrapWidth;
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
    if (s.animation) line.box = tfx_measure_frames(s.font, s.style, text + line.start, line.end - line.start, s.animation);
    bool last = next == length;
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
  uint32_t canvasWidth, canvasHeight;  // before scaling, margins in
  uint32_t finalWidth, finalHeight;
  uint64_t characters;  // for an animation: the lines' characters
  size_t lines;         // how many, blank ones too
  bool tooLarge;
};

int PenX(const RenderSettings& s, const Layout& layout, const tfx_box& box) {
  if (s.align == kAlignCentre) return (layout.widest - box.width) / 2 - box.x;
  if (s.align == kAlignRight) return layout.widest - box.width - box.x;
  return 0;
}

// One walk over the lines: left-aligned lines share the pen's column, so
// their boxes are known where they stand; centred and right-aligned ones
// all lie within the widest line's box, which spans the content. With
// lines (room for layout.lines of them, as a walk without found), each is
// kept there for the drawing.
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
  // A cycle moves the colours anywhere in its range.
  if (s.animation && s.animation->motion == TFX_CYCLE) {
    for (int j = s.animation->first; j <= s.animation->last; ++j) taken[j] = true;
  }
  // A font of more than 128 rows and columns can take every index; the
  // last one is then shared.
  unsigned i = 0;
  while (i < 255 && taken[i]) ++i;
  return static_cast<uint8_t>(i);
}

// Our own deflate's workspace, when RenderPng uses it, comes first.
struct Workspace {
  Line* lines;       // layout.lines of them
  uint8_t* rgb;      // 768 bytes
  uint8_t* canvas;   // the final picture, rows finalWidth + 1 apart, one byte in
  uint8_t* unscaled; // the picture before scaling, when scaling
};

size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

size_t WorkspaceBytes(const RenderSettings& s, const Layout& layout) {
  size_t bytes = (s.compressor ? 0 : Align8(sizeof(DeflateWorkspace))) + layout.lines * sizeof(Line) + Align8(768) +
                 Align8((size_t{layout.finalWidth} + 1) * layout.finalHeight);
  if (s.scale > 1) bytes += size_t{layout.canvasWidth} * layout.canvasHeight;
  return bytes;
}

Line* LinesIn(const RenderSettings& s, void* memory) {
  return reinterpret_cast<Line*>(static_cast<uint8_t*>(memory) + (s.compressor ? 0 : Align8(sizeof(DeflateWorkspace))));
}

Workspace SplitWorkspace(const RenderSettings& s, const Layout& layout, void* memory) {
  Workspace w;
  w.lines = LinesIn(s, memory);
  uint8_t* at = reinterpret_cast<uint8_t*>(w.lines + layout.lines);
  w.rgb = at;
  at += Align8(768);
  w.canvas = at;
  at += Align8((size_t{layout.finalWidth} + 1) * layout.finalHeight);
  w.unscaled = at;
  return w;
}

// Draws the layout's lines with the background or backdrop (or the
// transparent index) into canvas, rows stride apart.
void Draw(const RenderSettings& s, const char* text, const Layout& layout, const Line* lines, bool plain,
          uint8_t transparent, uint8_t* canvas, size_t stride) {
  uint32_t w = layout.canvasWidth, h = layout.canvasHeight;
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = canvas + y * stride;
    if (!plain && s.backdrop && s.backdropWidth > 0 && s.backdropHeight > 0) {
      const uint8_t* from = s.backdrop + size_t{y % s.backdropHeight} * s.backdropWidth;
      for (uint32_t x = 0; x < w; ++x) row[x] = from[x % s.backdropWidth];
    } else {
      uint8_t fill = !plain && s.background >= 0 ? static_cast<uint8_t>(s.background) : transparent;
      for (uint32_t x = 0; x < w; ++x) row[x] = fill;
    }
  }
  int64_t originX = int64_t{s.margin} - layout.left, originY = int64_t{s.margin} - layout.top;
  int64_t penY = 0;
  // The lines are the pieces of one animation, typed one after the other.
  tfx_animation piece = s.animation ? *s.animation : tfx_animation{};
  for (size_t i = 0; i < layout.lines; ++i) {
    const Line& line = lines[i];
    int penX = s.align != kAlignLeft ? PenX(s, layout, line.box) : 0;
    piece.more_follows = i + 1 < layout.lines;
    piece.characters_before +=
        tfx_draw_frame(canvas, static_cast<int>(w), static_cast<int>(h), static_cast<ptrdiff_t>(stride),
                       static_cast<int>(originX + penX), static_cast<int>(originY + penY), s.font, s.style,
                       text + line.start, line.end - line.start, s.colour, s.animation ? &piece : nullptr,
                       s.frame);
    penY += LineHeight(s);
  }
}

bool Compose(const RenderSettings* settings, const char* text, size_t length, void* memory, bool plain,
             IndexedCanvas* picture) {
  const RenderSettings& s = *settings;
  // The lines go first in the workspace, which has room for as many as
  // PlanRender found.
  Layout layout = MakeLayout(s, text, length, LinesIn(s, memory));
  if (layout.tooLarge) return false;
  Workspace w = SplitWorkspace(s, layout, memory);
  if (s.palette) {
    for (int i = 0; i < 768; ++i) w.rgb[i] = s.palette[i];
  } else {
    tfx_palette_builtin("demo", w.rgb);
  }
  bool transparent = plain || (s.background < 0 && !s.backdrop);
  uint8_t clear = TransparentIndex(s);
  size_t stride = size_t{layout.finalWidth} + 1;
  uint8_t* pixels = w.canvas + 1;
  if (s.scale > 1) {
    Draw(s, text, layout, w.lines, plain, clear, w.unscaled, layout.canvasWidth);
    for (uint32_t y = 0; y < layout.finalHeight; ++y) {
      const uint8_t* from = w.unscaled + size_t{y / s.scale} * layout.canvasWidth;
      uint8_t* row = pixels + y * stride;
      for (uint32_t x = 0; x < layout.finalWidth; ++x) row[x] = from[x / s.scale];
    }
  } else {
    Draw(s, text, layout, w.lines, plain, clear, pixels, stride);
  }
  *picture = {pixels, layout.finalWidth, layout.finalHeight, stride, w.rgb, transparent ? clear : -1};
  return true;
}

}  // namespace

int PlanRender(const RenderSettings* settings, const char* text, size_t length, RenderPlan* plan) {
  Layout layout = MakeLayout(*settings, text, length, nullptr);
  if (layout.tooLarge) return kRenderTooLarge;
  plan->width = layout.finalWidth;
  plan->height = layout.finalHeight;
  plan->workspaceBytes = WorkspaceBytes(*settings, layout);
  PngCompressor own = OwnDeflate(nullptr);
  plan->pngMostBytes =
      PngMostBytes(layout.finalWidth, layout.finalHeight, settings->compressor ? *settings->compressor : own);
  plan->ansiMostBytes = AnsiMostBytes(layout.finalWidth, layout.finalHeight);
  plan->characters = layout.characters;
  return kRenderOk;
}

bool ComposePicture(const RenderSettings* settings, const char* text, size_t length, void* workspace,
                    IndexedCanvas* picture) {
  return Compose(settings, text, length, workspace, false, picture);
}

bool ComposeAnsiPicture(const RenderSettings* settings, const char* text, size_t length, int colours,
                        void* workspace, IndexedCanvas* picture) {
  return Compose(settings, text, length, workspace, colours == kAnsiNone, picture);
}

size_t RenderPng(const RenderSettings* settings, const char* text, size_t length, void* workspace, uint8_t* out,
                 size_t capacity) {
  IndexedCanvas picture;
  if (!Compose(settings, text, length, workspace, false, &picture)) return 0;
  // The rows are packed over the canvas itself, which starts a byte before
  // the pixels for the first row's filter type.
  uint8_t* rows = const_cast<uint8_t*>(picture.pixels) - 1;
  PngCompressor own = OwnDeflate(static_cast<DeflateWorkspace*>(workspace));
  return WritePng(picture, rows, settings->compressor ? *settings->compressor : own, out, capacity);
}

size_t RenderAnsi(const RenderSettings* settings, const char* text, size_t length, int colours, void* workspace,
                  char* out, size_t capacity) {
  IndexedCanvas picture;
  AnsiColours form = static_cast<AnsiColours>(colours);
  if (!Compose(settings, text, length, workspace, form == kAnsiNone, &picture)) return 0;
  return EncodeAnsi(picture, form, out, capacity);
}
