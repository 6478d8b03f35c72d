// SPDX-License-Identifier: Zlib
#include "console.h"

#include <sys/ioctl.h>

#include "machine/host.h"
#include "machine/machine.h"
#include "text.h"

namespace {

// Static, so each ShowTextRows call overwrites the last one's bytes and two calls must not
// overlap.
char text[kTextRowsBytes];

bool Write(int fd, TextWriter write, const char* bytes, size_t count) {
  return write ? write(bytes, count) : WriteAll(fd, bytes, count);
}

}  // namespace

uint8_t ShowTextRows(int fd, uint8_t firstRow, uint8_t lastRow, TextWriter write, bool asciiOnly) {
  struct winsize size;
  uint16_t columns = kTextColumns, rows = kTextRows;
  // A terminal that answers with 0 columns or rows counts as telling none, so both keep their
  // defaults together.
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  size_t length = EncodeTextRows(Machine(), firstRow, lastRow, columns, rows, text, asciiOnly);
  return Write(fd, write, text, length) ? 0 : kGeneralFailure;
}

// The write's result is dropped: unlike ShowTextRows, this gives the caller no sign of failure.
void ShowTextCursor(int fd, TextWriter write) {
  char cursor[kTextCursorBytes];
  Write(fd, write, cursor, EncodeTextCursor(Machine(), cursor));
}
