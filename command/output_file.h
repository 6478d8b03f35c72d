// SPDX-License-Identifier: Zlib
#pragma once

// Where textfx-render writes: standard output, or a file written whole or
// not at all. A write that fails ends the run (BadFile), removing the
// unfinished file.

#include <stddef.h>
#include <stdint.h>

#include "posix/write_all.h"

// Where the output goes: standard output, a device or a pipe written as
// it is (renaming over one would replace it with a file), or a file beside
// a regular file's name, with its owner, group and mode, that is renamed
// over it once complete; a signal that ends the run (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) removes it first. A link's target is the file written,
// so the link stays. Where the file beside it cannot be made or cannot
// stand in for it (a folder we cannot write, a name too long for its
// suffix, a dangling link, hard links, an owner or set-id bits we cannot
// give it), the file is written in place instead, and a failure part way
// leaves it part written.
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
