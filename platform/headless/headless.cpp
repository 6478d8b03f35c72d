// The backend with no screen and no keyboard: keys come from TEXTFX_KEYS,
// pictures go only to the capture folder. Tests and CI drive this one.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../backend.h"

namespace {

struct HeadlessState {
  const char* keys;  // what is left of TEXTFX_KEYS
};
HeadlessState headless = {""};

// Returns the next token of TEXTFX_KEYS and its length, or 0 at the end.
size_t NextToken(const char** start) {
  const char* p = headless.keys;
  while (*p == ' ') ++p;
  const char* end = p;
  while (*end && *end != ' ') ++end;
  *start = p;
  headless.keys = end;
  return static_cast<size_t>(end - p);
}

OpenResult Open() {
  const char* keys = getenv("TEXTFX_KEYS");
  headless.keys = keys ? keys : "";
  for (const char* rest = headless.keys;;) {
    while (*rest == ' ') ++rest;
    if (!*rest) break;
    const char* end = rest;
    while (*end && *end != ' ') ++end;
    KeyEntry key;
    bool isBreak;
    if (!ParseKeyName(rest, static_cast<size_t>(end - rest), &key, &isBreak)) {
      fprintf(stderr, "textfx: TEXTFX_KEYS: unknown key \"%.*s\"\n", static_cast<int>(end - rest), rest);
      return kRefused;
    }
    rest = end;
  }
  return kOpened;
}

// Each key is pressed when the program finds the queue empty; once the keys
// are used up, Ctrl-Break is pressed, so a run always ends.
void PressNextKey() {
  if (!QueueIsEmpty()) return;
  const char* token;
  size_t length = NextToken(&token);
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
    "headless",
    Open,
    NoOperation,
    NoVideoModeWork,
    NoOperation,
    NoOperation,
    NoOperation,
    TakeKey,
    PeekKey,
    SleepBriefly,
    NoTextWork,
    NoOperation,
    PosixOpenFile,
    PosixFileLength,
    PosixReadFile,
    PosixCloseFile,
    HeapAllocateBlock,
    HeapReleaseBlock,
    StandardWriteReport,
    StandardExit,
};
