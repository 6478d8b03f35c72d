// SPDX-License-Identifier: Zlib
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "machine/backend.h"
#include "machine/heap.h"
#include "machine/machine.h"
#include "machine/screen_watcher.h"
#include "machine/settings.h"
#include "capture.h"
#include "data_folder.h"
#include "posix_host.h"
#include "write_all.h"

namespace {


// DOS codes for the errors a file call can meet. A read that fails on the
// medium is a read fault; the same error elsewhere is a general failure.
uint8_t DosCode(int error, bool reading) {
  gLastSystemError = error;
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kPathNotFound;
    case EMFILE: case ENFILE: return kNoFreeHandle;
    case EACCES: case EPERM: case EROFS: case EISDIR: return kAccessDenied;
    case ENXIO: case ENOMEDIUM: return kDriveNotReady;
    case EIO: return reading ? kReadFault : kGeneralFailure;
    default: return kGeneralFailure;
  }
}

// DOS tells a missing file (2) from a missing folder on the way to it (3);
// POSIX says ENOENT for both, so look at the folder part.
bool FolderExists(const char* name) {
  const char* slash = strrchr(name, '/');
  if (!slash || slash == name) return true;
  char folder[4096];
  size_t length = static_cast<size_t>(slash - name);
  if (length >= sizeof folder) return true;
  memcpy(folder, name, length);
  folder[length] = '\0';
  struct stat info;
  return stat(folder, &info) == 0;
}

// A call the system cut short (EINTR). With a Ctrl-Break pending, the run
// ends at once with status 255, as DOS ends a program whose Ctrl-C it
// catches during one of its calls: a load blocked in the system (a pipe
// without a writer) stays breakable. Any other signal has the call made
// again.
bool Interrupted() {
  if (errno != EINTR) return false;
  if (BreakRequested) ExitProgram(255);
  return true;
}

uint32_t LengthOf(const struct stat& info) {
  return info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
}

// The length of the file opened last, which the open had to ask the system
// for anyway: the loaders ask for it next, and need no second call. Dropped
// when that file closes.
struct KnownLength {
  int file = -1;
  uint32_t length = 0;
};
KnownLength lastOpened;

}  // namespace

const char* LastSystemError() { return strerror(gLastSystemError); }

uint8_t PosixOpenFile(const char* name, FileHandle* handle) {
  int fd;
  do {
    fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && Interrupted());
  // An installed program takes what the current folder lacks from its own
  // share/textfx.
  char installed[4096];
  if (fd < 0 && errno == ENOENT && InstalledDataFile(name, installed, sizeof installed)) {
    do {
      fd = open(installed, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && Interrupted());
  }
  if (fd < 0) {
    int error = errno;
    if (error == ENOENT && !FolderExists(name)) {
      gLastSystemError = error;
      return kPathNotFound;
    }
    return DosCode(error, false);
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    int error = errno;
    close(fd);
    return DosCode(error, false);
  }
  // A directory in place of a data file is refused here, as DOS refuses it.
  if (S_ISDIR(info.st_mode)) {
    close(fd);
    return DosCode(EISDIR, false);
  }
  lastOpened = KnownLength{fd, LengthOf(info)};
  *handle = fd;
  return 0;
}

uint8_t PosixFileLength(FileHandle handle, uint32_t* length) {
  if (handle == lastOpened.file) {
    *length = lastOpened.length;
    return 0;
  }
  struct stat info;
  if (fstat(handle, &info) != 0) return DosCode(errno, false);
  *length = LengthOf(info);
  return 0;
}

uint8_t PosixReadFile(FileHandle handle, FarBytes destination, uint16_t count, uint16_t* delivered) {
  uint16_t done = 0;
  while (done < count) {
    ssize_t got = read(handle, destination + done, count - done);
    if (got < 0) {
      if (Interrupted()) continue;
      *delivered = done;
      return DosCode(errno, true);
    }
    if (got == 0) break;
    done = static_cast<uint16_t>(done + got);
  }
  *delivered = done;
  return 0;
}

uint8_t PosixCloseFile(FileHandle handle) {
  if (handle == lastOpened.file) lastOpened = KnownLength{};
  // The descriptor is gone even when a signal cut the close short.
  if (close(handle) != 0 && !Interrupted()) return DosCode(errno, false);
  return 0;
}

namespace {

// Standard output may be a pipe whose reader has gone: the write then fails
// (EPIPE) instead of killing the process with SIGPIPE, and the reason on
// stderr and the status still tell what happened.
void StandardWriteReport(const char* line, const char* reason) {
  signal(SIGPIPE, SIG_IGN);
  WriteAll(STDOUT_FILENO, line, strlen(line));
  SayOnStderr("textfx: %s\n", reason);
}

void StandardExit(uint8_t status) {
  fflush(nullptr);
  _exit(status);
}

}  // namespace

// SIGPIPE is ignored only for the write: a SIGPIPE sent by kill still ends
// the run as it ends any program.
void SayOnStderr(const char* format, ...) {
  char message[1024];
  va_list arguments;
  va_start(arguments, format);
  int length = vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  if (length <= 0) return;
  size_t count = static_cast<size_t>(length) < sizeof message ? static_cast<size_t>(length) : sizeof message - 1;
  struct sigaction ignore, previous;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  WriteAll(STDERR_FILENO, message, count);
  sigaction(SIGPIPE, &previous, nullptr);
}

void SleepBriefly() {
  struct timespec pause = {0, 10 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

const HostServices PosixHost = {
    .OpenFile = PosixOpenFile,
    .FileLength = PosixFileLength,
    .ReadFile = PosixReadFile,
    .CloseFile = PosixCloseFile,
    .AllocateBlock = HeapAllocateBlock,
    .ReleaseBlock = HeapReleaseBlock,
    .WriteReport = StandardWriteReport,
    .Exit = StandardExit,
};

bool StartPosixHost() {
  const char* folder = Setting("TEXTFX_CAPTURE");
  if (!folder) return true;
  if (!StartCapture(folder)) return false;
  static const ScreenWatcher kScreenshots = {
      .PictureShown = CaptureScreen,
      .TextScreenAtExit = CaptureConsole,
  };
  WatchScreen(&kScreenshots);
  return true;
}
