// SPDX-License-Identifier: Zlib
#include "write_all.h"

#include <errno.h>
#include <stdint.h>
#include <unistd.h>

volatile sig_atomic_t gLastSystemError = 0;

bool WriteAll(int fd, const void* bytes, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    ssize_t wrote = write(fd, p, count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of nothing sets no errno of its own, so EIO goes in before errno is copied below.
      if (wrote == 0) errno = EIO;
      gLastSystemError = errno;
      return false;
    }
    // After a short write, 4 of 10 say, the loop goes on with the 6 left.
    p += wrote;
    count -= static_cast<size_t>(wrote);
  }
  return true;
}
