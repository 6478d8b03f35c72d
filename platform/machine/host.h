// SPDX-License-Identifier: Zlib
#pragma once

// The services of the host system that a backend hands the core unchanged:
// files, the heap, the failure report and the end of the process. The POSIX
// backends share PosixHost (posix/posix_host.h); a backend with a host of its
// own (or a test that injects a fault) fills a HostServices of its own.

#include <stddef.h>
#include <stdint.h>

#include "platform.h"

struct HostServices {
  // As platform.h's calls of the same names.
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

// Every build's host defines these three, for the dispatch and the backends.

// strerror() of the error behind the last failed file call or WriteAll, for
// the plain-words line of a failure report.
const char* LastSystemError();

// Writes count bytes to fd, again where a signal cut a write short (EINTR).
// False when fd took no more: an error, or a write of nothing. Async-signal-
// safe.
bool WriteAll(int fd, const void* bytes, size_t count);

// One message on stderr, as printf formats it (cut at 1 KB). A stderr
// whose reader has gone loses the message; it never ends the process with
// SIGPIPE.
void SayOnStderr(const char* format, ...) __attribute__((format(printf, 1, 2)));
