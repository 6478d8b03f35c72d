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

uint32_t UnscaledWrapWidth(uint32_t width, uint32_t scale) { return width > 0 && width < scale ? 1 : width / scale; }

namespace {

const uint64_t kMostCanvasBytes = uint64_t{1} << 30;

bool Quadruple(tfx_style style) { return style == TFX_QUAD || style == TFX_DOTTED_QUAD; }

int LineHeight(const RenderSettings& s) { return tfx_font_height(s.font) * (Quadruple(s.style) ? 2 : 1); }

// The box of a line in the canvas: that of every frame of the animation.
tfx_box LineBox(const RenderSettings& s, const char* text, size_t start, size_t end) {
  return tfx_measure_frames(s.font, s.style, text + start, end - start, s.animation);
}

int LitWidth(const RenderSettings& s, const char* text, size_t start, size_t end) {
  return tfx_measure(s.font, s.style, text + start, end - start).width;
}

bool IsContinuation(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

// The first character start at or after at (end at most).
size_t CharacterStart(const char* text, size_t at, size_t end) {
  while (at < end && IsContinuation(text[at])) ++at;
  return at;
}

// Where a line of text[start..end) that is too wide breaks: after its last
// word that fits, else after its last character that does (at least one).
// A prefix's lit width only grows as characters are added, so the break is
// looked for between prefixes whose lengths double, then by halving: a line
// costs time in proportion to what fits on it, not to the whole line, which
// may be all of a large text.
size_t WrapPoint(const RenderSettings& s, const char* text, size_t start, size_t end) {
  int most = static_cast<int>(s.wrapWidth);
  auto fits = [&](size_t until) { return LitWidth(s, text, start, until) <= most; };
  // fitting..tooWide: the last prefix end known to fit and the first that does not.
  size_t fitting = start, tooWide = end;
  for (size_t probe = 64;; probe *= 2) {
    size_t at = end - start <= probe ? end : CharacterStart(text, start + probe, end);
    if (!fits(at)) {
      tooWide = at;
      break;
    }
    if (at == end) return end;
    fitting = at;
  }
  while (tooWide - fitting > 1) {
    // A character start between the two, near halfway, if there is one.
    size_t half = fitting + (tooWide - fitting) / 2;
    size_t middle = CharacterStart(text, half, tooWide);
    if (middle == tooWide) {
      middle = half;
      while (middle > fitting && IsContinuation(text[middle])) --middle;
      if (middle == fitting) break;
    }
    if (fits(middle)) {
      fitting = middle;
    } else {
      tooWide = middle;
    }
  }
  for (size_t b = fitting; b > start; --b) {
    if (text[b] == ' ' && text[b - 1] != ' ') return b;
  }
  size_t first = CharacterStart(text, start + 1, end);
  return fitting > first ? fitting : first;
}

// The lines as they are drawn, one after the other.
struct LineWalk {
  size_t at;
  bool done;
  // The end of the text's line that at is in, once found: a long line
  // wrapped into many is searched for its end once, not once for each.
  bool lineEndKnown;
  size_t lineEnd;
};

bool NextLine(const RenderSettings& s, const char* text, size_t length, LineWalk& walk, size_t* start,
              size_t* end) {
  if (walk.done) return false;
  if (!walk.lineEndKnown || walk.at > walk.lineEnd) {
    walk.lineEnd = walk.at;
    while (walk.lineEnd < length && text[walk.lineEnd] != '\n') ++walk.lineEnd;
    walk.lineEndKnown = true;
  }
  size_t lineEnd = walk.lineEnd;
  size_t cut = s.wrapWidth > 0 ? WrapPoint(s, text, walk.at, lineEnd) : lineEnd;
  *start = walk.at;
  *end = cut;
  size_t next = cut;
  while (cut < lineEnd && next < lineEnd && text[next] == ' ') ++next;
  if (next < lineEnd) {
    walk.at = next;
  } else if (lineEnd < length) {
    walk.at = lineEnd + 1;
  } else {
    walk.done = true;
  }
  return true;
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
  bool tooLarge;
};

int PenX(const RenderSettings& s, const Layout& layout, const tfx_box& box) {
  if (s.align == kAlignCentre) return (layout.widest - box.width) / 2 - box.x;
  if (s.align == kAlignRight) return layout.widest - box.width - box.x;
  return 0;
}

// One walk over the lines: left-aligned lines share the pen's column, so
// their boxes are known where they stand; centred and right-aligned ones
// all lie within the widest line's box, which spans the content.
Layout MakeLayout(const RenderSettings& s, const char* text, size_t length) {
  Layout layout = {};
  LineWalk walk = {0, false, false, 0};
  size_t start, end;
  int64_t right = 0, bottom = 0;
  bool any = false;
  int64_t penY = 0;
  while (NextLine(s, text, length, walk, &start, &end)) {
    tfx_box box = LineBox(s, text, start, end);
    if (s.animation) layout.characters += tfx_count_characters(s.font, text + start, end - start);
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
  }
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

struct Workspace {
  DeflateWorkspace* deflate;
  uint8_t* rgb;      // 768 bytes
  uint8_t* canvas;   // the final picture, rows finalWidth + 1 apart, one byte in
  uint8_t* unscaled; // the picture before scaling, when scaling
};

size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

size_t WorkspaceBytes(const Layout& layout, uint32_t scale) {
  size_t bytes = Align8(sizeof(DeflateWorkspace)) + Align8(768) +
                 Align8((size_t{layout.finalWidth} + 1) * layout.finalHeight);
  if (scale > 1) bytes += size_t{layout.canvasWidth} * layout.canvasHeight;
  return bytes;
}

Workspace SplitWorkspace(const Layout& layout, void* memory) {
  uint8_t* at = static_cast<uint8_t*>(memory);
  Workspace w;
  w.deflate = reinterpret_cast<DeflateWorkspace*>(at);
  at += Align8(sizeof(DeflateWorkspace));
  w.rgb = at;
  at += Align8(768);
  w.canvas = at;
  at += Align8((size_t{layout.finalWidth} + 1) * layout.finalHeight);
  w.unscaled = at;
  return w;
}

// Draws the layout's lines with the background or backdrop (or the
// transparent index) into canvas, rows stride apart.
void Draw(const RenderSettings& s, const char* text, size_t length, const Layout& layout, bool plain,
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
  LineWalk walk = {0, false, false, 0};
  size_t start, end;
  int64_t penY = 0;
  // The lines are the pieces of one animation, typed one after the other.
  tfx_animation piece = s.animation ? *s.animation : tfx_animation{};
  while (NextLine(s, text, length, walk, &start, &end)) {
    int penX = 0;
    if (s.align != kAlignLeft) penX = PenX(s, layout, LineBox(s, text, start, end));
    piece.more_follows = !walk.done;
    piece.characters_before +=
        tfx_draw_frame(canvas, static_cast<int>(w), static_cast<int>(h), static_cast<ptrdiff_t>(stride),
                       static_cast<int>(originX + penX), static_cast<int>(originY + penY), s.font, s.style,
                       text + start, end - start, s.colour, s.animation ? &piece : nullptr, s.frame);
    penY += LineHeight(s);
  }
}

bool Compose(const RenderSettings* settings, const char* text, size_t length, void* memory, bool plain,
             IndexedCanvas* picture) {
  const RenderSettings& s = *settings;
  Layout layout = MakeLayout(s, text, length);
  if (layout.tooLarge) return false;
  Workspace w = SplitWorkspace(layout, memory);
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
    Draw(s, text, length, layout, plain, clear, w.unscaled, layout.canvasWidth);
    for (uint32_t y = 0; y < layout.finalHeight; ++y) {
      const uint8_t* from = w.unscaled + size_t{y / s.scale} * layout.canvasWidth;
      uint8_t* row = pixels + y * stride;
      for (uint32_t x = 0; x < layout.finalWidth; ++x) row[x] = from[x / s.scale];
    }
  } else {
    Draw(s, text, length, layout, plain, clear, pixels, stride);
  }
  *picture = {pixels, layout.finalWidth, layout.finalHeight, stride, w.rgb, transparent ? clear : -1};
  return true;
}

}  // namespace

int PlanRender(const RenderSettings* settings, const char* text, size_t length, RenderPlan* plan) {
  Layout layout = MakeLayout(*settings, text, length);
  if (layout.tooLarge) return kRenderTooLarge;
  plan->width = layout.finalWidth;
  plan->height = layout.finalHeight;
  plan->workspaceBytes = WorkspaceBytes(layout, settings->scale);
  plan->pngMostBytes = PngMostBytes(layout.finalWidth, layout.finalHeight);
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
  return WritePng(picture, rows, static_cast<DeflateWorkspace*>(workspace), out, capacity);
}

size_t RenderAnsi(const RenderSettings* settings, const char* text, size_t length, int colours, void* workspace,
                  char* out, size_t capacity) {
  IndexedCanvas picture;
  AnsiColours form = static_cast<AnsiColours>(colours);
  if (!Compose(settings, text, length, workspace, form == kAnsiNone, &picture)) return 0;
  return EncodeAnsi(picture, form, out, capacity);
}
