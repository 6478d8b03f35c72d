// SPDX-License-Identifier: Zlib
#include "failures.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "help.h"

// Prints what went wrong to standard error behind this name and ends the process with its status,
// so callers get no return from a failure and need no error path.
const char kProgram[] = "textfx-render";

namespace {

// Takes a va_list because a variadic caller cannot pass its own arguments on. The newline is added
// here, so formats carry none.
void Message(const char* format, va_list arguments) {
  fprintf(stderr, "%s: ", kProgram);
  vfprintf(stderr, format, arguments);
  fputc('\n', stderr);
}

}  // namespace

[[noreturn]] void BadUsage(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Message(format, arguments);
  va_end(arguments);
  fputs(kUsage, stderr);
  exit(1);
}

[[noreturn]] void BadFile(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Message(format, arguments);
  va_end(arguments);
  exit(2);
}

[[noreturn]] void OutOfMemory() {
  fprintf(stderr, "%s: out of memory\n", kProgram);
  exit(2);
}

[[noreturn]] void FinishStandardOutput() {
  // errno is the failed write's, from this flush or an earlier one.
  if (fflush(stdout) != 0 || ferror(stdout)) BadFile("standard output: %s", strerror(errno));
  exit(0);
}

// Zero bytes becomes 1, since malloc(0) may return null and would look like exhausted memory.
void* Allocate(size_t bytes) {
  void* block = malloc(bytes > 0 ? bytes : 1);
  if (!block) OutOfMemory();
  return block;
}
