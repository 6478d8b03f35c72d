// SPDX-License-Identifier: Zlib
// platform.h over the PC itself: the BIOS video and keyboard services, the
// VGA ports, the text screen and DOS. There is nothing to select and no
// machine to emulate; this file is the whole platform of the DOS build.
//
// Memory: code, data, stack and the near heap share the program's one 64 KB
// segment (program.ld), so a near pointer is an offset into it. A block too
// big for the near heap (the frame) gets a DOS memory block of its own,
// reached through FS: far pointers (TEXTFX_FAR) are FS offsets, and the far
// block starts at FS:0010h, FS being the paragraph below it, so every offset
// into it stays below 10000h. A FarBytes value handed to a call here names
// the far block when it is that block's start, the video memory when it is
// VideoMemory, and near memory otherwise.

#include "pc/report.h"
#include "pc/video_modes.h"
#include "platform.h"

extern "C" {
extern char __heap_start[], __heap_end[];
// The interrupt handlers at the end of this file.
void TextfxCtrlBreak();
void TextfxCtrlC();
void TextfxCriticalError();
}

namespace {

const uint16_t kFarBlockStart = 0x10;
const uint32_t kVideoAddress = 0xA0000;

struct Vector {
  uint16_t offset, segment;
};

// breakFlag and criticalError come first: the interrupt handlers write
// them by the struct's name.
struct DosState {
  volatile uint8_t breakFlag;      // set by int 1Bh, cleared when acted on
  volatile uint8_t criticalError;  // the number int 24h was last called with
  uint8_t heldScan;                // second half of an extended key; 0: none
  uint8_t textAttribute;
  uint8_t page, rows, columns;
  bool watching;  // vectors hooked and DOS's own break check turned off
  uint8_t savedBreakCheck;
  Vector savedVectors[3];
  uint16_t dataSegment;
  uint16_t heapTop, heapEnd;
  uint16_t farSegment;  // the far block's DOS segment; 0 when there is none
} state asm("textfx_dos_state");

const uint8_t kHookedVectors[3] = {0x1B, 0x23, 0x24};
void (*const kHandlers[3])() = {TextfxCtrlBreak, TextfxCtrlC, TextfxCriticalError};

// A service's registers in and out; carry is the failure bit of DOS calls.
struct Registers {
  uint16_t ax, bx, cx, dx;
  bool carry;
};

Registers Dos(Registers r) {
  asm volatile("int $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(r.carry)
               :
               : "memory");
  return r;
}

// Some BIOSes lose BP in the scroll functions.
Registers Video(Registers r) {
  asm volatile("push %%bp; int $0x10; pop %%bp"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
               :
               : "memory", "cc");
  return r;
}

uint16_t NearOffset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

struct Place {
  uint16_t segment, offset;
};

Place Resolve(ConstFarBytes p) {
  const uint32_t value = (uint32_t)(uintptr_t)p;
  if (value == kVideoAddress) return {0xA000, 0};
  if (state.farSegment && value == kFarBlockStart)
    return {static_cast<uint16_t>(state.farSegment - 1), kFarBlockStart};
  return {state.dataSegment, static_cast<uint16_t>(value)};
}

// A failed call's code: a disk error that our int 24h handler failed comes
// back as 83 and is reported as 150 plus the critical error's number.
uint8_t ErrorCode(const Registers& r) {
  if (r.ax == 83) return static_cast<uint8_t>(150 + state.criticalError);
  return static_cast<uint8_t>(r.ax);
}

uint8_t Outcome(const Registers& r) { return r.carry ? ErrorCode(r) : 0; }

uint8_t PeekBiosData(uint16_t offset) {
  uint8_t value;
  asm volatile("push %%es; mov %w1, %%es; movb %%es:(%w2), %0; pop %%es"
               : "=q"(value)
               : "r"(uint16_t{0x40}), "b"(offset));
  return value;
}

void SetVector(uint8_t number, Vector vector) {
  asm volatile("push %%ds; mov %w2, %%ds; int $0x21; pop %%ds"
               :
               : "a"(uint16_t(0x2500 | number)), "d"(vector.offset), "S"(vector.segment)
               : "memory");
}

Vector GetVector(uint8_t number) {
  Vector vector;
  asm volatile("push %%es; int $0x21; mov %%es, %w1; pop %%es"
               : "=b"(vector.offset), "=r"(vector.segment)
               : "a"(uint16_t(0x3500 | number))
               : "memory");
  return vector;
}

uint16_t TakeBiosKey() {
  uint16_t entry = 0x0000;
  asm volatile("int $0x16" : "+a"(entry) : : "memory", "cc");
  return entry;
}

bool BiosKeyWaiting() {
  bool empty;
  uint16_t ax = 0x0100;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(empty) : : "memory");
  return !empty;
}

void SetCursor(uint8_t row, uint8_t column) {
  Video({.ax = 0x0200, .bx = uint16_t(state.page << 8), .dx = uint16_t(row << 8 | column)});
}

