/*
 * Keeps the table of the backend in use and passes the program's calls on to it, while holding the
 * machine state here. StartPlatform reads the settings, checks the compiled-in tables, resets the
 * machine and opens a backend; until then the headless table is in force, unless InstallPlatform
 * has put in another. Picture and colour changes go into the machine state first, and the backend
 * is told afterwards. ExitProgram and RunError both close the backend before ending the process
 * through it.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "backend.h"
#include "capture.h"
#include "default_palette.h"
#include "dispatch.h"

namespace {

const PlatformTable* active = &HeadlessPlatform;

// Tried in this order when TEXTFX_PLATFORM is unset.
const PlatformTable* const kBackends[] = {
#ifdef TEXTFX_WITH_WEB
    &WebPlatform,
#endif
#ifdef TEXTFX_WITH_WINDOW
    &WindowPlatform,
#endif
#ifdef TEXTFX_WITH_TERMINAL
    &TerminalPlatform,
#endif
    &HeadlessPlatform,
};

// The calls below go through the table without a null check, so even an entry with nothing to do
// must be filled.
bool TableIsComplete(const PlatformTable* t) {
  return t->name && t->Open && t->Close && t->SetVideoMode && t->PresentVideo &&
         t->WaitVerticalRetrace && t->ColourTableChanged && t->TakeKey && t->PeekKey &&
         t->Idle && t->TextChanged && t->CursorMoved && t->OpenFile && t->FileLength &&
         t->ReadFile && t->CloseFile && t->AllocateBlock && t->ReleaseBlock &&
         t->WriteReport && t->Exit;
}

bool ReadHeapSetting() {
  const char* text = getenv("TEXTFX_HEAP");
  if (!text) return true;
  errno = 0;
  char* end = nullptr;
  unsigned long long bytes = strtoull(text, &end, 10);
  // strtoull itself takes leading blanks and a sign, and turns -1 into a huge number, so the first
  // character must be a digit; that also refuses an empty setting. "64k" fails on the leftover k,
  // 4294967296 on the 32-bit limit.
  if (*text < '0' || *text > '9' || *end != '\0' || errno == ERANGE || bytes > 0xFFFFFFFFull) {
    fprintf(stderr, "textfx: TEXTFX_HEAP=\"%s\" is not a number of bytes\n", text);
    return false;
  }
  SetHeapCapacity(static_cast<uint32_t>(bytes));
  return true;
}

bool OpenChosenBackend() {
  const char* wanted = getenv("TEXTFX_PLATFORM");
  if (wanted && *wanted) {
    for (const PlatformTable* table : kBackends) {
      if (strcmp(table->name, wanted) != 0) continue;
      OpenResult result = table->Open();
      if (result == kUnavailable)
        fprintf(stderr, "textfx: the %s platform cannot run here\n", wanted);
      if (result != kOpened) return false;
      active = table;
      return true;
    }
    fprintf(stderr, "textfx: TEXTFX_PLATFORM=\"%s\" is not one of:", wanted);
    for (const PlatformTable* table : kBackends) fprintf(stderr, " %s", table->name);
    fprintf(stderr, "\n");
    return false;
  }
  for (const PlatformTable* table : kBackends) {
    OpenResult result = table->Open();
    // kUnavailable moves on to the next backend; a refusal ends the search, so no later one is
    // opened in its place.
    if (result == kRefused) return false;
    if (result == kOpened) {
      active = table;
      return true;
    }
  }
  return false;
}

void ResetMachine(uint8_t mode) {
  MachineState& m = MutableMachine();
  m.videoMode = mode;
  memset(m.video, 0, sizeof m.video);
  LoadDefaultColourTable(m.colourTable);
  for (auto& row : m.text)
    for (TextCell& cell : row) cell = TextCell{' ', 0x07};
  m.cursorRow = 0;
  m.cursorColumn = 0;
}

// Needs 34 bytes: 33 characters and the zero. Code 7 gives 007; segment 0x1A2B gives 1, A, 2, B as
// the shift falls from 12 to 0.
void FormatReport(char* line, uint8_t code, uint16_t segment, uint16_t offset) {
  static const char kHex[] = "0123456789ABCDEF";
  char* p = line;
  for (const char* s = "Runtime error "; *s; ++s) *p++ = *s;
  *p++ = static_cast<char>('0' + code / 100);
  *p++ = static_cast<char>('0' + code / 10 % 10);
  *p++ = static_cast<char>('0' + code % 10);
  for (const char* s = " at "; *s; ++s) *p++ = *s;
  for (int shift = 12; shift >= 0; shift -= 4) *p++ = kHex[(segment >> shift) & 0xF];
  *p++ = ':';
  for (int shift = 12; shift >= 0; shift -= 4) *p++ = kHex[(offset >> shift) & 0xF];
  *p++ = '.';
  *p++ = '\r';
  *p++ = '\n';
  *p = '\0';
}

const char* ReasonFor(uint8_t code) {
  switch (code) {
    case kShortRead: return "the file is shorter than the data it must hold";
    case kFileTooLong: return "the file is 65536 bytes or longer";
    case kOutOfMemory: return "not enough memory";
    default: return LastSystemError();
  }
}

}  // namespace

const FarBytes VideoMemory = MutableMachine().video;

bool StartPlatform() {
  if (!ReadHeapSetting()) return false;
  const char* folder = getenv("TEXTFX_CAPTURE");
  if (folder && !StartCapture(folder)) return false;
  for (const PlatformTable* table : kBackends) {
    if (!TableIsComplete(table)) {
      fprintf(stderr, "textfx: the %s platform is incomplete\n", table->name);
      return false;
    }
  }
  // Comes before any Open, so a backend starts from a blank text screen.
  ResetMachine(kTextMode);
  return OpenChosenBackend();
}

// Neither opens nor closes a table; the caller gets the old one back and can reinstall it. Only
// the pointer is kept, so the table must outlive its use.
const PlatformTable* InstallPlatform(const PlatformTable* table) {
  const PlatformTable* previous = active;
  active = table;
  ResetMachine(kTextMode);
  return previous;
}

void SetVideoMode(uint8_t mode) {
  // Reset first, so the backend finds the new mode with cleared memory and default colours.
  ResetMachine(mode);
  active->SetVideoMode(mode);
}

void MoveBlock32(FarBytes destination, ConstFarBytes source, uint16_t count) {
  memmove(destination, source, static_cast<size_t>(count) * 4);
  // Only a move to the very start of video memory shows a picture; one to VideoMemory + 320
  // changes the bytes and presents nothing. A full 320x200 picture is a count of 16000, or 64000
  // bytes.
  if (destination != VideoMemory) return;
  CaptureScreen(Machine());
  active->PresentVideo();
}

void WaitVerticalRetrace() { active->WaitVerticalRetrace(); }

void WriteColourTable(const uint8_t* rgb) {
  memcpy(MutableMachine().colourTable, rgb, kColourTableBytes);
  active->ColourTableChanged();
}

void ExitProgram(uint8_t status) {
  if (Machine().videoMode == kTextMode) CaptureConsole(Machine());
  active->Close();
  active->Exit(status);
  abort();
}

void RunError(uint8_t code, uint16_t segment, uint16_t offset, const char* subject) {
  char line[40];
  FormatReport(line, code, segment, offset);
  char reason[300];
  // Built before Close, so nothing Close does can change the error it names; a long text is cut at
  // 299 characters.
  snprintf(reason, sizeof reason, "%s: %s", subject, ReasonFor(code));
  active->Close();
  active->WriteReport(line, reason);
  active->Exit(code);
  abort();
}

uint8_t OpenFile(const char* name, FileHandle* handle) { return active->OpenFile(name, handle); }
uint8_t FileLength(FileHandle handle, uint32_t* length) { return active->FileLength(handle, length); }
uint8_t ReadFile(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered) {
  return active->ReadFile(handle, destination, count, delivered);
}
uint8_t CloseFile(FileHandle handle) { return active->CloseFile(handle); }
FarBytes AllocateBlock(uint16_t size) { return active->AllocateBlock(size); }
void ReleaseBlock(FarBytes block, uint16_t size) { active->ReleaseBlock(block, size); }

void TakeKey(KeyEntry* key) { active->TakeKey(key); }
bool PeekKey(KeyEntry* key) { return active->PeekKey(key); }
void IdleBriefly() { active->Idle(); }
uint8_t TextChanged(uint8_t firstRow, uint8_t lastRow) { return active->TextChanged(firstRow, lastRow); }
void CursorMoved() { active->CursorMoved(); }

void NoOperation() {}
void NoVideoModeWork(uint8_t) {}
uint8_t NoTextWork(uint8_t, uint8_t) { return 0; }
