// SPDX-License-Identifier: Zlib
#include "capture.h"

#include <errno.h>
#include <fcntl.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/host.h"
#include "encoders/dac.h"
#if defined(TEXTFX_WITH_PNG)
#include "png_library.h"
#endif

namespace {

char captureFolder[4096];
bool capturing = false;
unsigned screenCount = 0;
#if defined(TEXTFX_WITH_PNG)
PngFunctions png = {};
bool pngLoaded = false;

// libpng's own handlers print on stderr; a failed capture is said once, by
// the caller, with the system's reason.
void QuietError(png_structp writer, png_const_charp) { png.longjmp(writer, 1); }
void QuietWarning(png_structp, png_const_charp) {}

struct PngImage {
  const uint8_t* pixels;
  const uint8_t* colourTable;
};

// An indexed PNG of the video memory with the colour table's 6-bit
// components widened to 8 bits.
bool EncodePng(FILE* file, const void* context) {
  const PngImage& image = *static_cast<const PngImage*>(context);
  png_structp writer =
      png.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = writer ? png.create_info_struct(writer) : nullptr;
  if (!info || setjmp(*png.set_longjmp_fn(writer, longjmp, sizeof(jmp_buf)))) {
    png.destroy_write_struct(&writer, &info);
    return false;
  }
  png.init_io(writer, file);
  png.set_IHDR(writer, info, kVideoWidth, kVideoHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = WidenDacComponent(image.colourTable[3 * i]);
    palette[i].green = WidenDacComponent(image.colourTable[3 * i + 1]);
    palette[i].blue = WidenDacComponent(image.colourTable[3 * i + 2]);
  }
  png.set_PLTE(writer, info, palette, 256);
  png.write_info(writer, info);
  for (int y = 0; y < kVideoHeight; ++y) png.write_row(writer, image.pixels + kVideoWidth * y);
  png.write_end(writer, nullptr);
  png.destroy_write_struct(&writer, &info);
  return true;
}
#endif

bool EncodeText(FILE* file, const void* context) {
  const MachineState& machine = *static_cast<const MachineState*>(context);
  for (const auto& row : machine.text) {
    int end = kTextColumns;
    while (end > 0 && row[end - 1].character == ' ') --end;
    for (int column = 0; column < end; ++column) fputc(row[column].character, file);
    fputc('\n', file);
  }
  return true;
}

// The capture folder may be shared (/tmp) and its names planted beforehand.
// The bytes go to a fresh file of our own beside the final name, created
// with O_EXCL|O_NOFOLLOW so that nothing already there is opened, and only a
// whole file is renamed over the name: rename() replaces a link itself,
// never what it points to, and a full disk leaves no part of a file behind.
bool WriteWholeFile(const char* path, bool (*encode)(FILE*, const void*), const void* context) {
  static unsigned serial = 0;
  char temporary[sizeof captureFolder + 64];
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    int length = snprintf(temporary, sizeof temporary, "%s.%ld-%u.part", path,
                          static_cast<long>(getpid()), ++serial);
    if (length < 0 || static_cast<size_t>(length) >= sizeof temporary) {
      errno = ENAMETOOLONG;
      return false;
    }
    fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return false;
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    int error = errno;
    close(fd);
    unlink(temporary);
    errno = error;
    return false;
  }
  bool written = encode(file, context);
  if (fflush(file) != 0 || ferror(file)) written = false;
  int error = errno;
  if (fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && rename(temporary, path) == 0) return true;
  if (written) error = errno;
  unlink(temporary);
  errno = error;
  return false;
}

void Capture(const char* name, bool (*encode)(FILE*, const void*), const void* context) {
  char path[sizeof captureFolder + 32];
  snprintf(path, sizeof path, "%s/%s", captureFolder, name);
  errno = 0;
  if (!WriteWholeFile(path, encode, context))
    SayOnStderr("textfx: could not write %s: %s\n", path,
            errno ? strerror(errno) : "the picture could not be encoded");
}

}  // namespace

bool StartCapture(const char* folder) {
  struct stat info;
  if (strlen(folder) + 32 > sizeof captureFolder || stat(folder, &info) != 0 ||
      !S_ISDIR(info.st_mode) || access(folder, W_OK | X_OK) != 0) {
    SayOnStderr("textfx: TEXTFX_CAPTURE=\"%s\" is not a folder that can be written\n", folder);
    return false;
  }
#if defined(TEXTFX_WITH_PNG)
  char reason[300];
  if (!pngLoaded) pngLoaded = LoadPng(&png, reason, sizeof reason);
  if (!pngLoaded) {
    SayOnStderr("textfx: TEXTFX_CAPTURE needs libpng: %s\n", reason);
    return false;
  }
#else
  SayOnStderr("textfx: TEXTFX_CAPTURE needs libpng: this build was made without its header (libpng-dev)\n");
  return false;
#endif
  strcpy(captureFolder, folder);
  capturing = true;
  screenCount = 0;
  return true;
}

void CaptureScreen(const MachineState& machine) {
  if (!capturing) return;
#if defined(TEXTFX_WITH_PNG)
  char name[32];
  snprintf(name, sizeof name, "screen-%u.png", ++screenCount);
  PngImage image = {machine.video, machine.colourTable};
  Capture(name, EncodePng, &image);
#else
  (void)machine;
#endif
}

void CaptureConsole(const MachineState& machine) {
  if (!capturing) return;
  Capture("console.txt", EncodeText, &machine);
}
