// SPDX-License-Identifier: Zlib
#pragma once

// What a host may attach to see the screens the program shows, as the
// native host's screenshots (TEXTFX_CAPTURE) do. A build that attaches
// nothing pays one test of a null pointer per picture.

#include "machine.h"

struct ScreenWatcher {
  // A picture was put into video memory; called before the backend shows it.
  void (*PictureShown)(const MachineState& machine);
  // The program is ending in text mode; called before the backend closes.
  void (*TextScreenAtExit)(const MachineState& machine);
};

// Puts watcher in force for the rest of the run (null: none). The watcher is
// not copied: it must stay alive.
void WatchScreen(const ScreenWatcher* watcher);
