// platform.h over the PC itself: the BIOS video and keyboard services, the
// VGA ports, the text screen and DOS. There is nothing to select and no
// machine to emulate; this file is the platform of the DOS build.
//
// Memory: code, data, stack and the near heap share the program's one 64 KB
// segment (program.ld), so a near pointer is an offset into it. A block too
// big for the near heap (the frame) gets a DOS memory block of its own,
// reached through FS: far pointers (TEXTFX_FAR) are FS offsets, and the far
// block starts at FS:0010h, FS being the paragraph below it. A FarBytes
// value handed to a call here names the far block when it is that block's
// start, the video memory when it is VideoMemory, and near memory otherwise.

#include <stddef.h>

#include "platform.h"
#include "report.h"

extern "C" {
extern char __heap_start[], __heap_end[];
// Interrupt handlers, below.
void TextfxCtrlBreak();
void TextfxCtrlC();
void TextfxCriticalError();
}

namespace {

const uint16_t kFarBlockStart = 0x10;
const uint32_t kVideoAddress = 0xA0000;

struct SavedVector {
  uint16_t offset, segment;
};

// breakFlag and criticalError come first: the interrupt handlers write
// them at fixed offsets.
struct DosState {
  volatile uint8_t breakFlag;      // set by int 1Bh, cleared when acted on
  volatile uint8_t criticalError;  // the last int 24h error number
  uint8_t heldScan;
  uint8_t textAttribute;
  uint8_t page;
  uint8_t rows, columns;
  bool watching;  // vectors hooked and DOS's break check turned off
  uint8_t savedBreakCheck;
  SavedVector savedVectors[3];
  uint16_t dataSegment;
  uint16_t heapTop, heapEnd;
  uint16_t farSegment;  // the far block's DOS segment; 0 when there is none
} state asm("textfx_dos_state");

const uint8_t kHookedVectors[3] = {0x1B, 0x23, 0x24};
void (*const kHandlers[3])() = {TextfxCtrlBreak, TextfxCtrlC, TextfxCriticalError};

struct SegmentOffset {
  uint16_t segment, offset;
};

uint32_t Address(ConstFarBytes p) { return (uint32_t)(uintptr_t)p; }

SegmentOffset Resolve(ConstFarBytes p) {
  const uint32_t value = Address(p);
  if (value == kVideoAddress) return {0xA000, 0};
  if (state.farSegment && value == kFarBlockStart)
    return {static_cast<uint16_t>(state.farSegment - 1), kFarBlockStart};
  return {state.dataSegment, static_cast<uint16_t>(value)};
}

// DOS's answer in AX, with the carry flag as the failure bit.
struct DosResult {
  uint16_t ax;
  bool failed;
};

DosResult Dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(failed)
               :
               : "memory");
  return {ax, failed};
}

// A failed call's code: a disk error that our int 24h handler failed comes
// back as 83 and is reported as 150 plus the critical error's number.
uint8_t ErrorCode(uint16_t ax) {
  if (ax == 83) return static_cast<uint8_t>(150 + state.criticalError);
  return static_cast<uint8_t>(ax);
}

void Video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  // Some BIOSes lose BP in the scroll functions.
  asm volatile("push %%bp; int $0x10; pop %%bp"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "memory", "cc");
}

uint16_t VideoAnswer(uint16_t ax, uint16_t bx = 0) {
  asm volatile("push %%bp; int $0x10; pop %%bp" : "+a"(ax), "+b"(bx) : : "cx", "dx", "memory", "cc");
  return ax;
}

// Function 0Fh: AL the mode, AH the columns, BH the page shown.
struct VideoMode {
  uint16_t ax, bx;
};

VideoMode VideoState() {
  uint16_t ax = 0x0F00, bx = 0;
  asm volatile("push %%bp; int $0x10; pop %%bp" : "+a"(ax), "+b"(bx) : : "cx", "dx", "memory", "cc");
  return {ax, bx};
}

bool IsTextMode(uint8_t mode) { return mode <= 3 || mode == 7; }

uint8_t PeekBios(uint16_t offset) {
  uint8_t value;
  asm volatile("push %%es; mov %w1, %%es; movb %%es:(%w2), %0; pop %%es"
               : "=q"(value)
               : "r"(uint16_t{0x40}), "b"(offset));
  return value;
}

void SetVector(uint8_t number, SavedVector vector) {
  asm volatile("push %%ds; mov %w2, %%ds; int $0x21; pop %%ds"
               :
               : "a"(uint16_t(0x2500 | number)), "d"(vector.offset), "S"(vector.segment)
               : "memory");
}

