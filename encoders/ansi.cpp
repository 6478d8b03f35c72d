// SPDX-License-Identifier: Zlib
#include "ansi.h"

#include "grid_scaler.h"
#include "xterm_colours.h"

namespace {

// Sentinels for the terminal's own colour, which a reset restores.
const uint32_t kDefault = 0xFFFFFFFFu;

// Text into out; when out is full, handed to write (if any) and out
// reused, else dropped as an overflow.
struct Writer {
  uint8_t* out;
  size_t capacity;
  size_t at;
  bool overflow;
  ByteSink write;
  void* context;
};

void Put(Writer& w, const char* text) {
  while (*text) {
    if (w.at == w.capacity) {
      if (w.overflow || !w.write) {
        w.overflow = true;
        return;
      }
      w.write(w.out, w.at, w.context);
      w.at = 0;
    }
    w.out[w.at++] = static_cast<uint8_t>(*text++);
  }
}

void PutNumber(Writer& w, unsigned n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  char text[12];
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  text[count] = 0;
  Put(w, text);
}

// One colour parameter of an SGR, foreground or background: a colour as
// the form shows it (0xRRGGBB, or a colour number), or kDefault (39, 49).
void PutColour(Writer& w, bool background, uint32_t shown, AnsiColours colours) {
  if (shown == kDefault) {
    Put(w, background ? "49" : "39");
  } else if (colours == kAnsiTruecolour) {
    Put(w, background ? "48;2;" : "38;2;");
    PutNumber(w, shown >> 16);
    Put(w, ";");
    PutNumber(w, (shown >> 8) & 0xFF);
    Put(w, ";");
    PutNumber(w, shown & 0xFF);
  } else if (colours == kAnsi256) {
    Put(w, background ? "48;5;" : "38;5;");
    PutNumber(w, shown);
  } else {
    PutNumber(w, (shown < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + shown % 8);
  }
}

// A colour as the form shows it.
uint32_t Shown(uint32_t rgb, AnsiColours colours) {
  return colours == kAnsi256 ? NearestXterm256(rgb) : colours == kAnsi16 ? NearestXterm16(rgb) : rgb;
}

struct Form {
  AnsiColours colours;
  const char* rowEnd;
};

// With spaces, one space a cell (DrawAnsi's); its own instance, which the
// text, in every build that writes it, does without.
template <bool spaces>
void Encode(const IndexedPicture& picture, const Form& form, Writer& w) {
  const AnsiColours colours = form.colours;
  uint32_t rgb[256];
  LoadPictureColours(picture, rgb);
  // Each index as the form shows it, worked out once: the nearest-colour
  // searches would cost more than the whole encoding otherwise.
  uint32_t shown[256];
  for (unsigned i = 0; i < 256; ++i) shown[i] = Shown(rgb[i], colours);
  // A pixel's index, or -1 where it is transparent or below the picture.
  auto indexAt = [&](uint32_t x, uint32_t y) {
    if (y >= picture.height) return -1;
    int index = picture.pixels[y * picture.stride + x];
    return index == picture.transparent ? -1 : index;
  };
  auto shownAs = [&](int index) { return index < 0 ? kDefault : shown[index]; };
  for (uint32_t y = 0; y < picture.height; y += 2) {
    uint32_t end = picture.width;
    while (end > 0 && indexAt(end - 1, y) < 0 && indexAt(end - 1, y + 1) < 0) --end;
    uint32_t foreground = kDefault, background = kDefault;
    for (uint32_t x = 0; x < end; ++x) {
      int top = indexAt(x, y), bottom = indexAt(x, y + 1);
      if (colours == kAnsiNone) {
        Put(w, top < 0 ? (bottom < 0 ? " " : "\u2584") : (bottom < 0 ? "\u2580" : "\u2588"));
        continue;
      }
      const char* glyph;
      uint32_t f, b;
      if (spaces) {
        // One colour for both pixels, the one with a colour where the
        // other has none.
        glyph = " ";
        f = foreground;
        if (top < 0 || bottom < 0) {
          b = shownAs(top < 0 ? bottom : top);
        } else {
          uint32_t mean = 0;
          for (int shift = 16; shift >= 0; shift -= 8)
            mean = mean << 8 | NearestDacLevel(((rgb[top] >> shift & 0xFF) + (rgb[bottom] >> shift & 0xFF) + 1) / 2);
          b = Shown(mean, colours);
        }
      } else {
        // A space shows the background alone, whatever the foreground.
        glyph = top < 0 ? (bottom < 0 ? " " : "\u2584") : "\u2580";
        f = top < 0 ? (bottom < 0 ? foreground : shownAs(bottom)) : shownAs(top);
        b = top < 0 ? kDefault : shownAs(bottom);
      }
      bool changeForeground = f != foreground, changeBackground = b != background;
      if (changeForeground || changeBackground) {
        Put(w, "\x1b[");
        if (changeForeground) PutColour(w, false, f, colours);
        if (changeForeground && changeBackground) Put(w, ";");
        if (changeBackground) PutColour(w, true, b, colours);
        Put(w, "m");
        foreground = f;
        background = b;
      }
      Put(w, glyph);
    }
    Put(w, form.rowEnd);
  }
}

Form TextForm(AnsiColours colours) { return Form{colours, colours == kAnsiNone ? "\n" : "\x1b[0m\n"}; }

template <bool spaces>
void Stream(const IndexedPicture& picture, const Form& form, const char* start, ByteSink write, void* context) {
  uint8_t buffer[kAnsiPieceBytes];
  Writer w = {buffer, sizeof buffer, 0, false, write, context};
  Put(w, start);
  Encode<spaces>(picture, form, w);
  if (w.at) write(buffer, w.at, context);
}

}  // namespace

size_t AnsiMostBytes(uint32_t width, uint32_t height) {
  // A cell: "\e[38;2;255;255;255;48;2;255;255;255m" and a three-byte glyph;
  // a row: "\e[0m\n".
  return (size_t{height} + 1) / 2 * (size_t{width} * 39 + 5);
}

size_t EncodeAnsi(const IndexedPicture& picture, AnsiColours colours, char* out, size_t capacity) {
  Writer w = {reinterpret_cast<uint8_t*>(out), capacity, 0, false, nullptr, nullptr};
  Encode<false>(picture, TextForm(colours), w);
  return w.overflow ? 0 : w.at;
}

void StreamAnsi(const IndexedPicture& picture, AnsiColours colours, ByteSink write, void* context) {
  Stream<false>(picture, TextForm(colours), "", write, context);
}

void DrawAnsi(const IndexedPicture& picture, AnsiColours colours, bool spaces, ByteSink write, void* context) {
  const Form form = {colours, "\x1b[0m\r\n"};
  if (spaces) {
    Stream<true>(picture, form, "\x1b[0m", write, context);
  } else {
    Stream<false>(picture, form, "\x1b[0m", write, context);
  }
}
