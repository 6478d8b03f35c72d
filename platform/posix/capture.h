// SPDX-License-Identifier: Zlib
#pragma once

#include "machine/machine.h"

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
