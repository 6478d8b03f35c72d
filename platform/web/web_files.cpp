#include "web_files.h"

#include <emscripten.h>
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

namespace {

struct FilesState {
  uint8_t lastError;  // the DOS code of the last failed open, 0 for none
};
FilesState files;

// A handle from 0 up, or minus the DOS code of the server's answer.
EM_JS(int, PageOpenFile, (const char* name), { return pageOpenFile(UTF8ToString(name)); });
EM_JS(uint32_t, PageFileLength, (int handle), { return page.handles[handle].bytes.length; });
EM_JS(uint16_t, PageReadFile, (int handle, uint8_t* destination, uint16_t count),
      { return pageReadFile(handle, destination, count); });
EM_JS(void, PageCloseFile, (int handle), { page.handles[handle] = null; });

}  // namespace

uint8_t WebOpenFile(const char* name, FileHandle* handle) {
  int result = PageOpenFile(name);
  if (result < 0) {
    files.lastError = static_cast<uint8_t>(-result);
    return files.lastError;
  }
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

// In the words strerror() has for ENOENT, EACCES and EIO, as the other
// platforms report them.
const char* LastSystemError() {
  switch (files.lastError) {
    case kFileNotFound: return "No such file or directory";
    case kAccessDenied: return "Permission denied";
    default: return "Input/output error";
  }
}

void SayOnStderr(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stderr, format, arguments);
  va_end(arguments);
}

bool WriteAll(int fd, const void* bytes, size_t count) {
  return count > 0 && write(fd, bytes, count) == static_cast<ssize_t>(count);
}
