// SPDX-License-Identifier: Zlib
#include "shared_library.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

bool LoadLibraryFunctions(const char* library, const char* prefix, const char* const* names,
                          void* table, size_t count, char* error, size_t size) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    snprintf(error, size, "%s", dlerror());
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    char symbol[64];
    snprintf(symbol, sizeof symbol, "%s%s", prefix, names[i]);
    void* function = dlsym(handle, symbol);
    if (!function) {
      snprintf(error, size, "%s", dlerror());
      // Nothing of it has run yet, so it can go again.
      dlclose(handle);
      return false;
    }
    // POSIX makes an object pointer from dlsym usable as a function pointer.
    memcpy(static_cast<char*>(table) + i * sizeof function, &function, sizeof function);
  }
  return true;
}
