// SPDX-License-Identifier: Zlib
// StartPlatform: the platform layer's settings and the choice of backend.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dispatch.h"
#include "heap.h"
#include "settings.h"
#include "test_hooks.h"

namespace {

// Tried in this order when TEXTFX_PLATFORM is unset.
const PlatformTable* const kBackends[] = {
#ifdef TEXTFX_WITH_WEB
    &WebPlatform,
#else
#ifdef TEXTFX_WITH_WINDOW
    &WindowPlatform,
#endif
#ifdef TEXTFX_WITH_TERMINAL
    &TerminalPlatform,
#endif
    &HeadlessPlatform,
#endif
};

// Every entry of both tables is a pointer, so each table is an array of
// pointer-sized words, and a null word is an entry left out.
template <typename Table>
bool HasNoNullEntry(const Table& table) {
  static_assert(sizeof(Table) % sizeof(uintptr_t) == 0, "a table holds pointers only");
  uintptr_t words[sizeof(Table) / sizeof(uintptr_t)];
  memcpy(words, &table, sizeof table);
  for (uintptr_t word : words)
    if (word == 0) return false;
  return true;
}

bool IsComplete(const PlatformTable& table) {
  return HasNoNullEntry(table) && HasNoNullEntry(*table.host);
}

bool ReadHeapSetting() {
  const char* text = Setting("TEXTFX_HEAP");
  if (!text) return true;
  errno = 0;
  char* end = nullptr;
  unsigned long long bytes = strtoull(text, &end, 10);
  if (*text < '0' || *text > '9' || *end != '\0' || errno == ERANGE || bytes > 0xFFFFFFFFull) {
    SayOnStderr("textfx: TEXTFX_HEAP=\"%s\" is not a number of bytes\n", text);
    return false;
  }
  SetHeapCapacity(static_cast<uint32_t>(bytes));
  return true;
}

const PlatformTable* OpenNamedBackend(const char* wanted) {
  for (const PlatformTable* table : kBackends) {
    if (strcmp(table->name, wanted) != 0) continue;
    OpenResult result = table->Open();
    if (result == kUnavailable) SayOnStderr("textfx: the %s platform cannot run here\n", wanted);
    return result == kOpened ? table : nullptr;
  }
  char names[200] = "";
  for (const PlatformTable* table : kBackends) {
    strncat(names, " ", sizeof names - strlen(names) - 1);
    strncat(names, table->name, sizeof names - strlen(names) - 1);
  }
  SayOnStderr("textfx: TEXTFX_PLATFORM=\"%s\" is not one of:%s\n", wanted, names);
  return nullptr;
}

const PlatformTable* OpenFirstAvailableBackend() {
  for (const PlatformTable* table : kBackends) {
    OpenResult result = table->Open();
    if (result == kRefused) return nullptr;
    if (result != kOpened) continue;
#ifndef TEXTFX_WITH_WEB
    // Chosen for want of anything else (cron, ssh without a terminal), a
    // headless run with no keys ends at its first wait as Ctrl-Break ends
    // it: say why, once.
    if (table == &HeadlessPlatform && !Setting("TEXTFX_KEYS"))
      SayOnStderr("textfx: no terminal and no display, so the headless platform, with no keys "
                  "(TEXTFX_KEYS): the run ends at the first wait as Ctrl-Break ends it\n");
#endif
    return table;
  }
  return nullptr;
}

#ifndef TEXTFX_WITH_WEB
// A descriptor 0-2 closed at the start would be the next file opened (the
// terminal, a capture), and messages meant for stderr would land in it.
void OccupyStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) close(opened);
  }
}
#endif

}  // namespace

bool StartPlatform() {
#ifndef TEXTFX_WITH_WEB
  OccupyStandardDescriptors();
  // A capture past the file-size limit then fails with EFBIG, as on a full
  // disk, instead of ending the run.
  signal(SIGXFSZ, SIG_IGN);
#endif
  if (!ReadHeapSetting()) return false;
#ifndef TEXTFX_WITH_WEB
  if (!StartPosixHost()) return false;
#endif
  for (const PlatformTable* table : kBackends) {
    if (!IsComplete(*table)) {
      SayOnStderr("textfx: the %s platform is incomplete\n", table->name);
      return false;
    }
  }
  ResetMachine(kTextMode);
  const char* wanted = Setting("TEXTFX_PLATFORM");
  const PlatformTable* table = wanted ? OpenNamedBackend(wanted) : OpenFirstAvailableBackend();
  if (!table) return false;
  SetActiveBackend(table);
  return true;
}

const PlatformTable* InstallPlatform(const PlatformTable* table) {
  ResetMachine(kTextMode);
  return SetActiveBackend(table);
}

bool PlatformTableIsComplete(const PlatformTable& table) { return IsComplete(table); }
