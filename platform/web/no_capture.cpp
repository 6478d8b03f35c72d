// The page has no folder to write screenshots to; TEXTFX_CAPTURE is never
// set there.

#include <stdio.h>

#include "posix/capture.h"

bool StartCapture(const char*) {
  fprintf(stderr, "textfx: this build writes no screenshots\n");
  return false;
}
void CaptureScreen(const MachineState&) {}
void CaptureConsole(const MachineState&) {}
