// SPDX-License-Identifier: Zlib
#pragma once

// What textfx-render reads: files whole, gunzipped when they are gzip, the
// font, the palette, the backdrop (through libpng, mapped at run time) and
// the text. A file that cannot be read or parsed ends the run (BadFile).

#include <stddef.h>
#include <stdint.h>

#include "textfx/textfx.h"

// Bytes in malloc's memory, the caller's to free.
struct Bytes {
  uint8_t* data;
  size_t size;
};

// Appends count bytes, the buffer (capacity bytes) doubled as it fills.
void Append(Bytes& bytes, size_t& capacity, const void* more, size_t count);

// How much of a file one use can take: at most `most` bytes, after
// unpacking, else it is refused with the words `larger`.
struct FileUse {
  size_t most;
  const char* larger;
};

// A font file: the most a loaded font may take (TFX_FONT_MAX_BYTES).
extern const FileUse kFontFile;

// The whole of a file, gunzipped when it is gzip, never holding more than
// use.most bytes and 64 KiB, however large the file or whatever it unpacks
// to (/dev/zero, a gzip bomb): plain bytes up to that, gzip data that
// unpacks to at most use.most. False with the reason in *reason: errno's,
// the unpacking's, use.larger, or an empty file.
bool ReadFile(const char* path, const FileUse& use, Bytes* bytes, const char** reason);

// The font -f names (fonts.h), at --size pixels (0 where not given).
tfx_font* LoadFont(const char* name, int pixels);

// A built-in palette (demo, vga), else 768 bytes of 6-bit red, green, blue
// from a file, as 8-bit ones into rgb.
void LoadPalette(const char* name, uint8_t* rgb);

// A picture laid under the text, its pixels in malloc's memory: a PNG's
// (any kind) as RGBA, 4 bytes each; a 64000-byte file's as its indices.
struct Backdrop {
  uint8_t* pixels;
  uint32_t width, height;
  bool rgba;
};

void LoadBackdrop(const char* name, Backdrop* backdrop);

// The text: the arguments joined by spaces, else standard input (also for
// a lone "-") without its final line feed and without the CR of CR LF.
Bytes GatherText(int argc, char** argv);
