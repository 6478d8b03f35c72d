// SPDX-License-Identifier: Zlib
// The backend of the web page: the program compiled to WebAssembly. The
// picture goes to a canvas, the text screen into a <pre> of real text, and
// keys come from the whole document. The page's own script (page.js) does
// the DOM work; the waits give the browser its event loop back (ASYNCIFY),
// so a page left at a wait runs nothing until an event comes.

#include <emscripten.h>
#include <stdlib.h>

#include "machine/backend.h"
#include "machine/heap.h"
#include "pc/codepage437.h"
#include "encoders/dac.h"
#include "encoders/put.h"
#include "dom_keys.h"
#include "web_files.h"

namespace {

// The most one text row takes as HTML: per cell a change of colours (28
// bytes) and a character (at most 5, escaped), once the cursor's mark (7).
const size_t kRowBytes = kTextColumns * (28 + 5) + 7 + 1;

struct WebState {
  uint32_t rgba[kVideoBytes];  // the picture as the canvas takes it (kRgbaBytes)
  uint8_t cursorRow;              // where the cursor was last drawn
  char row[kRowBytes];
  char keyText[2][32];  // a keydown's code and key, written by the page
};
WebState web;

// False when the page's Break came before the run could start.
EM_JS(bool, PageOpen, (), { return pageOpen(); });
EM_JS(void, PageShowMode, (bool graphics), { pageShowMode(graphics); });
EM_JS(void, PagePaint, (const uint8_t* rgba, bool presented), { pagePaint(rgba, presented); });
EM_JS(void, PageSetRow, (int row, const char* html, bool report),
      { pageSetRow(row, UTF8ToString(html), report); });
EM_JS(void, PageExit, (int status), { pageExit(status); });
// The plain-words line also goes to the browser's console, as stderr would.
EM_JS(void, PageWarn, (const char* reason), { console.warn('textfx: ' + UTF8ToString(reason)); });
EM_ASYNC_JS(void, PageWaitForInput, (), { await pageWaitForInput(); });
EM_ASYNC_JS(void, PageWaitForFrame, (), { await pageWaitForFrame(); });

// Converts video memory through the colour table into web.rgba.
void ConvertVideo() { ConvertPicture(Machine().video, Machine().colourTable, kRgbaBytes, web.rgba); }

// As PutText, stopping at end.
char* PutTextWithin(char* out, const char* text, const char* end) {
  while (*text && out < end) *out++ = *text++;
  return out;
}

// One character as HTML text: its Unicode form, escaped where HTML wants.
char* PutCharacter(char* out, uint8_t character) {
  uint16_t codePoint = kCodepage437[character];
  if (codePoint == '<') return PutText(out, "&lt;");
  if (codePoint == '>') return PutText(out, "&gt;");
  if (codePoint == '&') return PutText(out, "&amp;");
  return out + PutUtf8(codePoint, reinterpret_cast<uint8_t*>(out));
}

// Foreground in bits 0-3, background in bits 4-6; bit 7 (blink) is shown
// steady. The colours are the page's style sheet's classes, as a strict
// content security policy allows no style attributes.
char* OpenColours(char* out, uint8_t attribute) {
  out = PutText(out, "<span class=\"f");
  out = PutDecimal(out, attribute & 0x0F);
  out = PutText(out, " b");
  out = PutDecimal(out, attribute >> 4 & 0x07);
  return PutText(out, "\">");
}

void DrawRow(uint8_t row) {
  const MachineState& m = Machine();
  char* out = web.row;
  for (uint8_t column = 0; column < kTextColumns; ++column) {
    const TextCell& cell = m.text[row][column];
    if (column == 0 || cell.attribute != m.text[row][column - 1].attribute) {
      if (column > 0) out = PutText(out, "</span>");
      out = OpenColours(out, cell.attribute);
    }
    bool cursor = row == m.cursorRow && column == m.cursorColumn;
    if (cursor) out = PutText(out, "<u>");
    out = PutCharacter(out, cell.character);
    if (cursor) out = PutText(out, "</u>");
  }
  out = PutText(out, "</span>");
  *out = '\0';
  PageSetRow(row, web.row, false);
}

// A line of the report across a whole row, in light grey on black, which
// stays black over the picture.
void DrawReportRow(uint8_t row, const char* text) {
  char* out = OpenColours(web.row, 0x07);
  for (uint8_t column = 0; column < kTextColumns; ++column) {
    uint8_t c = static_cast<uint8_t>(*text);
    if (c == '\0' || c == '\r' || c == '\n') c = ' ';
    else ++text;
    out = PutCharacter(out, c);
  }
  out = PutText(out, "</span>");
  *out = '\0';
  PageSetRow(row, web.row, true);
}

void Exit(uint8_t status) {
  PageExit(status);
  exit(status);
}

// A Break before the run began ends it as a Break at a key wait would.
OpenResult Open() {
  web.cursorRow = 0;
  if (!PageOpen()) Exit(255);
  return kOpened;
}

void SwitchVideoMode(uint8_t mode) {
  bool graphics = mode == kGraphicsMode;
  PageShowMode(graphics);
  if (graphics) {
    ConvertVideo();
    PagePaint(reinterpret_cast<const uint8_t*>(web.rgba), false);
  } else {
    for (uint8_t row = 0; row < kTextRows; ++row) DrawRow(row);
    web.cursorRow = Machine().cursorRow;
  }
}

void PresentVideo() {
  ConvertVideo();
  PagePaint(reinterpret_cast<const uint8_t*>(web.rgba), true);
}

void ColourTableChanged() {
  ConvertVideo();
  PagePaint(reinterpret_cast<const uint8_t*>(web.rgba), false);
}

void AwaitRetrace() { PageWaitForFrame(); }

void TakeKey(KeyEntry* key) {
  while (!TakeQueuedKey(key)) PageWaitForInput();
}

bool PeekKey(KeyEntry* key) { return PeekQueuedKey(key); }

// The only thing that can make a key wait end is an event, and every event
// wakes the wait, so there is nothing to poll for in between.
void Idle() {
  if (QueueIsEmpty()) PageWaitForInput();
}

uint8_t TextChanged(uint8_t firstRow, uint8_t lastRow) {
  for (uint8_t row = firstRow; row <= lastRow; ++row) DrawRow(row);
  return 0;
}

void CursorMoved() {
  uint8_t previous = web.cursorRow;
  web.cursorRow = Machine().cursorRow;
  DrawRow(previous);
  if (web.cursorRow != previous) DrawRow(web.cursorRow);
}

// The report goes on the text screen from the cursor on, over the picture
// when the run ends in graphics mode; the browser's console gets it too.
void WriteReport(const char* line, const char* reason) {
  char words[kTextColumns + 1];
  char* end = PutTextWithin(PutText(words, "textfx: "), reason, words + kTextColumns);
  *end = '\0';
  uint8_t row = Machine().cursorRow;
  DrawReportRow(row, line);
  DrawReportRow(static_cast<uint8_t>((row + 1) % kTextRows), words);
  PageWarn(reason);
}

}  // namespace

