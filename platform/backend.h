#pragma once

// What a backend provides, and the emulated PC state that every backend
// presents. Only platform/ includes this.
//
// A backend lives in platform/<name>/ and exports one PlatformTable. The
// dispatch in platform.cpp keeps the machine state below (video memory,
// colour table, text screen, keyboard queue, break flag) and calls the
// table: the video and text entries are told after the state has changed,
// the others do the whole job. Entries a backend has no business with point
// at the shared implementations declared at the end of this file.

#include <signal.h>
#include <stddef.h>
#include <stdint.h>

#include "platform.h"

struct KeyEntry {
  uint8_t character;  // 0 for an extended key
  uint8_t scanCode;   // PC scan code; 0 for the entry Ctrl-Break leaves
};

struct TextCell {
  uint8_t character;  // codepage 437
  uint8_t attribute;  // background << 4 | foreground, bit 7 blink
};

const uint8_t kTextRows = 25;
const uint8_t kTextColumns = 80;

enum OpenResult {
  kOpened,
  kUnavailable,  // cannot run here; selection may try the next backend
  kRefused,      // a setting is unusable; a message is already on stderr
};

struct PlatformTable {
  const char* name;
  OpenResult (*Open)();
  // Gives the user's terminal or desktop back. Safe to call twice, and from a
  // signal handler where the backend installs one.
  void (*Close)();

  // Video memory, colour table and text screen have already been reset.
  void (*SetVideoMode)(uint8_t mode);
  // VideoMemory holds a new picture.
  void (*PresentVideo)();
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

  // The text screen changed: rows first to last (inclusive), or the cursor.
  // Returns 0, or the DOS error code of a failed write.
  uint8_t (*TextChanged)(uint8_t firstRow, uint8_t lastRow);
  void (*CursorMoved)();

  uint8_t (*OpenFile)(const char* name, FileHandle* handle);
  uint8_t (*FileLength)(FileHandle handle, uint32_t* length);
  uint8_t (*ReadFile)(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered);
  uint8_t (*CloseFile)(FileHandle handle);
  FarBytes (*AllocateBlock)(uint16_t size);
  void (*ReleaseBlock)(FarBytes block, uint16_t size);

  // The whole failure report line, CR LF included, for standard output, and
  // the plain-words reason for stderr.
  void (*WriteReport)(const char* line, const char* reason);
  // Ends the process. Never returns.
  void (*Exit)(uint8_t status);
};

// The emulated machine, shared by the dispatch and the backends.
struct MachineState {
  uint8_t videoMode;
  uint8_t video[kVideoBytes];
  uint8_t colourTable[kColourTableBytes];
  TextCell text[kTextRows][kTextColumns];
  uint8_t cursorRow;
  uint8_t cursorColumn;
};
const MachineState& Machine();
MachineState& MutableMachine();

// The keyboard queue: 15 entries, as the BIOS buffer. A key pressed into a
// full queue is dropped.
bool QueueKey(KeyEntry key);
bool QueueIsEmpty();
void FlushKeys();
bool TakeQueuedKey(KeyEntry* key);
bool PeekQueuedKey(KeyEntry* key);

// Ctrl-Break: sets the break flag, empties the queue and leaves one entry
// {0, 0} in it. Main-thread only; a signal handler sets BreakRequested and
// the backend calls DeliverPendingBreak() where it pulls input.
void PressCtrlBreak();
extern volatile sig_atomic_t BreakRequested;
void DeliverPendingBreak();
bool BreakFlag();
void ClearBreakFlag();

// Shared implementations for table entries.
uint8_t PosixOpenFile(const char* name, FileHandle* handle);
uint8_t PosixFileLength(FileHandle handle, uint32_t* length);
uint8_t PosixReadFile(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered);
uint8_t PosixCloseFile(FileHandle handle);
FarBytes HeapAllocateBlock(uint16_t size);
void HeapReleaseBlock(FarBytes block, uint16_t size);
void StandardWriteReport(const char* line, const char* reason);
void StandardExit(uint8_t status);
void NoOperation();
void NoVideoModeWork(uint8_t mode);
uint8_t NoTextWork(uint8_t firstRow, uint8_t lastRow);
// Gives up the processor for about 10 ms.
void SleepBriefly();
// Writes count bytes to fd, again where a signal cut a write short (EINTR).
// False when fd took no more: an error, or a write of nothing. Async-signal-
// safe.
bool WriteAll(int fd, const void* bytes, size_t count);

// Parses a key name as TEXTFX_KEYS spells it ("a", "Enter", "C-c", "F1",
// "Up", "Break" ...). Returns false for an unknown name; isBreak is set for
// "Break", where key is left alone.
bool ParseKeyName(const char* name, size_t length, KeyEntry* key, bool* isBreak);

// Setting the heap capacity (bytes); tests lower it.
void SetHeapCapacity(uint32_t bytes);
uint32_t HeapBytesInUse();

// Puts a table in force without selection or Open; for tests that record
// or replace entries. Returns the table that was in force.
const PlatformTable* InstallPlatform(const PlatformTable* table);
extern const PlatformTable HeadlessPlatform;
#ifdef TEXTFX_WITH_TERMINAL
extern const PlatformTable TerminalPlatform;
#endif
#ifdef TEXTFX_WITH_WINDOW
extern const PlatformTable WindowPlatform;
#endif
#ifdef TEXTFX_WITH_WEB
extern const PlatformTable WebPlatform;
#endif

// Releases every block still allocated; for tests that run the demo more than
// once in one process.
void ReleaseAllBlocks();
