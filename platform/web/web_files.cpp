// SPDX-License-Identifier: Zlib
#include "web_files.h"

#include <emscripten.h>
#include <stdarg.h>
#include <unistd.h>

namespace {

struct FilesState {
  char words[96];  // the page's words for the last failed open
};
FilesState files;

// A handle from 0 up, or minus the DOS code of the server's answer.
EM_JS(int, PageOpenFile, (const char* name), { return pageOpenFile(UTF8ToString(name)); });
EM_JS(uint32_t, PageFileLength, (int handle), { return page.handles[handle].bytes.length; });
EM_JS(uint16_t, PageReadFile, (int handle, uint8_t* destination, uint16_t count),
      { return pageReadFile(handle, destination, count); });
EM_JS(void, PageCloseFile, (int handle), { page.handles[handle] = null; });
EM_JS(void, PageSay, (const char* line), { console.warn(UTF8ToString(line)); });
// The words for the last failed open into size bytes at out, 0 included.
EM_JS(void, PageFailureWords, (char* out, int size), { stringToUTF8(page.failureWords, out, size); });

}  // namespace

uint8_t WebOpenFile(const char* name, FileHandle* handle) {
  int result = PageOpenFile(name);
  if (result < 0) return static_cast<uint8_t>(-result);
  *handle = result;
  return 0;
}

uint8_t WebFileLength(FileHandle handle, uint32_t* length) {
  *length = PageFileLength(handle);
  return 0;
}

uint8_t WebReadFile(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered) {
  *delivered = count ? PageReadFile(handle, destination, count) : 0;
  return 0;
}

uint8_t WebCloseFile(FileHandle handle) {
  PageCloseFile(handle);
  return 0;
}

// The page knows why a fetch failed; for a server's answer it words it as
// strerror() words the same code on the other platforms.
const char* LastSystemError() {
  PageFailureWords(files.words, sizeof files.words);
  return files.words;
}

// The platform layer's messages that can reach the page take strings
// only, so the page carries no printf (7 KB of it): each %s is its
// argument, the rest goes as it stands, into the browser's console.
void SayOnStderr(const char* format, ...) {
  char line[256];
  size_t n = 0;
  va_list arguments;
  va_start(arguments, format);
  for (const char* f = format; *f && n < sizeof line - 1; ++f) {
    if (f[0] == '%' && f[1] == 's') {
      for (const char* s = va_arg(arguments, const char*); *s && n < sizeof line - 1; ++s) line[n++] = *s;
      ++f;
    } else if (*f != '\n') {
      line[n++] = *f;
    }
  }
  va_end(arguments);
  line[n] = '\0';
  PageSay(line);
}

bool WriteAll(int fd, const void* bytes, size_t count) {
  return count > 0 && write(fd, bytes, count) == static_cast<ssize_t>(count);
}
