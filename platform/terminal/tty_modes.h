// SPDX-License-Identifier: Zlib
#pragma once

// The controlling terminal and its modes: raw while the program runs, given
// back with the settings it had on every way out, and the alternate screen
// that graphics mode is drawn on. Everything marked async-signal-safe may
// run from a signal handler.

#include <stddef.h>
#include <stdint.h>

#include "encoders/capabilities.h"

// Opens /dev/tty and keeps its settings; false where there is none. The
// descriptor never blocks: every wait for the terminal is in WriteToTty's
// poll(), where a Ctrl-Break and a stop are looked at.
bool OpenTty();
int Tty();

// How long a write waits for a terminal that takes no output (stopped with
// Ctrl-S or Scroll Lock, or one that stopped reading).
enum TtyWait : uint8_t {
  // Until the terminal takes it, unless a Ctrl-Break comes first
  // (BreakRequested): then the rest is dropped, and every later write
  // waits as kWaitBriefly.
  kWaitWhileTaken,
  // At most 100 ms a call; once that has run out, later brief writes do
  // not wait at all until a write is taken whole.
  kWaitBriefly,
  // Only what fits now; the rest is dropped. For the ways out that must
  // never block (an ending signal).
  kNoWait,
};

// Raw input with no signal keys (so Ctrl-C is a key), no output
// processing; reads never wait. From here until ReleaseTty the terminal is
// the run's.
void TakeTty();
// Async-signal-safe: leaves the graphics screen, its sequences written as
// wait says, and gives the settings back. Harmless when done already, and
// before OpenTty.
void GiveTtyBack(TtyWait wait);
// GiveTtyBack, and the terminal is no longer the run's to retake.
void ReleaseTty(TtyWait wait);
// Async-signal-safe: raw mode again after a stop, and the graphics screen
// if graphics is true. False (and nothing done) when the run is not the
// terminal's foreground, or the terminal was released.
bool RetakeTty(bool graphics);

// Async-signal-safe. False when the terminal took no more, or not all of
// it in the time wait allows.
bool WriteToTty(const void* bytes, size_t count, TtyWait wait = kWaitWhileTaken);
// A Ctrl-Break has come, however it came (SIGINT, or the key): the run is
// to end, so from now on every write waits as kWaitBriefly at most, and a
// terminal whose output is stopped holds the way out back 100 ms, not for
// ever.
void CutWaitsShort();
// A part of the frame begun with FrameStarted, written as kWaitWhileTaken.
// False, and the rest dropped, also once the frame was closed under it (by
// the way out of a stop): what is left of it must never follow outside its
// control string.
bool WriteFramePart(const void* bytes, size_t count);
// The terminal has gone away (hung up, or its other end closed).
bool TtyGone();

struct TtySize {
  uint16_t columns, rows;            // 80x24 when the terminal tells none
  uint16_t pixelWidth, pixelHeight;  // of the whole window, 0 when not told
};
TtySize QueryTtySize();

// The alternate screen, cursor hidden, autowrap off; and back, which ends a
// frame cut off mid-way and removes the kitty picture. Async-signal-safe.
void EnterGraphicsScreen(TtyWait wait);
void LeaveGraphicsScreen(TtyWait wait);
bool GraphicsScreenShown();

// How frames are drawn, for the way out to close what a cut-off frame left
// open.
void SetPictureProtocol(Graphics graphics);
// Around the writing of a frame; a frame started and never finished is
// closed on the way out. FrameIsOpen turns false when the way out closed it.
void FrameStarted();
void FrameFinished();
bool FrameIsOpen();
