#pragma once

#include "backend.h"
#include "dac.h"

// Screenshots of the run (TEXTFX_CAPTURE): every picture put into video
// memory becomes folder/screen-N.png (N from 1), an 8-bit indexed 320x200
// PNG with the colour table in force; an exit in text mode writes
// folder/console.txt, the 25 rows of the text screen, trailing blanks cut.
// Each file is written beside its name and renamed into place when whole,
// so a link planted at the name is replaced, never followed, and a write
// that fails (a full disk) leaves nothing; it is said once on stderr and
// the run goes on.

// Checks that folder is a writable directory; prints why not and returns
// false otherwise.
bool StartCapture(const char* folder);
void CaptureScreen(const MachineState& machine);
void CaptureConsole(const MachineState& machine);

// Writes an indexed PNG of 320x200 pixels with the colour table's 6-bit
// components widened to 8 bits, whole or not at all as above. Returns false,
// with errno saying why, when the file can't be written.
bool WriteIndexedPng(const char* path, const uint8_t* pixels, const uint8_t* colourTable);
