// SPDX-License-Identifier: Zlib
#include "input_files.h"

#include <errno.h>
#include <fcntl.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "failures.h"
#include "fonts.h"
#include "gunzip.h"
#if defined(TEXTFX_WITH_PNG)
#include "run_time_libraries.h"
#endif

void Append(Bytes& bytes, size_t& capacity, const void* more, size_t count) {
  if (bytes.size + count > capacity) {
    while (bytes.size + count > capacity) capacity = capacity ? 2 * capacity : 65536;
    bytes.data = static_cast<uint8_t*>(realloc(bytes.data, capacity));
    if (!bytes.data) OutOfMemory();
  }
  memcpy(bytes.data + bytes.size, more, count);
  bytes.size += count;
}

namespace {

// Room for at least more bytes past the end of bytes, doubling, but never
// past ceiling bytes in all.
void Reserve(Bytes& bytes, size_t& capacity, size_t more, size_t ceiling = SIZE_MAX) {
  if (capacity - bytes.size >= more) return;
  while (capacity - bytes.size < more) capacity = capacity ? 2 * capacity : 65536;
  if (capacity > ceiling) capacity = ceiling;
  bytes.data = static_cast<uint8_t*>(realloc(bytes.data, capacity));
  if (!bytes.data) OutOfMemory();
}

enum ReadResult { kReadDone, kReadFailed, kReadPastMost };

// Reads to the end, or to one byte past most, straight into the buffer: a
// regular file in one read of its size (and one more that finds the end),
// anything else in growing steps. kReadFailed leaves errno's reason.
ReadResult ReadDescriptor(int fd, size_t most, Bytes* bytes) {
  const size_t ceiling = most + 1;
  size_t capacity = 0;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    if (static_cast<uint64_t>(info.st_size) > most) return kReadPastMost;
    Reserve(*bytes, capacity, static_cast<size_t>(info.st_size) + 1, ceiling);
  }
  for (;;) {
    Reserve(*bytes, capacity, 1, ceiling);
    ssize_t n = read(fd, bytes->data + bytes->size, capacity - bytes->size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kReadFailed;
    if (n == 0) return kReadDone;
    bytes->size += static_cast<size_t>(n);
    if (bytes->size > most) return kReadPastMost;
  }
}

// What a gzip member's header (its name, its comment) and framing may add
// to the bytes it unpacks to.
const size_t kGzipFraming = 64 << 10;

}  // namespace

bool ReadFile(const char* path, const FileUse& use, Bytes* bytes, const char** reason) {
  *bytes = {nullptr, 0};
  int fd = open(path, O_RDONLY);
  ReadResult result = fd < 0 ? kReadFailed : ReadDescriptor(fd, use.most + kGzipFraming, bytes);
  *reason = strerror(errno);
  if (fd >= 0) close(fd);
  bool ok = result == kReadDone;
  if (result == kReadPastMost) *reason = use.larger;
  if (ok && bytes->size == 0) {
    ok = false;
    *reason = "the file is empty";
  }
  // Plain bytes a little past use.most are the use's to judge: it knows the
  // size it wants, and says so with the size it got.
  if (ok && !LooksGzipped(bytes->data, bytes->size)) return true;
  if (!ok) {
    free(bytes->data);
    *bytes = {nullptr, 0};
    return false;
  }
  Bytes packed = *bytes;
  *bytes = {nullptr, 0};
  GunzipResult unpacked = Gunzip(packed.data, packed.size, use.most, &bytes->data, &bytes->size);
  free(packed.data);
  if (unpacked == kGunzipOutOfMemory) OutOfMemory();
  *reason = unpacked == kGunzipTooLarge ? use.larger : GunzipResultText(unpacked);
  if (unpacked == kGunzipOk && bytes->size == 0) {
    free(bytes->data);
    *bytes = {nullptr, 0};
    *reason = "the file is empty once unpacked";
    return false;
  }
  return unpacked == kGunzipOk;
}

namespace {

// More text than any picture of at most 2^30 pixels can show.
const size_t kMostText = size_t{64} << 20;

Bytes ReadStandardInput() {
  Bytes bytes = {nullptr, 0};
  ReadResult result = ReadDescriptor(0, kMostText, &bytes);
  if (result == kReadFailed) BadFile("standard input: %s", strerror(errno));
  if (result == kReadPastMost) BadFile("standard input: more than 64 MiB of text");
  return bytes;
}

// The most a backdrop's PNG may have, and so its file.
const uint64_t kMostBackdropPixels = uint64_t{1} << 28;

}  // namespace

const FileUse kFontFile = {TFX_FONT_MAX_BYTES, "larger than the 64 MiB a font may take"};

tfx_font* LoadFont(const char* name, int pixels) { return LoadNamedFont(name, pixels); }

// A built-in palette by name, else a palette file.
void LoadPalette(const char* name, uint8_t* rgb) {
  if (tfx_palette_builtin(name, rgb)) return;
  Bytes bytes;
  const char* reason;
  if (!ReadFile(name, FileUse{768, "more than 768 bytes, where a palette is exactly 768"}, &bytes, &reason)) {
    BadFile("%s: %s (the built-in palettes are demo and vga)", name, reason);
  }
  if (!tfx_palette_load(bytes.data, bytes.size, rgb)) {
    if (bytes.size != 768) {
      BadFile("%s: %zu bytes, where a palette is exactly 768 (256 entries of 6-bit red, green, blue)", name,
              bytes.size);
    }
    size_t bad = 0;
    while (bytes.data[bad] <= 63) ++bad;
    BadFile("%s: byte %zu is %u, where a palette holds 6-bit values (0 to 63)", name, bad, bytes.data[bad]);
  }
  free(bytes.data);
}