// Called by the page for every keydown, with the event's code and key in
// WebKeyText(); returns whether the key meant something to the PC, which
// the page then keeps from the browser.
extern "C" EMSCRIPTEN_KEEPALIVE char* WebKeyText() { return web.keyText[0]; }

extern "C" EMSCRIPTEN_KEEPALIVE bool WebKeyDown(uint8_t modifiers) {
  web.keyText[0][sizeof web.keyText[0] - 1] = '\0';
  web.keyText[1][sizeof web.keyText[1] - 1] = '\0';
  KeyEntry keys[4];
  bool isBreak;
  size_t count = TranslateDomKeyDown(web.keyText[0], web.keyText[1], modifiers, keys, 4, &isBreak);
  if (isBreak) PressCtrlBreak();
  for (size_t i = 0; i < count; ++i) QueueKey(keys[i]);
  return isBreak || count > 0;
}

// The page's Break control.
extern "C" EMSCRIPTEN_KEEPALIVE void WebBreak() { PressCtrlBreak(); }

const HostServices WebHost = {
    .OpenFile = WebOpenFile,
    .FileLength = WebFileLength,
    .ReadFile = WebReadFile,
    .CloseFile = WebCloseFile,
    .AllocateBlock = HeapAllocateBlock,
    .ReleaseBlock = HeapReleaseBlock,
    .WriteReport = WriteReport,  // on the page's text screen
    .Exit = Exit,                // leaves the page as it is, the status in its body
};

const PlatformTable WebPlatform = {
    .name = "web",
    .Open = Open,
    .Close = NoOperation,  // the page stays as the run leaves it
    .SetVideoMode = SwitchVideoMode,
    .PresentVideo = PresentVideo,
    .WaitVerticalRetrace = AwaitRetrace,  // the next animation frame
    .ColourTableChanged = ColourTableChanged,
    .TakeKey = TakeKey,
    .PeekKey = PeekKey,
    .Idle = Idle,
    .TextChanged = TextChanged,
    .CursorMoved = CursorMoved,
    .host = &WebHost,
};
