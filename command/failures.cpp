// SPDX-License-Identifier: Zlib
#include "failures.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "help.h"

const char kProgram[] = "textfx-render";

namespace {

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

void* Allocate(size_t bytes) {
  void* block = malloc(bytes > 0 ? bytes : 1);
  if (!block) OutOfMemory();
  return block;
}