namespace {

#if defined(TEXTFX_WITH_PNG)
const PngReadFunctions* gPng;
// A copy of libpng's words: it may give them from a buffer on its own
// stack, gone by the time setjmp returns.
char gPngError[200];

struct PngSource {
  const Bytes* bytes;
  size_t at;
};

void ReadPngBytes(png_structp png, png_bytep data, png_size_t count) {
  PngSource* source = static_cast<PngSource*>(gPng->get_io_ptr(png));
  if (count > source->bytes->size - source->at) gPng->error(png, "the file ends inside the picture");
  memcpy(data, source->bytes->data + source->at, count);
  source->at += count;
}

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  snprintf(gPngError, sizeof gPngError, "%s", message ? message : "");
  gPng->longjmp(png, 1);
  abort();
}
void PngWarning(png_structp, png_const_charp) {}

// Any PNG, as RGBA pixels: libpng expands palettes, greys, fewer bits and
// transparency to 8-bit red, green, blue and alpha, and cuts 16-bit samples
// to 8.
bool ReadPng(const Bytes& bytes, Backdrop* backdrop, const char** reason) {
  static char loaderError[256];
  const PngReadFunctions* png = gPng = PngReader(loaderError, sizeof loaderError);
  if (!png) {
    *reason = loaderError;
    return false;
  }
  png_structp reader = png->create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = reader ? png->create_info_struct(reader) : nullptr;
  if (!info) {
    *reason = "out of memory";
    png->destroy_read_struct(&reader, nullptr, nullptr);
    return false;
  }
  PngSource source = {&bytes, 0};
  uint8_t** volatile rows = nullptr;
  if (setjmp(*png->set_longjmp_fn(reader, longjmp, sizeof(jmp_buf)))) {
    *reason = gPngError;
    free(rows);
    png->destroy_read_struct(&reader, &info, nullptr);
    return false;
  }
  png->set_read_fn(reader, &source, ReadPngBytes);
  png->read_info(reader, info);
  png->set_expand(reader);
  png->set_strip_16(reader);
  png->set_gray_to_rgb(reader);
  if (png->get_valid(reader, info, PNG_INFO_tRNS)) png->set_tRNS_to_alpha(reader);
  png->set_filler(reader, 0xFF, PNG_FILLER_AFTER);
  png->read_update_info(reader, info);
  backdrop->width = png->get_image_width(reader, info);
  backdrop->height = png->get_image_height(reader, info);
  // At 4 bytes a pixel: the same 256 MiB at most.
  if (uint64_t{backdrop->width} * backdrop->height > kMostBackdropPixels / 4) png->error(reader, "too large a picture");
  backdrop->pixels = static_cast<uint8_t*>(Allocate(4 * size_t{backdrop->width} * backdrop->height));
  rows = static_cast<uint8_t**>(Allocate(sizeof(uint8_t*) * backdrop->height));
  for (uint32_t y = 0; y < backdrop->height; ++y) rows[y] = backdrop->pixels + 4 * size_t{y} * backdrop->width;
  png->read_image(reader, rows);
  backdrop->rgba = true;
  free(rows);
  png->destroy_read_struct(&reader, &info, nullptr);
  return true;
}
#else
bool ReadPng(const Bytes&, Backdrop*, const char** reason) {
  *reason = "a PNG backdrop needs libpng, and this build was made without its header (libpng-dev)";
  return false;
}
#endif

}  // namespace

void LoadBackdrop(const char* name, Backdrop* backdrop) {
  Bytes bytes;
  const char* reason;
  // A PNG of the most pixels, stored, is about as large as its pixels.
  const FileUse use = {kMostBackdropPixels, "larger than the 256 MiB a backdrop may take"};
  if (!ReadFile(name, use, &bytes, &reason)) BadFile("%s: %s", name, reason);
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size >= 8 && memcmp(bytes.data, kPngSignature, 8) == 0) {
    if (!ReadPng(bytes, backdrop, &reason)) BadFile("%s: %s", name, reason);
  } else if (bytes.size == 64000) {
    backdrop->width = 320;
    backdrop->height = 200;
    backdrop->pixels = static_cast<uint8_t*>(Allocate(64000));
    memcpy(backdrop->pixels, bytes.data, 64000);
    backdrop->rgba = false;
  } else {
    BadFile("%s: neither a PNG nor a 64000-byte picture (%zu bytes)", name, bytes.size);
  }
  free(bytes.data);
}

// The text: the arguments joined by spaces, else standard input (also for
// a lone "-") without its final line feed and without the CR of CR LF.
Bytes GatherText(int argc, char** argv) {
  if (argc == 0 || (argc == 1 && strcmp(argv[0], "-") == 0)) {
    Bytes text = ReadStandardInput();
    // Lines ended CR LF (files from elsewhere) end as LF alone.
    size_t kept = 0;
    for (size_t i = 0; i < text.size; ++i) {
      if (text.data[i] == '\r' && i + 1 < text.size && text.data[i + 1] == '\n') continue;
      text.data[kept++] = text.data[i];
    }
    text.size = kept;
    if (text.size > 0 && text.data[text.size - 1] == '\n') --text.size;
    return text;
  }
  Bytes text = {nullptr, 0};
  size_t capacity = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) Append(text, capacity, " ", 1);
    Append(text, capacity, argv[i], strlen(argv[i]));
  }
  return text;
}
