// SPDX-License-Identifier: Zlib
#include "display.h"

FramePtr FrameBuffer = nullptr;
Palette CurrentPalette;

namespace {

// Failure locations: segment 0002 is this module, one offset per test.
const uint16_t kSegment = 0x0002;
const uint16_t kPictureOpen = 0x0010;
const uint16_t kPictureRead = 0x0011;
const uint16_t kPictureClose = 0x0012;
const uint16_t kPaletteOpen = 0x0020;
const uint16_t kPaletteRead = 0x0021;
const uint16_t kPaletteClose = 0x0022;

struct LoadSites {
  uint16_t open, read, close;
};

// Open, one read of the full count straight into destination, close; each
// step tested before the next.
void LoadExactly(const char* name, FarBytes destination, uint16_t count, LoadSites sites) {
  FileHandle file;
  uint8_t code = OpenFile(name, &file);
  if (code) RunError(code, kSegment, sites.open, name);
  ReadExactly(name, file, destination, count, kSegment, sites.read);
  code = CloseFile(file);
  if (code) RunError(code, kSegment, sites.close, name);
}

}  // namespace

void ReadExactly(const char* name, FileHandle file, FarBytes destination, uint16_t count,
                 uint16_t segment, uint16_t site) {
  uint16_t delivered = 0;
  uint8_t code = ReadFile(file, destination, count, &delivered);
  if (code) RunError(code, segment, site, name);
  if (delivered != count) RunError(kShortRead, segment, site, name);
}

void SetGraphicsMode() { SetVideoMode(kGraphicsMode); }

void SetTextMode() { SetVideoMode(kTextMode); }

void ShowFrame(ConstFramePtr source, FramePtr destination) {
  MoveBlock32(destination, source, kFrameBytes / 4);
}

void LoadPicture(const char* name) {
  LoadExactly(name, FrameBuffer, kFrameBytes, LoadSites{kPictureOpen, kPictureRead, kPictureClose});
}

void LoadPalette(const char* name) {
  // Near data goes to the file call as a far pointer only by a cast.
  LoadExactly(name, (FarBytes)CurrentPalette.rgb, sizeof CurrentPalette.rgb,
              LoadSites{kPaletteOpen, kPaletteRead, kPaletteClose});
}

void SetPalette(Palette palette) {
  WaitVerticalRetrace();
  WriteColourTable(palette.rgb);
}
