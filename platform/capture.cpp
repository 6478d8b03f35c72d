#include "capture.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dac.h"
#include "png_library.h"

namespace {

char captureFolder[4096];
bool capturing = false;
unsigned screenCount = 0;
PngFunctions png = {};
bool pngLoaded = false;

// Writes an indexed PNG of the video memory with the colour table's 6-bit
// components widened to 8 bits. Returns false when the file can't be written.
bool WriteIndexedPng(const char* path, const uint8_t* pixels, const uint8_t* colourTable) {
  FILE* file = fopen(path, "wb");
  if (!file) return false;
  png_structp writer = png.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = writer ? png.create_info_struct(writer) : nullptr;
  if (!info || setjmp(*png.set_longjmp_fn(writer, longjmp, sizeof(jmp_buf)))) {
    png.destroy_write_struct(&writer, &info);
    fclose(file);
    return false;
  }
  png.init_io(writer, file);
  png.set_IHDR(writer, info, kVideoWidth, kVideoHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = WidenDacComponent(colourTable[3 * i]);
    palette[i].green = WidenDacComponent(colourTable[3 * i + 1]);
    palette[i].blue = WidenDacComponent(colourTable[3 * i + 2]);
  }
  png.set_PLTE(writer, info, palette, 256);
  png.write_info(writer, info);
  for (int y = 0; y < kVideoHeight; ++y) png.write_row(writer, pixels + kVideoWidth * y);
  png.write_end(writer, nullptr);
  png.destroy_write_struct(&writer, &info);
  return fclose(file) == 0;
}

}  // namespace

bool StartCapture(const char* folder) {
  struct stat info;
  if (strlen(folder) + 32 > sizeof captureFolder || stat(folder, &info) != 0 ||
      !S_ISDIR(info.st_mode) || access(folder, W_OK | X_OK) != 0) {
    fprintf(stderr, "textfx: TEXTFX_CAPTURE=\"%s\" is not a folder that can be written\n", folder);
    return false;
  }
  char reason[300];
  if (!pngLoaded) pngLoaded = LoadPng(&png, reason, sizeof reason);
  if (!pngLoaded) {
    fprintf(stderr, "textfx: TEXTFX_CAPTURE needs libpng: %s\n", reason);
    return false;
  }
  strcpy(captureFolder, folder);
  capturing = true;
  screenCount = 0;
  return true;
}

void CaptureScreen(const MachineState& machine) {
  if (!capturing) return;
  char path[sizeof captureFolder + 32];
  snprintf(path, sizeof path, "%s/screen-%u.png", captureFolder, ++screenCount);
  if (!WriteIndexedPng(path, machine.video, machine.colourTable))
    fprintf(stderr, "textfx: could not write %s\n", path);
}

void CaptureConsole(const MachineState& machine) {
  if (!capturing) return;
  char path[sizeof captureFolder + 32];
  snprintf(path, sizeof path, "%s/console.txt", captureFolder);
  FILE* file = fopen(path, "w");
  if (!file) {
    fprintf(stderr, "textfx: could not write %s\n", path);
    return;
  }
  for (const auto& row : machine.text) {
    int end = kTextColumns;
    while (end > 0 && row[end - 1].character == ' ') --end;
    for (int column = 0; column < end; ++column) fputc(row[column].character, file);
    fputc('\n', file);
  }
  if (fclose(file) != 0) fprintf(stderr, "textfx: could not write %s\n", path);
}
