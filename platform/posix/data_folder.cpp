// SPDX-License-Identifier: Zlib
#include "data_folder.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// prefix/share/textfx for a program at prefix/bin/NAME, with no slash at
// the end; empty when the program is elsewhere. Looked up once a run.
const char* InstalledDataFolder() {
  static char folder[4096];
  static bool known = false;
  if (known) return folder;
  known = true;
  char program[4096];
  ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return folder;
  program[length] = '\0';
  char* slash = strrchr(program, '/');
  if (!slash) return folder;
  *slash = '\0';  // program is now the folder it sits in
  char* bin = strrchr(program, '/');
  if (!bin || strcmp(bin, "/bin") != 0) return folder;
  *bin = '\0';  // and now its prefix ("" for /bin itself)
  int written = snprintf(folder, sizeof folder, "%s/share/textfx", program);
  struct stat info;
  if (written <= 0 || static_cast<size_t>(written) >= sizeof folder || stat(folder, &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    folder[0] = '\0';
  }
  return folder;
}

}  // namespace

bool InstalledDataFile(const char* name, char* path, size_t size) {
  if (strchr(name, '/') || name[0] == '\0') return false;
  const char* folder = InstalledDataFolder();
  if (folder[0] == '\0') return false;
  int written = snprintf(path, size, "%s/%s", folder, name);
  return written > 0 && static_cast<size_t>(written) < size;
}