SavedVector GetVector(uint8_t number) {
  uint16_t offset, segment;
  asm volatile("push %%es; int $0x21; mov %%es, %w1; pop %%es"
               : "=b"(offset), "=r"(segment)
               : "a"(uint16_t(0x3500 | number))
               : "memory");
  return {offset, segment};
}

uint16_t BiosKey(uint16_t function) {
  asm volatile("int $0x16" : "+a"(function) : : "memory", "cc");
  return function;
}

bool BiosKeyWaiting() {
  bool empty;
  uint16_t ax = 0x0100;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(empty) : : "memory");
  return !empty;
}

void SetCursor(uint8_t row, uint8_t column) {
  Video(0x0200, uint16_t(state.page << 8), 0, uint16_t(row << 8 | column));
}

void ScrollUp() {
  Video(0x0601, uint16_t(state.textAttribute << 8), 0,
        uint16_t((state.rows - 1) << 8 | (state.columns - 1)));
}

// Writes text and CR LF at the cursor in the text attribute, scrolling at
// the bottom row.
void WriteLine(const char* text) {
  uint16_t ax = 0x0300, bx = uint16_t(state.page << 8), dx;
  asm volatile("push %%bp; int $0x10; pop %%bp" : "+a"(ax), "+b"(bx), "=d"(dx) : : "cx", "memory", "cc");
  uint8_t row = static_cast<uint8_t>(dx >> 8), column = static_cast<uint8_t>(dx);
  for (bool ending = false;; ++text) {
    const char c = *text;
    if (c == '\0' && !ending) {
      ending = true;
      column = 0;
    }
    if (ending || column == state.columns) {
      column = 0;
      if (row + 1 >= state.rows)
        ScrollUp();
      else
        ++row;
      if (ending) break;
    }
    SetCursor(row, column);
    Video(uint16_t(0x0900 | uint8_t(c)), uint16_t(state.page << 8 | state.textAttribute), 1);
    ++column;
  }
  SetCursor(row, column);
}

void ActOnBreak() {
  if (!state.breakFlag) return;
  state.breakFlag = 0;
  while (BiosKeyWaiting()) BiosKey(0x0000);
  WriteLine("^C");
  ExitProgram(255);
}

void WriteHandle(uint16_t handle, const char* bytes, uint16_t count) {
  Dos(0x4000, handle, count, static_cast<uint16_t>((uintptr_t)bytes));
}

}  // namespace

// Named by the address of the video memory; MoveBlock32 knows it.
const FarBytes VideoMemory = (FarBytes)kVideoAddress;

bool StartPlatform() {
  uint16_t ds;
  asm("mov %%ds, %w0" : "=r"(ds));
  state.dataSegment = ds;
  state.heapTop = static_cast<uint16_t>((uintptr_t)__heap_start);
  state.heapEnd = static_cast<uint16_t>((uintptr_t)__heap_end);
  return true;
}

void SetVideoMode(uint8_t mode) {
  Video(mode);
  state.page = 0;
}

void MoveBlock32(FarBytes destination, ConstFarBytes source, uint16_t count) {
  const SegmentOffset to = Resolve(destination), from = Resolve(source);
  uint32_t di = to.offset, si = from.offset, cx = count;
  asm volatile("push %%ds; push %%es; mov %w3, %%ds; mov %w4, %%es; rep movsl; pop %%es; pop %%ds"
               : "+D"(di), "+S"(si), "+c"(cx)
               : "r"(from.segment), "r"(to.segment)
               : "memory");
}

void WaitVerticalRetrace() {
  uint8_t status;
  do asm volatile("inb %w1, %0" : "=a"(status) : "Nd"(uint16_t{0x3DA}));
  while (status & 0x08);
  do asm volatile("inb %w1, %0" : "=a"(status) : "Nd"(uint16_t{0x3DA}));
  while (!(status & 0x08));
}

void WriteColourTable(const uint8_t* rgb) {
  asm volatile("outb %b0, %w1" : : "a"(uint8_t{0}), "Nd"(uint16_t{0x3C8}));
  uint32_t si = (uintptr_t)rgb, cx = kColourTableBytes;
  asm volatile("rep outsb" : "+S"(si), "+c"(cx) : "d"(uint16_t{0x3C9}) : "memory");
}

