// SPDX-License-Identifier: Zlib
#include "gif_writer.h"

#include <string.h>

namespace {

// Writes an animated GIF piece by piece through a caller's write callback, using scratch space the
// caller supplies. GifPlanColours makes the map from picture pixels to GIF codes; GifBegin then
// carves up the workspace and writes the header and colour table, GifAddFrame appends one frame
// per call, and GifFinish ends the file. The writer remembers what a viewer would be showing, so
// that each later frame stores just the rectangle that changed. Bytes pass from the LZW coder
// through sub-blocks into one buffer, and a failed write sticks until the next GifBegin.
const unsigned kMostCodes = 4096;
const unsigned kHashSize = 8192;  // twice the codes: short probes

size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

// After one failed write the callback isn't called again and later bytes are dropped, so the Put
// functions need no checks and the public calls report the failure when they return.
void Flush(GifWriter* w) {
  if (w->buffered > 0 && !w->failed && !w->write(w->context, w->buffer, w->buffered)) w->failed = true;
  w->buffered = 0;
}

void Put(GifWriter* w, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    if (w->buffered == sizeof w->buffer) Flush(w);
    size_t room = sizeof w->buffer - w->buffered;
    size_t part = count < room ? count : room;
    memcpy(w->buffer + w->buffered, bytes, part);
    w->buffered += part;
    bytes += part;
    count -= part;
  }
}

void PutByte(GifWriter* w, uint8_t byte) { Put(w, &byte, 1); }

// Low byte first, as GIF stores its numbers; bits above the sixteenth are lost.
void PutLittle16(GifWriter* w, uint32_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  Put(w, bytes, 2);
}

// The image data's bytes go out in sub-blocks of up to 255, each after its
// length.
void BlockByte(GifWriter* w, uint8_t byte) {
  w->block[w->blockLength++] = byte;
  if (w->blockLength == 255) {
    PutByte(w, 255);
    Put(w, w->block, 255);
    w->blockLength = 0;
  }
}

// Codes are packed from the lowest bit up. Fewer than 8 bits are left over between calls and a
// code has at most 12, so the 32-bit buffer can't overflow.
void PutCode(GifWriter* w, unsigned code, unsigned width) {
  w->bitBuffer |= uint32_t{code} << w->bitCount;
  w->bitCount += width;
  while (w->bitCount >= 8) {
    BlockByte(w, static_cast<uint8_t>(w->bitBuffer));
    w->bitBuffer >>= 8;
    w->bitCount -= 8;
  }
}

// Keeps the top 13 bits of the product, a slot from 0 to 8191, which must stay in step with
// kHashSize.
unsigned Hash(uint32_t key) { return (key * 2654435761u) >> (32 - 13); }

// LZW of count entries of minimum code size least, with a clear code
// first and whenever the table fills (as GIF decoders expect), codes
// growing a bit each time the next new code needs one more.
void Compress(GifWriter* w, const uint8_t* entries, size_t count, unsigned least) {
  // Needs at least one entry. With least 2, clear is 4, end is 5 and new strings start at 6: the
  // entries 1, 1, 1 go out as 4, 1, 6, 5.
  const unsigned clear = 1u << least, end = clear + 1;
  unsigned next = clear + 2, width = least + 1;
  memset(w->keys, 0, kHashSize * sizeof *w->keys);
  w->bitBuffer = 0;
  w->bitCount = 0;
  w->blockLength = 0;
  // The decoder adds each string one code later than the encoder does,
  // so a code goes out in the width of the table as the decoder has it.
  auto emit = [&](unsigned code) {
    if (next - 1 >= (1u << width) && width < 12) ++width;
    PutCode(w, code, width);
  };
  emit(clear);
  unsigned prefix = entries[0];
  for (size_t i = 1; i < count; ++i) {
    // The 1 added keeps a key from being 0, which marks an empty slot.
    const uint32_t key = (uint32_t{prefix} << 8 | entries[i]) + 1;
    unsigned slot = Hash(key);
    while (w->keys[slot] != 0 && w->keys[slot] != key) slot = (slot + 1) & (kHashSize - 1);
    if (w->keys[slot] == key) {
      prefix = w->values[slot];
      continue;
    }
    emit(prefix);
    if (next < kMostCodes) {
      w->keys[slot] = key;
      w->values[slot] = static_cast<uint16_t>(next++);
    } else {
      // All 4096 codes are taken, so the table starts afresh. The clear code must go out before
      // width is reset, as the decoder still reads it at the old width.
      emit(clear);
      next = clear + 2;
      width = least + 1;
      memset(w->keys, 0, kHashSize * sizeof *w->keys);
    }
    prefix = entries[i];
  }
  emit(prefix);
  emit(end);
  if (w->bitCount > 0) BlockByte(w, static_cast<uint8_t>(w->bitBuffer));
  // An empty sub-block must not be written here, since a length of 0 ends the image data.
  if (w->blockLength > 0) {
    PutByte(w, static_cast<uint8_t>(w->blockLength));
    Put(w, w->block, w->blockLength);
  }
  PutByte(w, 0);
}