// Function 06h: scrolls the whole window up by lines, 0 clearing it.
void ScrollWindow(uint8_t lines) {
  Video({.ax = uint16_t(0x0600 | lines),
         .bx = uint16_t(state.textAttribute << 8),
         .cx = 0,
         .dx = uint16_t((state.rows - 1) << 8 | (state.columns - 1))});
}

void NextRow(uint8_t* row) {
  if (*row + 1 < state.rows)
    ++*row;
  else
    ScrollWindow(1);
}

// Writes text and CR LF at the cursor in the text attribute, scrolling at
// the bottom row.
void WriteLine(const char* text) {
  const uint16_t cursor = Video({.ax = 0x0300, .bx = uint16_t(state.page << 8)}).dx;
  uint8_t row = static_cast<uint8_t>(cursor >> 8), column = static_cast<uint8_t>(cursor);
  for (; *text; ++text, ++column) {
    if (column == state.columns) {
      NextRow(&row);
      column = 0;
    }
    SetCursor(row, column);
    Video({.ax = uint16_t(0x0900 | uint8_t(*text)),
           .bx = uint16_t(state.page << 8 | state.textAttribute),
           .cx = 1});
  }
  NextRow(&row);
  SetCursor(row, 0);
}

void ActOnBreak() {
  if (!state.breakFlag) return;
  state.breakFlag = 0;
  while (BiosKeyWaiting()) TakeBiosKey();
  WriteLine("^C");
  ExitProgram(255);
}

}  // namespace

// Named by its physical address, which no near or FS offset can be.
const FarBytes VideoMemory = (FarBytes)kVideoAddress;

bool StartPlatform() {
  uint16_t ds;
  asm("mov %%ds, %w0" : "=r"(ds));
  state.dataSegment = ds;
  state.heapTop = NearOffset(__heap_start);
  state.heapEnd = NearOffset(__heap_end);
  return true;
}

void SetVideoMode(uint8_t mode) {
  Video({.ax = mode});
  state.page = 0;
}

void MoveBlock32(FarBytes destination, ConstFarBytes source, uint16_t count) {
  const Place to = Resolve(destination), from = Resolve(source);
  uint32_t di = to.offset, si = from.offset, cx = count;
  asm volatile("push %%ds; push %%es; mov %w3, %%ds; mov %w4, %%es; rep movsl; pop %%es; pop %%ds"
               : "+D"(di), "+S"(si), "+c"(cx)
               : "r"(from.segment), "r"(to.segment)
               : "memory");
}

// Port 3DAh, bit 3: a vertical retrace is in progress.
void WaitVerticalRetrace() {
  uint8_t status;
  do asm volatile("inb %w1, %0" : "=a"(status) : "Nd"(uint16_t{0x3DA}));
  while (status & 0x08);
  do asm volatile("inb %w1, %0" : "=a"(status) : "Nd"(uint16_t{0x3DA}));
  while (!(status & 0x08));
}

// The index goes to 3C8h once; the DAC moves to the next entry by itself
// after every third byte at 3C9h.
void WriteColourTable(const uint8_t* rgb) {
  asm volatile("outb %b0, %w1" : : "a"(uint8_t{0}), "Nd"(uint16_t{0x3C8}));
  uint32_t si = NearOffset(rgb), cx = kColourTableBytes;
  asm volatile("rep outsb" : "+S"(si), "+c"(cx) : "d"(uint16_t{0x3C9}) : "memory");
}

void StartConsole() {
  for (int i = 0; i < 3; ++i) {
    state.savedVectors[i] = GetVector(kHookedVectors[i]);
    SetVector(kHookedVectors[i], {NearOffset((const void*)kHandlers[i]), state.dataSegment});
  }
  // With DOS's own break check off, a Ctrl-C in the keyboard queue stays a
  // key there through the file calls; our int 23h ignores any DOS still sees.
  state.savedBreakCheck = static_cast<uint8_t>(Dos({.ax = 0x3300}).dx);
  Dos({.ax = 0x3301, .dx = 0});
  state.watching = true;

  // Function 0Fh: AL the mode, AH the columns, BH the page shown.
  Registers mode = Video({.ax = 0x0F00});
  const uint8_t number = static_cast<uint8_t>(mode.ax & 0x7F);
  if (!IsTextMode(number)) {
    SetVideoMode(kTextMode);
    mode = Video({.ax = 0x0F00});
  }
  state.columns = static_cast<uint8_t>(mode.ax >> 8);
  state.page = static_cast<uint8_t>(mode.bx >> 8);
  // The BIOS keeps the last row's number at 0040:0084h (EGA and later).
  const uint8_t lastRow = PeekBiosData(0x84);
  state.rows = static_cast<uint8_t>(lastRow ? lastRow + 1 : 25);
  const uint16_t cell = Video({.ax = 0x0800, .bx = uint16_t(state.page << 8)}).ax;
  state.textAttribute = static_cast<uint8_t>((cell >> 8) & 0x7F);
  state.heldScan = 0;
}

void ClearConsole() {
  ScrollWindow(0);
  SetCursor(0, 0);
}

