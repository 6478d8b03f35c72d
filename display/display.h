// SPDX-License-Identifier: Zlib
#pragma once

// The screen: the two video modes, the off-screen frame and its copy to video
// memory, the backdrop picture and the palette.

#include <stdint.h>

#include "platform.h"

// A frame is 64000 palette indices, 200 rows of 320, row-major from the top
// left: pixel (x, y) is the byte at offset y*320 + x. It is reached through
// its first byte plus an offset, and has no guard area: writers keep their
// offsets within 0 to 63999. The byte order is that of mode 13h video memory.
typedef uint8_t TEXTFX_FAR* FramePtr;
typedef const uint8_t TEXTFX_FAR* ConstFramePtr;

const uint16_t kFrameWidth = kVideoWidth;
const uint16_t kFrameHeight = kVideoHeight;
const uint16_t kFrameBytes = kVideoBytes;

// A palette: 256 entries of red, green, blue, entry 0 first. The bytes go to
// the colour table unchanged; the DAC uses the low 6 bits of each (0 to 63).
struct Palette {
  uint8_t rgb[768];
};

// The program's one frame, a 64000-byte heap block allocated after the switch
// to graphics mode and released after the switch back. Not cleared on
// allocation; null while not allocated.
extern FramePtr FrameBuffer;

// The program's one palette, loaded and uploaded once.
extern Palette CurrentPalette;

// 320x200 in 256 colours, every pixel at index 0, default colour table.
void SetGraphicsMode();
// 80x25 text, screen cleared, cursor top left, default colours.
void SetTextMode();
// Copies the whole source frame over the destination (VideoMemory for the
// screen) in one block move of 16000 32-bit words. No retrace wait.
void ShowFrame(ConstFramePtr source, FramePtr destination);

// Reads the first 64000 bytes of the file into FrameBuffer. A missing,
// unreadable or short file ends the run with the failure report; the bytes a
// short file has land where they fall.
void LoadPicture(const char* name);
// Reads the first 768 bytes of the file into CurrentPalette; fails as
// LoadPicture does.
void LoadPalette(const char* name);
// One read request of count bytes from an open file into destination. A read
// the platform refuses ends the run with the platform's code, one that
// delivers fewer bytes with code 100; both report segment:site and name.
void ReadExactly(const char* name, FileHandle file, FarBytes destination, uint16_t count,
                 uint16_t segment, uint16_t site);

// Takes its own copy of palette, waits for the start of a vertical retrace
// and writes all 256 entries to the colour table in one burst.
void SetPalette(Palette palette);