// Grows to cover the pixels added: (5, 2) and then (3, 4) give left 3, top 2, right 6, bottom 5.
struct Rect {
  uint32_t left, top, right, bottom;  // right and bottom exclusive; empty when left >= right
  void Add(uint32_t x, uint32_t y) {
    if (left >= right) {
      *this = {x, y, x + 1, y + 1};
      return;
    }
    if (x < left) left = x;
    if (x >= right) right = x + 1;
    if (y < top) top = y;
    if (y >= bottom) bottom = y + 1;
  }
};

}  // namespace

void GifPlanColours(const UsedPalette& palette, const uint8_t* rgb, GifColours* c) {
  memset(c, 0, sizeof *c);
  memcpy(c->code, palette.entry, 256);
  unsigned count = palette.count;
  for (unsigned i = palette.transparent ? 1 : 0; i < count; ++i) memcpy(c->rgb + 3 * i, rgb + 3 * palette.order[i], 3);
  c->transparent = palette.transparent ? 0 : -1;
  // The code meaning "leave this pixel as it is": the transparent entry if there is one, else a
  // spare entry after the colours, else -1 when all 256 are in use. Four opaque colours give keep
  // 4, count 5 and bits 3.
  c->keep = palette.transparent ? 0 : count < 256 ? static_cast<int>(count++) : -1;
  if (count < 2) count = 2;
  c->count = count;
  c->bits = 1;
  while ((1u << c->bits) < count) ++c->bits;
}

// Must match the layout GifBegin carves out: two planes of a byte per pixel, then the hash keys
// and values. For 320x200 that is 177152 bytes.
size_t GifWorkspaceBytes(uint32_t width, uint32_t height) {
  const size_t pixels = size_t{width} * height;
  return 2 * Align8(pixels) + Align8(kHashSize * sizeof(uint32_t)) + Align8(kHashSize * sizeof(uint16_t));
}

bool GifBegin(GifWriter* w, uint32_t width, uint32_t height, const GifColours* colours, bool loop,
              void* workspace, GifWrite* write, void* context) {
  uint8_t* at = static_cast<uint8_t*>(workspace);
  const size_t pixels = size_t{width} * height;
  w->width = width;
  w->height = height;
  // Only the pointer is kept, so the colours, like the workspace, must outlive the last
  // GifAddFrame.
  w->colours = colours;
  w->screen = at;
  w->codes = at + Align8(pixels);
  w->keys = reinterpret_cast<uint32_t*>(at + 2 * Align8(pixels));
  w->values = reinterpret_cast<uint16_t*>(at + 2 * Align8(pixels) + Align8(kHashSize * sizeof(uint32_t)));
  w->write = write;
  w->context = context;
  w->failed = false;
  w->frames = 0;
  w->buffered = 0;
  Put(w, reinterpret_cast<const uint8_t*>("GIF89a"), 6);
  PutLittle16(w, width);
  PutLittle16(w, height);
  // A global table of 2^bits entries, colour resolution 8 bits.
  PutByte(w, static_cast<uint8_t>(0x80 | 0x70 | (colours->bits - 1)));
  PutByte(w, colours->transparent >= 0 ? static_cast<uint8_t>(colours->transparent) : 0);
  PutByte(w, 0);
  uint8_t table[768] = {};
  memcpy(table, colours->rgb, 3 * size_t{colours->count});
  // The table is written at its full power of two, the entries past count staying black.
  Put(w, table, 3 * (size_t{1} << colours->bits));
  if (loop) {
    static const uint8_t kLoop[19] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                      '2',  '.',  '0', 3,   1,   0,   0,   0};
    Put(w, kLoop, sizeof kLoop);
  }
  Flush(w);
  return !w->failed;
}

