// SPDX-License-Identifier: Zlib
#include "ansi.h"

namespace {

// Sentinels for the terminal's own colour, which a reset restores.
const uint32_t kDefault = 0xFFFFFFFFu;

// Text into out; when out is full, handed to write (if any) and out
// reused, else dropped as an overflow.
struct Writer {
  char* out;
  size_t capacity;
  size_t at;
  bool overflow;
  AnsiWrite* write;
  void* context;
};

void Put(Writer& w, const char* text) {
  while (*text) {
    if (w.at == w.capacity) {
      if (w.overflow || !w.write || !w.write(w.context, w.out, w.at)) {
        w.overflow = true;
        return;
      }
      w.at = 0;
    }
    w.out[w.at++] = *text++;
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

}  // namespace

size_t AnsiMostBytes(uint32_t width, uint32_t height) {
  // A cell: "\e[38;2;255;255;255;48;2;255;255;255m" and a three-byte glyph;
  // a row: "\e[0m\n".
  return (size_t{height} + 1) / 2 * (size_t{width} * 39 + 5);
}

namespace {

void Encode(const IndexedCanvas& picture, AnsiColours colours, Writer& w) {
  // Each index as the form shows it, worked out once: the nearest-colour
  // searches would cost more than the whole encoding otherwise.
  uint32_t shown[256];
  for (unsigned i = 0; i < 256; ++i) {
    const uint8_t* c = picture.rgb + 3 * i;
    const uint32_t rgb = uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    shown[i] = colours == kAnsi256 ? NearestXterm256(rgb) : colours == kAnsi16 ? NearestXterm16(rgb) : rgb;
  }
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
      // A space shows the background alone, whatever the foreground.
      const char* glyph = top < 0 ? (bottom < 0 ? " " : "\u2584") : "\u2580";
      uint32_t f = top < 0 ? (bottom < 0 ? foreground : shownAs(bottom)) : shownAs(top);
      uint32_t b = top < 0 ? kDefault : shownAs(bottom);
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
    Put(w, colours == kAnsiNone ? "\n" : "\x1b[0m\n");
  }
}

}  // namespace

size_t EncodeAnsi(const IndexedCanvas& picture, AnsiColours colours, char* out, size_t capacity) {
  Writer w = {out, capacity, 0, false, nullptr, nullptr};
  Encode(picture, colours, w);
  return w.overflow ? 0 : w.at;
}

bool StreamAnsi(const IndexedCanvas& picture, AnsiColours colours, char* buffer, size_t capacity, AnsiWrite* write,
                void* context) {
  Writer w = {buffer, capacity, 0, capacity == 0, write, context};
  Encode(picture, colours, w);
  return !w.overflow && (w.at == 0 || write(context, buffer, w.at));
}
