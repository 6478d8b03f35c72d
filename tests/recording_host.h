// SPDX-License-Identifier: Zlib
#pragma once

// The demo's code run in this process, to its end: a host that is the
// POSIX one but records the failure report and, instead of ending the
// process, jumps back to the test that ran the code (EndsRun).

#include <setjmp.h>

#include <string>

#include "machine/host.h"
#include "posix/posix_host.h"

// How the run that EndsRun caught ended.
struct RecordedExit {
  int status = -1;     // the exit's status; -1 while none came
  std::string report;  // the failure report's line, empty for none
  std::string reason;  // its plain words
};

inline RecordedExit& LastExit() {
  static RecordedExit last;
  return last;
}

inline jmp_buf& ExitJump() {
  static jmp_buf jump;
  return jump;
}

inline void RecordReport(const char* line, const char* reason) {
  LastExit().report = line;
  LastExit().reason = reason ? reason : "";
}

[[noreturn]] inline void JumpBack(uint8_t status) {
  LastExit().status = status;
  longjmp(ExitJump(), 1);
}

// PosixHost with the report and the exit recorded; a test changes what
// more it needs.
inline HostServices RecordingHost() {
  HostServices host = PosixHost;
  host.WriteReport = RecordReport;
  host.Exit = JumpBack;
  return host;
}

// Runs call with LastExit() cleared; true when it ended the run. The jump
// lands in this frame, which is live while call runs.
template <typename Call>
bool EndsRun(Call call) {
  LastExit() = RecordedExit{};
  if (setjmp(ExitJump()) != 0) return true;
  call();
  return false;
}