// The frame passed as next must be the one added by the following call, because this frame's
// disposal is chosen for it.
bool GifAddFrame(GifWriter* w, const IndexedPicture& frame, const IndexedPicture* next, uint32_t delay) {
  const GifColours& c = *w->colours;
  const uint32_t width = w->width, height = w->height;
  const bool first = w->frames++ == 0;
  // The rectangle: the whole screen first, else what differs from it.
  Rect rect = {0, 0, 0, 0};
  if (first) {
    rect = {0, 0, width, height};
  } else {
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* row = frame.pixels + y * frame.stride;
      const uint8_t* shown = w->screen + size_t{y} * width;
      for (uint32_t x = 0; x < width; ++x) {
        if (c.code[row[x]] != shown[x]) rect.Add(x, y);
      }
    }
  }
  // Pixels the next frame leaves transparent where this one is not:
  // only a disposal clears them.
  bool dispose = false;
  if (next && c.transparent >= 0) {
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* row = frame.pixels + y * frame.stride;
      const uint8_t* after = next->pixels + y * next->stride;
      for (uint32_t x = 0; x < width; ++x) {
        if (c.code[after[x]] == c.transparent && c.code[row[x]] != c.transparent) {
          // Disposal clears only inside this frame's rectangle, so the pixel is added even if it
          // hasn't changed.
          rect.Add(x, y);
          dispose = true;
        }
      }
    }
  }
  // When nothing changed, a single pixel still goes out to carry the delay, and Compress gets its
  // one entry.
  if (rect.left >= rect.right) rect = {0, 0, 1, 1};

  uint8_t* codes = w->codes;
  for (uint32_t y = rect.top; y < rect.bottom; ++y) {
    const uint8_t* row = frame.pixels + y * frame.stride;
    uint8_t* shown = w->screen + size_t{y} * width;
    for (uint32_t x = rect.left; x < rect.right; ++x) {
      const uint8_t code = c.code[row[x]];
      *codes++ = !first && c.keep >= 0 && code == shown[x] ? static_cast<uint8_t>(c.keep) : code;
      // Recorded after the comparison above has read the old value. With disposal the whole
      // rectangle will be transparent by the next frame, so that is what the next one is compared
      // with.
      shown[x] = dispose ? static_cast<uint8_t>(c.transparent) : code;
    }
  }

  // The graphic control block: disposal 2 (to the background) or 1 (left
  // in place), the transparent entry where there is one.
  const int transparent = c.transparent >= 0 ? c.transparent : c.keep;
  const uint8_t control[8] = {0x21,
                              0xF9,
                              4,
                              static_cast<uint8_t>((dispose ? 2 : 1) << 2 | (transparent >= 0 ? 1 : 0)),
                              static_cast<uint8_t>(delay),
                              static_cast<uint8_t>(delay >> 8),
                              static_cast<uint8_t>(transparent >= 0 ? transparent : 0),
                              0};
  Put(w, control, sizeof control);
  PutByte(w, 0x2C);
  PutLittle16(w, rect.left);
  PutLittle16(w, rect.top);
  PutLittle16(w, rect.right - rect.left);
  PutLittle16(w, rect.bottom - rect.top);
  PutByte(w, 0);
  // GIF allows no minimum code size below 2, even for a table of two colours.
  const unsigned least = c.bits < 2 ? 2 : c.bits;
  PutByte(w, static_cast<uint8_t>(least));
  Compress(w, w->codes, static_cast<size_t>(codes - w->codes), least);
  Flush(w);
  return !w->failed;
}

bool GifFinish(GifWriter* w) {
  PutByte(w, 0x3B);
  Flush(w);
  return !w->failed;
}
