// SPDX-License-Identifier: Zlib
#pragma once

// What a backend provides. Only platform/ includes this.
//
// A backend lives in platform/<name>/ and exports one PlatformTable, written
// with designated initialisers. The dispatch (dispatch.cpp) keeps the
// emulated PC (machine.h) and calls the table: the video and text entries
// are told after the machine has changed, so a backend only shows what the
// machine holds; the keyboard entries fill the machine's key queue; the host
// services do the whole job. StartPlatform() refuses a table with a null
// entry, so every entry must be given; the no-op entries below serve those a
// backend has no business with.

#include <stdint.h>

#include "platform.h"
#include "host.h"
#include "machine.h"

enum OpenResult {
  kOpened,
  kUnavailable,  // cannot run here; selection may try the next backend
  kRefused,      // a setting is unusable; a message is already on stderr
};

struct PlatformTable {
  // What TEXTFX_PLATFORM calls it.
  const char* name;
  // Takes the screen and the keyboard. Reads the backend's own settings.
  OpenResult (*Open)();
  // Gives the user's terminal or desktop back. Safe to call twice, and from a
  // signal handler where the backend installs one.
  void (*Close)();

  // Video memory, colour table and text screen have already been reset.
  void (*SetVideoMode)(uint8_t mode);
  // Video memory holds a new picture.
  void (*PresentVideo)();
  // Returns at the start of the next retrace, or what stands for it.
  void (*WaitVerticalRetrace)();
  // The colour table holds new entries.
  void (*ColourTableChanged)();

  // Keyboard, as the BIOS keyboard service: TakeKey waits for an entry and
  // takes it, PeekKey copies the next one without taking it. Both may pull
  // input into the queue first. Idle gives up the processor until input
  // arrives or a short while passes (50 ms at most), as a multitasking host
  // releases the time slice of a program that polls the keyboard.
  void (*TakeKey)(KeyEntry* key);
  bool (*PeekKey)(KeyEntry* key);
  void (*Idle)();

  // The text screen changed: rows first to last (inclusive). Returns 0, or
  // the DOS error code of a failed write.
  uint8_t (*TextChanged)(uint8_t firstRow, uint8_t lastRow);
  // The text cursor moved.
  void (*CursorMoved)();

  // Files, heap, the failure report and the end of the process.
  const HostServices* host;
};

// The backends. selection.cpp lists those a build has, in the order it
// tries them.
extern const PlatformTable HeadlessPlatform;
extern const PlatformTable TerminalPlatform;
extern const PlatformTable WindowPlatform;
extern const PlatformTable WebPlatform;

// The native build's host, before any backend opens: reads TEXTFX_CAPTURE
// and attaches its screenshots (posix/capture.h). False where the setting is
// refused, said on stderr.
bool StartPosixHost();

// Entries for work a backend does not have.
void NoOperation();
void NoVideoModeWork(uint8_t mode);
uint8_t NoTextWork(uint8_t firstRow, uint8_t lastRow);
