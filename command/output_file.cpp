// SPDX-License-Identifier: Zlib
#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "failures.h"

namespace {

// The signals that end a run: each first removes the unfinished file, then
// does what it did before. Read by the handler.
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const char* volatile unfinished;
struct sigaction previous[NSIG];

void RemoveUnfinished(int number) {
  const char* path = unfinished;
  if (path) unlink(path);
  sigaction(number, &previous[number], nullptr);
  raise(number);
}

void GuardUnfinished(const char* path) {
  unfinished = path;
  for (int number : kEndingSignals) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = RemoveUnfinished;
    sigfillset(&action.sa_mask);
    sigaction(number, &action, &previous[number]);
    // A signal ignored from the start (nohup) stays so.
    if (previous[number].sa_handler == SIG_IGN) sigaction(number, &previous[number], nullptr);
  }
}

// step (the rename, or the removal) with the signals held, so that none
// comes between it and forgetting the name; then their old handlers back.
template <class Step>
bool Unguard(Step step) {
  sigset_t hold, before;
  sigemptyset(&hold);
  for (int number : kEndingSignals) sigaddset(&hold, number);
  sigprocmask(SIG_BLOCK, &hold, &before);
  const bool done = step();
  const int error = errno;
  unfinished = nullptr;
  for (int number : kEndingSignals) sigaction(number, &previous[number], nullptr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return done;
}

// The file beside path, with the owner, group and mode (set-id bits too)
// of the file it replaces (target, when exists), or the umask's mode for a
// new one. -1, and nothing left, where it cannot be made so: a folder we
// cannot write, a name too long for the suffix, an owner we cannot give it.
int MakeTemporary(const char* path, bool exists, const struct stat& target, char** temporary) {
  size_t length = strlen(path);
  char* name = static_cast<char*>(Allocate(length + 8));
  memcpy(name, path, length);
  memcpy(name + length, ".XXXXXX", 8);
  int fd = mkstemp(name);
  if (fd < 0) {
    free(name);
    return -1;
  }
  mode_t mask = umask(0);
  umask(mask);
  const mode_t mode = exists ? target.st_mode & 07777 : 0666 & ~mask;
  struct stat made;
  // Owner and group first: changing either clears the set-id bits.
  bool same = fstat(fd, &made) == 0;
  if (same && exists && (made.st_uid != target.st_uid || made.st_gid != target.st_gid)) {
    same = fchown(fd, target.st_uid, target.st_gid) == 0;
  }
  same = same && fchmod(fd, mode) == 0 && fstat(fd, &made) == 0 && (made.st_mode & 07777) == mode;
  if (exists) same = same && made.st_uid == target.st_uid && made.st_gid == target.st_gid;
  if (!same) {
    close(fd);
    unlink(name);
    free(name);
    return -1;
  }
  *temporary = name;
  return fd;
}

}  // namespace

Output OpenOutput(const char* name) {
  Output out = {"standard output", 1, nullptr, nullptr, nullptr};
  if (!name || strcmp(name, "-") == 0) return out;
  out.name = name;
  struct stat target;
  bool exists = stat(name, &target) == 0;
  if (exists && !S_ISREG(target.st_mode)) {
    out.fd = open(name, O_WRONLY | O_NOCTTY);
    if (out.fd < 0) BadFile("%s: %s", name, strerror(errno));
    return out;
  }
  const char* path = name;
  struct stat link;
  const bool isLink = lstat(name, &link) == 0 && S_ISLNK(link.st_mode);
  if (exists && isLink) {
    out.resolved = realpath(name, nullptr);
    if (!out.resolved) BadFile("%s: %s", name, strerror(errno));
    path = out.resolved;
  }
  // Written beside it and renamed over it, unless that would change what
  // the name is: a file with other names (hard links) keeps them, a
  // dangling link's target is made through the link, and a file the one
  // beside it cannot stand in for is written in place.
  if (!(isLink && !exists) && !(exists && target.st_nlink > 1)) {
    out.fd = MakeTemporary(path, exists, target, &out.temporary);
    if (out.fd >= 0) {
      out.replaced = path;
      GuardUnfinished(out.temporary);
      return out;
    }
  }
  out.fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0666);
  if (out.fd < 0) BadFile("%s: %s", name, strerror(errno));
  return out;
}

namespace {

[[noreturn]] void OutputFailed(Output& out, int error) {
  if (out.temporary) Unguard([&] { return unlink(out.temporary) == 0; });
  BadFile("%s: %s", out.name, strerror(error));
}

}  // namespace

void WriteOutput(Output& out, const void* data, size_t size) {
  if (!WriteAll(out.fd, data, size)) OutputFailed(out, errno);
}

void CloseOutput(Output& out) {
  if (out.fd != 1 && close(out.fd) != 0) OutputFailed(out, errno);
  if (out.temporary && !Unguard([&] { return rename(out.temporary, out.replaced) == 0; })) {
    const int error = errno;
    unlink(out.temporary);
    BadFile("%s: %s", out.name, strerror(error));
  }
  free(out.temporary);
  free(out.resolved);
}

void Deliver(const char* name, const void* data, size_t size) {
  Output out = OpenOutput(name);
  WriteOutput(out, data, size);
  CloseOutput(out);
}

void WriteOutputPiece(const uint8_t* bytes, size_t count, void* context) {
  WriteOutput(*static_cast<Output*>(context), bytes, count);
}