void StartConsole() {
  for (int i = 0; i < 3; ++i) {
    state.savedVectors[i] = GetVector(kHookedVectors[i]);
    SetVector(kHookedVectors[i], {static_cast<uint16_t>((uintptr_t)kHandlers[i]), state.dataSegment});
  }
  // With DOS's own break check off, a Ctrl-C in the keyboard queue stays a
  // key there; our int 23h handler ignores any that DOS still sees.
  uint16_t ax = 0x3300, dx = 0;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : : "memory", "cc");
  state.savedBreakCheck = static_cast<uint8_t>(dx);
  Dos(0x3301, 0, 0, 0);
  state.watching = true;

  if (!IsTextMode(static_cast<uint8_t>(VideoState().ax & 0x7F))) SetVideoMode(kTextMode);
  const VideoMode now = VideoState();
  state.columns = static_cast<uint8_t>(now.ax >> 8);
  state.page = static_cast<uint8_t>(now.bx >> 8);
  const uint8_t lastRow = PeekBios(0x84);
  state.rows = static_cast<uint8_t>(lastRow ? lastRow + 1 : 25);
  state.textAttribute = static_cast<uint8_t>((VideoAnswer(0x0800, uint16_t(state.page << 8)) >> 8) & 0x7F);
  state.heldScan = 0;
}

void ClearConsole() {
  Video(0x0600, uint16_t(state.textAttribute << 8), 0,
        uint16_t((state.rows - 1) << 8 | (state.columns - 1)));
  SetCursor(0, 0);
}

uint8_t WaitForKey() {
  uint8_t c = state.heldScan;
  if (c) {
    state.heldScan = 0;
  } else {
    const uint16_t entry = BiosKey(0x0000);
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
    Dos(0x3301, 0, 0, state.savedBreakCheck);
  }
  Dos(uint16_t(0x4C00 | status));
  __builtin_unreachable();
}

uint8_t OpenFile(const char* name, FileHandle* handle) {
  const uint16_t dx = static_cast<uint16_t>((uintptr_t)name);
  DosResult result = Dos(0x3D00, 0, 0, dx);
  if (result.failed) return ErrorCode(result.ax);
  *handle = result.ax;
  return 0;
}

uint8_t FileLength(FileHandle handle, uint32_t* length) {
  const uint16_t bx = static_cast<uint16_t>(handle);
  uint16_t ax = 0x4201, cx = 0, dx = 0;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "+c"(cx), "+d"(dx), "=@ccc"(failed) : "b"(bx) : "memory");
  if (failed) return ErrorCode(ax);
  const uint16_t hereHigh = dx, hereLow = ax;
  ax = 0x4202, cx = 0, dx = 0;
  asm volatile("int $0x21" : "+a"(ax), "+c"(cx), "+d"(dx), "=@ccc"(failed) : "b"(bx) : "memory");
  if (failed) return ErrorCode(ax);
  *length = uint32_t{dx} << 16 | ax;
  ax = 0x4200, cx = hereHigh, dx = hereLow;
  asm volatile("int $0x21" : "+a"(ax), "+c"(cx), "+d"(dx), "=@ccc"(failed) : "b"(bx) : "memory");
  return failed ? ErrorCode(ax) : 0;
}

uint8_t ReadFile(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered) {
  *delivered = 0;
  if (count == 0) return 0;
  const SegmentOffset to = Resolve(destination);
  uint16_t ax = 0x3F00;
  bool failed;
  asm volatile("push %%ds; mov %w[segment], %%ds; int $0x21; pop %%ds"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(uint16_t(handle)), "c"(count), "d"(to.offset), [segment] "S"(to.segment)
               : "memory");
  if (failed) return ErrorCode(ax);
  *delivered = ax;
  return 0;
}

uint8_t CloseFile(FileHandle handle) {
  DosResult result = Dos(0x3E00, static_cast<uint16_t>(handle));
  return result.failed ? ErrorCode(result.ax) : 0;
}

FarBytes AllocateBlock(uint16_t size) {
  if (size <= state.heapEnd - state.heapTop) {
    const uint16_t block = state.heapTop;
    state.heapTop = static_cast<uint16_t>(block + size);
    return (FarBytes)(uintptr_t)block;
  }
  // One far block at a time, wholly within FS's 64 KB above FS:0010h.
  if (state.farSegment || size > 0x10000 - kFarBlockStart) return nullptr;
  DosResult result = Dos(0x4800, static_cast<uint16_t>((uint32_t{size} + 15) >> 4));
  if (result.failed) return nullptr;
  state.farSegment = result.ax;
  const uint16_t fs = static_cast<uint16_t>(result.ax - 1);
  asm volatile("mov %w0, %%fs" : : "r"(fs));
  return (FarBytes)(uintptr_t)kFarBlockStart;
}

void ReleaseBlock(FarBytes block, uint16_t size) {
  const uint32_t value = Address(block);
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

void RunError(uint8_t code, uint16_t segment, uint16_t offset, const char*) {
  char line[kReportLineBytes + 1];
  FormatReport(line, code, segment, offset);
  WriteHandle(1, line, kReportLineBytes);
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
