// SPDX-License-Identifier: Zlib
#pragma once

// Where textfx-render writes: standard output, or a file written whole or
// not at all. A write that fails ends the run (BadFile), removing the
// unfinished file.

#include <stddef.h>
#include <stdint.h>

// Writes all of data to fd, again where a signal cuts a write short.
bool WriteAll(int fd, const void* data, size_t size);

// Where the output goes: standard output, a device or a pipe written as
// it is (renaming over one would replace it with a file), or a file beside
// a regular file's name that is renamed over it once complete. A link's
// target is the file written, so the link stays.
struct Output {
  const char* name;     // as the messages give it
  int fd;
  char* temporary;      // the file beside it, or null when written in place
  const char* replaced; // what the temporary file is renamed over
  char* resolved;
};

// The output for name (null or "-" for standard output).
Output OpenOutput(const char* name);
void WriteOutput(Output& out, const void* data, size_t size);
// Closes the output, renaming a finished file over the one it replaces.
void CloseOutput(Output& out);

// The whole output at once: opened, written, closed.
void Deliver(const char* name, const void* data, size_t size);

// WriteOutput as a ByteSink, context an Output.
void WriteOutputPiece(const uint8_t* bytes, size_t count, void* context);
