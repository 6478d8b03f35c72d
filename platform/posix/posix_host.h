// SPDX-License-Identifier: Zlib
#pragma once

// The host the POSIX backends share.

#include <stdint.h>

#include "machine/host.h"
#include "platform.h"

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

// Gives up the processor for about 10 ms.
void SleepBriefly();
