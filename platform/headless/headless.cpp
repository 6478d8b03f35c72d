// SPDX-License-Identifier: Zlib
// The backend with no screen and no keyboard: keys come from TEXTFX_KEYS,
// pictures go only to the capture folder. Tests and CI drive this one.
// SIGINT is Ctrl-Break, as on the other backends; every other signal keeps
// its default.

#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "machine/backend.h"
#include "machine/settings.h"
#include "pc/key_names.h"
#include "posix/posix_host.h"

namespace {

struct HeadlessState {
  const char* keys;  // what is left of TEXTFX_KEYS
};
HeadlessState headless = {""};

// Returns the token that starts at or after *rest and its length (0 at the
// end), and moves *rest past it.
size_t NextToken(const char** rest, const char** start) {
  const char* p = *rest;
  while (*p == ' ') ++p;
  const char* end = p;
  while (*end && *end != ' ') ++end;
  *start = p;
  *rest = end;
  return static_cast<size_t>(end - p);
}

bool IsHold(const char* token, size_t length) {
  return length == 4 && strncmp(token, "Hold", 4) == 0;
}

void OnInterrupt(int) { BreakRequested = 1; }

// No SA_RESTART: a file call blocked in the system returns EINTR, and the
// host ends the run there (host.h).
void HookInterrupt() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

// "Hold": a user who presses nothing. The wait lasts until a signal comes:
// SIGINT is Ctrl-Break, any other ends the process as it would.
void HoldUntilBreak() {
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &previous);
  sigset_t waiting = previous;
  sigdelset(&waiting, SIGINT);
  while (!BreakRequested) sigsuspend(&waiting);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

OpenResult Open() {
  const char* keys = Setting("TEXTFX_KEYS");
  headless.keys = keys ? keys : "";
  const char* rest = headless.keys;
  const char* token;
  while (size_t length = NextToken(&rest, &token)) {
    KeyEntry key;
    bool isBreak;
    if (!IsHold(token, length) && !ParseKeyName(token, length, &key, &isBreak)) {
      SayOnStderr("textfx: TEXTFX_KEYS: unknown key \"%.*s\"\n", static_cast<int>(length), token);
      return kRefused;
    }
  }
  HookInterrupt();
  return kOpened;
}

// Each key is pressed when the program finds the queue empty; once the keys
// are used up, Ctrl-Break is pressed, so a run always ends.
void PressNextKey() {
  DeliverPendingBreak();
  if (!QueueIsEmpty()) return;
  const char* token;
  size_t length = NextToken(&headless.keys, &token);
  if (IsHold(token, length)) {
    HoldUntilBreak();
    DeliverPendingBreak();
    return;
  }
  KeyEntry key;
  bool isBreak = true;
  if (length) ParseKeyName(token, length, &key, &isBreak);
  if (isBreak)
    PressCtrlBreak();
  else
    QueueKey(key);
}

void TakeKey(KeyEntry* key) {
  PressNextKey();
  TakeQueuedKey(key);
}

bool PeekKey(KeyEntry* key) {
  PressNextKey();
  return PeekQueuedKey(key);
}

}  // namespace

const PlatformTable HeadlessPlatform = {
    .name = "headless",
    .Open = Open,
    .Close = NoOperation,
    .SetVideoMode = NoVideoModeWork,
    .PresentVideo = NoOperation,
    .WaitVerticalRetrace = NoOperation,
    .ColourTableChanged = NoOperation,
    .TakeKey = TakeKey,
    .PeekKey = PeekKey,
    // Nothing can arrive by itself: a short sleep keeps a polling loop cheap.
    .Idle = SleepBriefly,
    .TextChanged = NoTextWork,
    .CursorMoved = NoOperation,
    .host = &PosixHost,
};
