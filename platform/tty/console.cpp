#include "console.h"

#include <sys/ioctl.h>

#include "machine/host.h"
#include "machine/machine.h"
#include "text.h"

namespace {

char text[kTextRowsBytes];

}  // namespace

uint8_t ShowTextRows(int fd, uint8_t firstRow, uint8_t lastRow) {
  struct winsize size;
  uint16_t columns = kTextColumns, rows = kTextRows;
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  size_t length = EncodeTextRows(Machine(), firstRow, lastRow, columns, rows, text);
  return WriteAll(fd, text, length) ? 0 : kGeneralFailure;
}

void ShowTextCursor(int fd) {
  char cursor[kTextCursorBytes];
  WriteAll(fd, cursor, EncodeTextCursor(Machine(), cursor));
}
