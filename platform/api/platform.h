// SPDX-License-Identifier: Zlib
#pragma once

// The services the portable core calls: video modes and video memory, the
// colour table, the keyboard and the text console, files, the heap, and the
// end of the process. Everything outside the process goes through here.
//
// One backend serves these calls for the whole run, chosen once by
// StartPlatform(); nothing above this layer knows which one it is.

#include <stdint.h>

// A 16-bit real-mode build defines TEXTFX_FAR as its far qualifier, so the
// frame and the video memory can each live in a segment of their own.
#ifndef TEXTFX_FAR
#define TEXTFX_FAR
#endif

typedef uint8_t TEXTFX_FAR* FarBytes;
typedef const uint8_t TEXTFX_FAR* ConstFarBytes;

// Mode numbers of the BIOS video service. Both clear the screen, home the
// cursor and load the default colour table.
const uint8_t kTextMode = 0x03;      // 80x25 text, 16 colours
const uint8_t kGraphicsMode = 0x13;  // 320x200, 256 colours, one byte per pixel

// Mode 13h video memory: one palette index per pixel, row-major from the top
// left, rows back to back.
const uint16_t kVideoWidth = 320;
const uint16_t kVideoHeight = 200;
const uint16_t kVideoBytes = 64000;
const uint16_t kColourTableBytes = 768;  // 256 entries of red, green, blue

// The 64000 bytes of mode 13h video memory (segment A000h on the PC).
extern const FarBytes VideoMemory;

// Selects the backend (TEXTFX_PLATFORM, else the best one that can run here)
// and reads the other TEXTFX_* settings. On an unusable setting it prints a
// message on stderr and returns false; nothing has been drawn then. Every
// other call here needs it to have succeeded first.
bool StartPlatform();

// Video.
void SetVideoMode(uint8_t mode);
// Moves count 32-bit words from source to destination, ascending. A move into
// VideoMemory is what puts a picture on the screen.
void MoveBlock32(FarBytes destination, ConstFarBytes source, uint16_t count);
// Returns at the start of the next vertical retrace; one under way is let pass.
void WaitVerticalRetrace();
// Writes all 256 entries of the colour table, entry 0 first, red, green, blue.
// The bytes go unchanged; the DAC uses the low 6 bits of each.
void WriteColourTable(const uint8_t* rgb);

// The text console, over the keyboard queue and the text screen.
// StartConsole takes the whole screen as the window and the attribute under
// the cursor (blink cleared) as the text attribute, holds no scan code and
// watches for Ctrl-Break.
void StartConsole();
void ClearConsole();
// Returns one character; an extended key gives 0 and then its scan code at
// the next call. Acts on the break flag before returning.
uint8_t WaitForKey();
// True when a scan code is held or a key is queued. Takes nothing, never
// blocks for long, does not look at the break flag.
bool IsKeyWaiting();
// Writes text, then CR LF, at the cursor in the text attribute, on the text
// screen (never standard output); scrolls at the bottom row. A failed write
// ends the run with a failure report; then acts on the break flag.
void WriteConsoleLine(const char* text);
// Stops watching for Ctrl-Break and ends the process with status.
[[noreturn]] void ExitProgram(uint8_t status);

// The DOS error codes a file call or a console write can return.
const uint8_t kFileNotFound = 2;
const uint8_t kPathNotFound = 3;
const uint8_t kNoFreeHandle = 4;
const uint8_t kAccessDenied = 5;
const uint8_t kDriveNotReady = 152;  // 150 + critical error 2
const uint8_t kReadFault = 161;      // 150 + critical error 11
const uint8_t kGeneralFailure = 162; // 150 + critical error 12

// Files, opened for reading only. Each returns 0 or one of the codes above.
typedef int FileHandle;
uint8_t OpenFile(const char* name, FileHandle* handle);
uint8_t FileLength(FileHandle handle, uint32_t* length);
// One read request of count bytes; delivered may come back short at the end
// of the file, which is not an error here. A count of 0 does nothing.
uint8_t ReadFile(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered);
uint8_t CloseFile(FileHandle handle);

// The heap: blocks of 0 to 65535 bytes out of a bounded capacity. Returns 0
// when the capacity left cannot meet size. Contents are not cleared.
FarBytes AllocateBlock(uint16_t size);
// Gives back a block with the size it was allocated with.
void ReleaseBlock(FarBytes block, uint16_t size);

// Error codes the core raises itself.
const uint8_t kShortRead = 100;     // a read delivered fewer bytes than asked
const uint8_t kFileTooLong = 201;   // a length beyond what a 16-bit count holds
const uint8_t kOutOfMemory = 203;   // the heap could not meet an allocation

// Ends the run with the failure report: one line on standard output,
// "Runtime error NNN at SSSS:OOOO." CR LF, and exit status code. The
// location names the failing test; subject (a file name) goes with the
// reason into one plain-words line on stderr. Nothing is undone.
[[noreturn]] void RunError(uint8_t code, uint16_t segment, uint16_t offset, const char* subject);
