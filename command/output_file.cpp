// SPDX-License-Identifier: Zlib
#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "failures.h"

bool WriteAll(int fd, const void* data, size_t size) {
  const uint8_t* at = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

Output OpenOutput(const char* name) {
  Output out = {"standard output", 1, nullptr, nullptr, nullptr};
  if (!name || strcmp(name, "-") == 0) return out;
  out.name = name;
  struct stat target;
  bool exists = stat(name, &target) == 0;
  if (exists && !S_ISREG(target.st_mode)) {
    out.fd = open(name, O_WRONLY | O_NOCTTY);
    if (out.fd < 0) BadFile("%s: %s", name, strerror(errno));
    return out;
  }
  const char* path = name;
  struct stat link;
  if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
    out.resolved = realpath(name, nullptr);
    if (!out.resolved) BadFile("%s: %s", name, strerror(errno));
    path = out.resolved;
  }
  size_t length = strlen(path);
  out.temporary = static_cast<char*>(Allocate(length + 8));
  memcpy(out.temporary, path, length);
  memcpy(out.temporary + length, ".XXXXXX", 8);
  out.replaced = path;
  out.fd = mkstemp(out.temporary);
  if (out.fd < 0) BadFile("%s: %s", name, strerror(errno));
  // A file written over keeps its permissions; a new one gets the umask's.
  mode_t mask = umask(0);
  umask(mask);
  mode_t mode = exists ? target.st_mode & 0777 : 0666 & ~mask;
  if (fchmod(out.fd, mode) != 0) {
    int error = errno;
    unlink(out.temporary);
    BadFile("%s: %s", name, strerror(error));
  }
  return out;
}

namespace {

[[noreturn]] void OutputFailed(Output& out, int error) {
  if (out.temporary) unlink(out.temporary);
  BadFile("%s: %s", out.name, strerror(error));
}

}  // namespace

void WriteOutput(Output& out, const void* data, size_t size) {
  if (!WriteAll(out.fd, data, size)) OutputFailed(out, errno);
}

void CloseOutput(Output& out) {
  if (out.fd != 1 && close(out.fd) != 0) OutputFailed(out, errno);
  if (out.temporary && rename(out.temporary, out.replaced) != 0) OutputFailed(out, errno);
  free(out.temporary);
  free(out.resolved);
}

void Deliver(const char* name, const void* data, size_t size) {
  Output out = OpenOutput(name);
  WriteOutput(out, data, size);
  CloseOutput(out);
}

void WriteOutputPiece(const uint8_t* bytes, size_t count, void* context) {
  WriteOutput(*static_cast<Output*>(context), bytes, count);
}
