/*
 * Saves what the emulated machine shows into a folder: numbered PNG files of the video memory and
 * one text file of the text screen. StartCapture must accept a folder first; until then both
 * capture calls do nothing. Folder, flag and counter are shared state, so a process has one
 * capture at a time. A failed write is reported on stderr and the run goes on.
 */
#include "capture.h"

#include <png.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dac.h"

namespace {

char captureFolder[4096];
bool capturing = false;
unsigned screenCount = 0;

// Writes an indexed PNG of the video memory with the colour table's 6-bit
// components widened to 8 bits. Returns false when the file can't be written.
bool WriteIndexedPng(const char* path, const uint8_t* pixels, const uint8_t* colourTable) {
  FILE* file = fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in its calls below also
  // cleans up here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kVideoWidth, kVideoHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = WidenDacComponent(colourTable[3 * i]);
    palette[i].green = WidenDacComponent(colourTable[3 * i + 1]);
    palette[i].blue = WidenDacComponent(colourTable[3 * i + 2]);
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < kVideoHeight; ++y) png_write_row(png, pixels + kVideoWidth * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered bytes, so a full disk may show only now.
  return fclose(file) == 0;
}

}  // namespace

bool StartCapture(const char* folder) {
  struct stat info;
  // The longest folder accepted is 4064 characters, which keeps the strcpy below within
  // captureFolder.
  if (strlen(folder) + 32 > sizeof captureFolder || stat(folder, &info) != 0 ||
      !S_ISDIR(info.st_mode) || access(folder, W_OK | X_OK) != 0) {
    fprintf(stderr, "textfx: TEXTFX_CAPTURE=\"%s\" is not a folder that can be written\n", folder);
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
  // The count rises before use: the first file is screen-1.png, and a failed write still uses up
  // its number.
  snprintf(path, sizeof path, "%s/screen-%u.png", captureFolder, ++screenCount);
  if (!WriteIndexedPng(path, machine.video, machine.colourTable))
    fprintf(stderr, "textfx: could not write %s\n", path);
}

void CaptureConsole(const MachineState& machine) {
  if (!capturing) return;
  char path[sizeof captureFolder + 32];
  snprintf(path, sizeof path, "%s/console.txt", captureFolder);
  // Opening with "w" empties the file, so it keeps only the latest text screen.
  FILE* file = fopen(path, "w");
  if (!file) {
    fprintf(stderr, "textfx: could not write %s\n", path);
    return;
  }
  for (const auto& row : machine.text) {
    // Trailing spaces are dropped, so a blank row becomes an empty line; the rest goes out as
    // codepage 437 bytes, unconverted.
    int end = kTextColumns;
    while (end > 0 && row[end - 1].character == ' ') --end;
    for (int column = 0; column < end; ++column) fputc(row[column].character, file);
    fputc('\n', file);
  }
  if (fclose(file) != 0) fprintf(stderr, "textfx: could not write %s\n", path);
}
