#pragma once

// The controlling terminal and its modes: raw while the program runs, given
// back with the settings it had on every way out, and the alternate screen
// that graphics mode is drawn on. Everything marked async-signal-safe may
// run from a signal handler.

#include <stddef.h>
#include <stdint.h>

#include "capabilities.h"

// Opens /dev/tty and keeps its settings; false where there is none.
bool OpenTty();
int Tty();

// Raw input with no signal keys (so Ctrl-C is a key), no output
// processing; reads never wait. From here until ReleaseTty the terminal is
// the run's.
void TakeTty();
// Async-signal-safe: leaves the graphics screen and gives the settings back.
// Harmless when done already, and before OpenTty.
void GiveTtyBack();
// GiveTtyBack, and the terminal is no longer the run's to retake.
void ReleaseTty();
// Async-signal-safe: raw mode again after a stop, and the graphics screen
// if graphics is true. False (and nothing done) when the run is not the
// terminal's foreground, or the terminal was released.
bool RetakeTty(bool graphics);

// Async-signal-safe. False when the terminal took no more.
bool WriteToTty(const void* bytes, size_t count);
// The terminal has gone away (hung up, or its other end closed).
bool TtyGone();

struct TtySize {
  uint16_t columns, rows;            // 80x24 when the terminal tells none
  uint16_t pixelWidth, pixelHeight;  // of the whole window, 0 when not told
};
TtySize QueryTtySize();

// The alternate screen, cursor hidden, autowrap off; and back, which ends a
// frame cut off mid-way and removes the kitty picture. Async-signal-safe.
void EnterGraphicsScreen();
void LeaveGraphicsScreen();
bool GraphicsScreenShown();

// How frames are drawn, for the way out to close what a cut-off frame left
// open.
void SetPictureProtocol(Graphics graphics);
// Around the writing of a frame; a frame started and never finished is
// closed on the way out.
void FrameStarted();
void FrameFinished();