uint8_t WaitForKey() {
  uint8_t c = state.heldScan;
  if (c) {
    state.heldScan = 0;
  } else {
    const uint16_t entry = TakeBiosKey();
    c = static_cast<uint8_t>(entry);
    if (c == 0) state.heldScan = static_cast<uint8_t>(entry >> 8);
  }
  ActOnBreak();
  return c;
}

bool IsKeyWaiting() { return state.heldScan || BiosKeyWaiting(); }

void WriteConsoleLine(const char* text) {
  WriteLine(text);
  ActOnBreak();
}

void ExitProgram(uint8_t status) {
  if (state.watching) {
    for (int i = 0; i < 3; ++i) SetVector(kHookedVectors[i], state.savedVectors[i]);
    Dos({.ax = 0x3301, .dx = state.savedBreakCheck});
  }
  Dos({.ax = uint16_t(0x4C00 | status)});
  __builtin_unreachable();
}

uint8_t OpenFile(const char* name, FileHandle* handle) {
  const Registers r = Dos({.ax = 0x3D00, .dx = NearOffset(name)});
  if (r.carry) return ErrorCode(r);
  *handle = r.ax;
  return 0;
}

// The length is where a seek to the end lands; then back to where it was.
uint8_t FileLength(FileHandle handle, uint32_t* length) {
  const uint16_t bx = static_cast<uint16_t>(handle);
  const Registers here = Dos({.ax = 0x4201, .bx = bx, .cx = 0, .dx = 0});
  if (here.carry) return ErrorCode(here);
  const Registers end = Dos({.ax = 0x4202, .bx = bx, .cx = 0, .dx = 0});
  if (end.carry) return ErrorCode(end);
  *length = uint32_t{end.dx} << 16 | end.ax;
  return Outcome(Dos({.ax = 0x4200, .bx = bx, .cx = here.dx, .dx = here.ax}));
}

uint8_t ReadFile(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered) {
  *delivered = 0;
  if (count == 0) return 0;
  const Place to = Resolve(destination);
  Registers r = {.ax = 0x3F00};
  asm volatile("push %%ds; mov %w[segment], %%ds; int $0x21; pop %%ds"
               : "+a"(r.ax), "=@ccc"(r.carry)
               : "b"(uint16_t(handle)), "c"(count), "d"(to.offset), [segment] "S"(to.segment)
               : "memory");
  if (r.carry) return ErrorCode(r);
  *delivered = r.ax;
  return 0;
}

uint8_t CloseFile(FileHandle handle) {
  return Outcome(Dos({.ax = 0x3E00, .bx = static_cast<uint16_t>(handle)}));
}

FarBytes AllocateBlock(uint16_t size) {
  if (size <= state.heapEnd - state.heapTop) {
    const uint16_t block = state.heapTop;
    state.heapTop = static_cast<uint16_t>(block + size);
    return (FarBytes)(uintptr_t)block;
  }
  // One far block at a time, wholly below FS:10000h.
  if (state.farSegment || size > 0x10000 - kFarBlockStart) return nullptr;
  const Registers r = Dos({.ax = 0x4800, .bx = static_cast<uint16_t>((uint32_t{size} + 15) >> 4)});
  if (r.carry) return nullptr;
  state.farSegment = r.ax;
  asm volatile("mov %w0, %%fs" : : "r"(uint16_t(r.ax - 1)));
  return (FarBytes)(uintptr_t)kFarBlockStart;
}

// Near blocks go back only from the top of the near heap; the core gives
// back only the frame.
void ReleaseBlock(FarBytes block, uint16_t size) {
  const uint32_t value = (uint32_t)(uintptr_t)block;
  if (state.farSegment && value == kFarBlockStart) {
    asm volatile("push %%es; mov %w1, %%es; int $0x21; pop %%es"
                 :
                 : "a"(uint16_t{0x4900}), "r"(state.farSegment)
                 : "memory", "cc");
    state.farSegment = 0;
  } else if (value + size == state.heapTop) {
    state.heapTop = static_cast<uint16_t>(value);
  }
}

// The report goes to handle 1, so "TEXTFX > LOG" keeps it.
void RunError(uint8_t code, uint16_t segment, uint16_t offset, const char*) {
  char line[kReportLineBytes + 1];
  FormatReport(line, code, segment, offset);
  Dos({.ax = 0x4000, .bx = 1, .cx = kReportLineBytes, .dx = NearOffset(line)});
  ExitProgram(code);
}

// Ctrl-Break: the BIOS has emptied the keyboard queue and left one entry in
// it; only the flag is ours to set. Ctrl-C seen by DOS: ignored, the run
// goes on. Critical error: its number (DI's low byte) is kept, and DOS is
// told to fail the call (AL = 3) instead of asking the user.
asm(R"(
        .text
        .globl TextfxCtrlBreak, TextfxCtrlC, TextfxCriticalError
TextfxCtrlBreak:
        movb    $1, %cs:textfx_dos_state
        iret
TextfxCtrlC:
        iret
TextfxCriticalError:
        push    %ax
        mov     %di, %ax
        movb    %al, %cs:textfx_dos_state+1
        pop     %ax
        mov     $3, %al
        iret
)");
