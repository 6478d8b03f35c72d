// SPDX-License-Identifier: Zlib
// Put in front of the C library with LD_PRELOAD: the first call to one of
// its allocators creates the file that TEXTFX_MALLOC_MARK names, then every
// call goes on to the C library's own.

#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

bool marked = false;

// Nothing here allocates: getenv and open only read and call the system.
void Mark() {
  if (marked) return;
  marked = true;
  const char* path = getenv("TEXTFX_MALLOC_MARK");
  if (!path) return;
  int file = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (file >= 0) close(file);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  Mark();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Mark();
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  Mark();
  return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
  Mark();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** block, size_t alignment, size_t size) {
  void* got = memalign(alignment, size);
  if (!got) return 12;  // ENOMEM
  *block = got;
  return 0;
}

void free(void* block) { __libc_free(block); }

}  // extern "C"
