#pragma once

// The services of the host system that a backend hands the core unchanged:
// files, the heap, the failure report and the end of the process. The POSIX
// backends share PosixHost; a backend with a host of its own (or a test that
// injects a fault) fills a HostServices of its own.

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

// Files through open/fstat/read/close, the bounded heap of heap.h, the report
// on standard output and stderr, _exit. A file call that a signal cuts short
// is made again, except with a Ctrl-Break pending (BreakRequested): then the
// run ends at once with status 255, so a load blocked in the system (a pipe
// without a writer) can be broken off. The report's write never dies of
// SIGPIPE.
extern const HostServices PosixHost;

// PosixHost's entries, for tables that take some of them.
uint8_t PosixOpenFile(const char* name, FileHandle* handle);
uint8_t PosixFileLength(FileHandle handle, uint32_t* length);
uint8_t PosixReadFile(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered);
uint8_t PosixCloseFile(FileHandle handle);
void StandardWriteReport(const char* line, const char* reason);
void StandardExit(uint8_t status);

// strerror() of the error behind the last failed file call or WriteAll, for
// the plain-words line of a failure report.
const char* LastSystemError();

// Writes count bytes to fd, again where a signal cut a write short (EINTR).
// False when fd took no more: an error, or a write of nothing. Async-signal-
// safe.
bool WriteAll(int fd, const void* bytes, size_t count);

// Gives up the processor for about 10 ms.
void SleepBriefly();
