// SPDX-License-Identifier: Zlib
#include "dispatch.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pc/report.h"
#include "screen_watcher.h"

namespace {

// Routes the platform calls to the table in force, which selection or a test sets through
// SetActiveBackend. Calls that alter the screen change the shared machine first and then tell the
// backend, so it can draw from current state. File, heap and keyboard calls pass straight through.
// The two calls that end the program close the backend before the host reports or exits.
const PlatformTable* active = nullptr;
const ScreenWatcher* watcher = nullptr;

// The cases are failures with no system error behind them; other codes take the text of the last
// failed system call.
const char* ReasonFor(uint8_t code) {
  switch (code) {
    case kShortRead: return "the file is shorter than the data it must hold";
    case kFileTooLong: return "the file is 65536 bytes or longer";
    case kOutOfMemory: return "not enough memory";
    default: return LastSystemError();
  }
}

// "first: second" into size bytes at out, cut where it does not fit. (The
// web build carries no printf.)
void JoinWords(char* out, size_t size, const char* first, const char* second) {
  // One byte is kept for the terminator, so a 300-byte buffer holds at most 299 characters; size
  // must not be 0.
  const char* parts[] = {first, ": ", second};
  char* end = out + size - 1;
  for (const char* part : parts)
    while (*part && out < end) *out++ = *part++;
  *out = '\0';
}

}  // namespace

const PlatformTable& ActiveBackend() {
  if (!active) {
    static const char kMessage[] = "textfx: the platform layer was called before StartPlatform()\n";
    WriteAll(2, kMessage, sizeof kMessage - 1);
    abort();
  }
  return *active;
}

// Neither opens the new table nor closes the previous one.
const PlatformTable* SetActiveBackend(const PlatformTable* table) {
  const PlatformTable* previous = active;
  active = table;
  return previous;
}

void WatchScreen(const ScreenWatcher* screenWatcher) { watcher = screenWatcher; }

const FarBytes VideoMemory = MutableMachine().video;

void SetVideoMode(uint8_t mode) {
  // Fetched first, so a call with no table aborts before the machine changes.
  const PlatformTable& backend = ActiveBackend();
  ResetMachine(mode);
  backend.SetVideoMode(mode);
}

void MoveBlock32(FarBytes destination, ConstFarBytes source, uint16_t count) {
  const PlatformTable& backend = ActiveBackend();
  // The count is in 4-byte units: 16000 moves 64000 bytes. It is widened before multiplying.
  memmove(destination, source, static_cast<size_t>(count) * 4);
  // Only a move to the very start of video memory counts as a new picture; others just copy.
  if (destination != VideoMemory) return;
  if (watcher) watcher->PictureShown(Machine());
  backend.PresentVideo();
}

void WaitVerticalRetrace() { ActiveBackend().WaitVerticalRetrace(); }

void WriteColourTable(const uint8_t* rgb) {
  const PlatformTable& backend = ActiveBackend();
  memcpy(MutableMachine().colourTable, rgb, kColourTableBytes);
  backend.ColourTableChanged();
}

void ExitProgram(uint8_t status) {
  const PlatformTable& backend = ActiveBackend();
  if (watcher && Machine().videoMode == kTextMode) watcher->TextScreenAtExit(Machine());
  backend.Close();
  backend.host->Exit(status);
  // Reached only if the host's Exit returns, so callers can rely on never getting control back.
  abort();
}

void RunError(uint8_t code, uint16_t segment, uint16_t offset, const char* subject) {
  const PlatformTable& backend = ActiveBackend();
  char line[kReportLineBytes + 1];
  FormatReport(line, code, segment, offset);
  char reason[300];
  // The reason is copied before Close, so nothing Close does can change the error text. The report
  // waits until after Close, when the terminal has been given back.
  JoinWords(reason, sizeof reason, subject, ReasonFor(code));
  backend.Close();
  backend.host->WriteReport(line, reason);
  backend.host->Exit(code);
  abort();
}

uint8_t OpenFile(const char* name, FileHandle* handle) {
  return ActiveBackend().host->OpenFile(name, handle);
}
uint8_t FileLength(FileHandle handle, uint32_t* length) {
  return ActiveBackend().host->FileLength(handle, length);
}
uint8_t ReadFile(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered) {
  return ActiveBackend().host->ReadFile(handle, destination, count, delivered);
}
uint8_t CloseFile(FileHandle handle) { return ActiveBackend().host->CloseFile(handle); }
FarBytes AllocateBlock(uint16_t size) { return ActiveBackend().host->AllocateBlock(size); }
void ReleaseBlock(FarBytes block, uint16_t size) { ActiveBackend().host->ReleaseBlock(block, size); }

void TakeKey(KeyEntry* key) { ActiveBackend().TakeKey(key); }
bool PeekKey(KeyEntry* key) { return ActiveBackend().PeekKey(key); }
void IdleBriefly() { ActiveBackend().Idle(); }
uint8_t TextChanged(uint8_t firstRow, uint8_t lastRow) {
  return ActiveBackend().TextChanged(firstRow, lastRow);
}
void CursorMoved() { ActiveBackend().CursorMoved(); }

void NoOperation() {}
void NoVideoModeWork(uint8_t) {}
uint8_t NoTextWork(uint8_t, uint8_t) { return 0; }
