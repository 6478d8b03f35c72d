// SPDX-License-Identifier: Zlib
#pragma once

// How textfx-render fails: a message on stderr naming the program, then
// the exit status (1 a bad option or value, 2 a file that cannot be read,
// parsed or written).

#include <stddef.h>

extern const char kProgram[];

// A bad option or value: the message and the usage line, status 1.
[[noreturn]] void BadUsage(const char* format, ...);

// A file that cannot be read, parsed or written: status 2.
[[noreturn]] void BadFile(const char* format, ...);

[[noreturn]] void OutOfMemory();

// Ends a run that wrote all it had to standard output through stdio (-h,
// -V, the lists): status 0, or 2 with the reason where not all of it could
// be written (a full disk, /dev/full).
[[noreturn]] void FinishStandardOutput();

// malloc's block of bytes (at least 1), or the out-of-memory exit.
void* Allocate(size_t bytes);
