// SPDX-License-Identifier: Zlib
#include "play.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "failures.h"
#include "output_file.h"

namespace {

volatile sig_atomic_t gEnding;    // the signal that ends the run, or 0
volatile sig_atomic_t gStopping;  // SIGTSTP came

void Catch(int signal) {
  if (signal == SIGTSTP) {
    gStopping = 1;
  } else if (!gEnding) {
    gEnding = signal;
  }
}

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// No SA_RESTART: a signal cuts the sleep short, so that it is acted on at
// once; the writes go on where a signal cut them (WriteAll), so that no
// frame is left half sent. A signal the run was started ignoring (a
// shell's background job) stays ignored.
void CatchSignals() {
  struct sigaction action = {}, previous;
  action.sa_handler = Catch;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) {
    sigaction(s, &action, &previous);
    if (previous.sa_handler == SIG_IGN) sigaction(s, &previous, nullptr);
  }
  sigaction(SIGTSTP, &action, &previous);
  if (previous.sa_handler == SIG_IGN) sigaction(SIGTSTP, &previous, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int64_t NowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void SleepUntil(int64_t when) {
  timespec at = {static_cast<time_t>(when / 1000000000), static_cast<long>(when % 1000000000)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

// A frame's bytes, gathered to be sent in one write.
struct FrameBytes {
  uint8_t* data;
  size_t size, capacity;
};

void Add(FrameBytes* frame, const void* bytes, size_t count) {
  if (frame->size + count > frame->capacity) {
    while (frame->size + count > frame->capacity) frame->capacity = frame->capacity ? 2 * frame->capacity : 65536;
    frame->data = static_cast<uint8_t*>(realloc(frame->data, frame->capacity));
    if (!frame->data) OutOfMemory();
  }
  memcpy(frame->data + frame->size, bytes, count);
  frame->size += count;
}

void AddText(FrameBytes* frame, const char* text) { Add(frame, text, strlen(text)); }

bool AddPiece(void* context, const uint8_t* bytes, size_t count) {
  Add(static_cast<FrameBytes*>(context), bytes, count);
  return true;
}

struct Player {
  RenderSettings settings;
  const Motion* motion;
  const char* text;
  size_t length;
  TerminalDrawing how;
  uint8_t colours;
  uint32_t rows;  // the terminal rows the picture covers
  void* workspace;
  uint8_t* png;
  size_t pngCapacity;
  FrameBytes bytes;
};

bool Send(FrameBytes* frame) {
  bool ok = WriteAll(1, frame->data, frame->size);
  frame->size = 0;
  return ok;
}

// Lines for the picture and the one below it, the cursor back at the top
// and its place kept (DECSC), hidden.
bool MakeRoom(Player& p) {
  AddText(&p.bytes, "\x1b[?25l");
  for (uint32_t i = 0; i < p.rows; ++i) AddText(&p.bytes, "\n");
  char up[32];
  snprintf(up, sizeof up, "\x1b[%uA\r\x1b" "7", p.rows);
  AddText(&p.bytes, up);
  return Send(&p.bytes);
}

// The cursor on the line below the picture, shown.
bool PutCursorBack(Player& p) {
  char down[48];
  snprintf(down, sizeof down, "\x1b" "8\x1b[%uB\r\x1b[0m\x1b[?25h", p.rows);
  AddText(&p.bytes, down);
  return Send(&p.bytes);
}

bool DrawFrame(Player& p, uint32_t n) {
  p.settings.frame = n;
  AddText(&p.bytes, "\x1b[?2026h\x1b" "8");
  // What the frame before left: its rows of text and sixel, or its image.
  if (p.how == kDrawKitty) {
    AddText(&p.bytes, "\x1b_Ga=d,d=C,q=2\x1b\\");
  } else {
    for (uint32_t row = 0; row < p.rows; ++row) AddText(&p.bytes, row + 1 < p.rows ? "\x1b[2K\x1b[B" : "\x1b[2K");
    AddText(&p.bytes, "\x1b" "8");
  }
  bool ok;
  if (p.how == kDrawKitty) {
    size_t size = RenderPng(&p.settings, p.text, p.length, p.workspace, p.png, p.pngCapacity);
    ok = size > 0 && EncodePngWithKitty(p.png, size, AddPiece, &p.bytes);
  } else {
    IndexedPicture picture;
    ok = ComposePicture(&p.settings, p.text, p.length, p.workspace, &picture) &&
         EncodePicture(picture, p.how, p.colours, AddPiece, &p.bytes);
  }
  AddText(&p.bytes, "\x1b[?2026l");
  return ok && Send(&p.bytes);
}

// The frame last drawn, whole again: the terminal throws away what it has
// not yet shown of its output when Ctrl-C or Ctrl-Z makes it send the
// signal, which may be half a frame.
bool Redraw(Player& p, uint64_t drawn) {
  return drawn == UINT64_MAX || DrawFrame(p, static_cast<uint32_t>(drawn % p.motion->frames));
}

}  // namespace

bool PlayAnimation(const RenderSettings& settings, const Motion& motion, const char* text, size_t length,
                   TerminalDrawing how, uint8_t colours) {
  Player p = {};
  p.settings = settings;
  p.motion = &motion;
  p.text = text;
  p.length = length;
  p.how = how;
  p.colours = colours;
  RenderPlan plan;
  if (PlanRender(&p.settings, text, length, &plan) != kRenderOk) {
    BadUsage("the picture would be too large (more than 2^30 pixels)");
  }
  // The rows a picture of that height covers: two pixel rows a cell, or
  // the terminal's cell height (some terminals round it up: a row more is
  // room to spare).
  p.rows = how == kDrawCells ? (plan.height + 1) / 2 : (plan.height + TerminalCellHeight(16) - 1) / TerminalCellHeight(16);
  if (p.rows == 0) p.rows = 1;
  p.workspace = Allocate(plan.workspaceBytes);
  if (how == kDrawKitty) {
    p.pngCapacity = plan.pngMostBytes;
    p.png = static_cast<uint8_t*>(Allocate(p.pngCapacity));
  }
  CatchSignals();
  bool ok = MakeRoom(p);
  const int64_t second = 1000000000;
  int64_t start = NowNanoseconds();
  uint64_t drawn = UINT64_MAX;
  while (ok && !gEnding) {
    if (gStopping) {
      // The terminal goes back to the shell as a finished run leaves it;
      // the play goes on below the cursor, where the frame it had reached.
      gStopping = 0;
      ok = Redraw(p, drawn) && PutCursorBack(p);
      const int64_t reached = NowNanoseconds() - start;
      signal(SIGTSTP, SIG_DFL);
      raise(SIGTSTP);
      CatchSignals();
      start = NowNanoseconds() - reached;
      drawn = UINT64_MAX;
      if (ok) ok = MakeRoom(p);
      continue;
    }
    const uint64_t due = static_cast<uint64_t>((NowNanoseconds() - start) * motion.fps / second);
    if (!motion.loop && due >= motion.frames) {
      if (drawn != motion.frames - 1u) ok = DrawFrame(p, motion.frames - 1);
      break;
    }
    if (due != drawn) {
      ok = DrawFrame(p, static_cast<uint32_t>(due % motion.frames));
      drawn = due;
    }
    SleepUntil(start + static_cast<int64_t>((due + 1) * second / motion.fps));
  }
  const int error = errno;
  // After a failed write the terminal is likely gone; the cursor is put
  // back only where it may still be there.
  if (ok && gEnding) ok = Redraw(p, drawn);
  if (ok) ok = PutCursorBack(p);
  free(p.bytes.data);
  free(p.png);
  free(p.workspace);
  if (gEnding) {
    signal(gEnding, SIG_DFL);
    raise(gEnding);
  }
  errno = error;
  return ok;
}
