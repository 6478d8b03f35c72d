// SPDX-License-Identifier: Zlib
// The whole process, start to end, beside /bin/true: a complete headless run
// with three keys, a headless run to its first screen (Ctrl-Break at the
// first key wait), and a terminal run with three keys in a pseudo-terminal
// of 320x100 cells. Each round runs every case once, in an order that turns
// from round to round, so that the machine's drift falls on all alike; the
// ratios are medians of each round's own ratio to /bin/true. Peak memory is
// the largest "Maximum resident set size" that /usr/bin/time -v reports in
// ten more runs of each case under it. System calls are those of one more
// run of each plain case, counted through ptrace as `strace -c -f` counts
// them: execve and exit_group included.
//
//   process_bench [rounds [program ...]]   (200 rounds of the textfx built here)
//
// Several programs run side by side, each case for each, in the same rounds.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "process_runner.h"

namespace {

struct Case {
  std::string name;
  std::vector<std::string> program;
  std::vector<std::string> environment;  // beside this process's own
  bool terminal;                         // run in a pseudo-terminal, keys typed
};

double RunPlain(const std::vector<std::string>& program, const Case& c) {
  std::vector<std::string> environment = EnvironmentWith(c.environment);
  double start = Now();
  return WaitFrom(Spawn(program, environment), start);
}

// In a pseudo-terminal whose output is read and dropped; a key is typed
// each time the program has written nothing for 50 ms (it waits for one).
double RunInTerminal(const std::vector<std::string>& program, const Case& c) {
  std::vector<std::string> environment = EnvironmentWith(c.environment);
  std::vector<char*> argv = Pointers(program);
  std::vector<char*> envp = Pointers(environment);
  winsize size = {100, 320, 0, 0};
  int master = -1;
  double start = Now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  const char keys[] = "abc";
  size_t typed = 0;
  for (;;) {
    pollfd fd = {master, POLLIN, 0};
    int ready = poll(&fd, 1, 50);
    if (ready == 0 && typed < sizeof keys - 1) {
      if (write(master, &keys[typed], 1) == 1) ++typed;
      continue;
    }
    char buffer[65536];
    if (ready < 0 || read(master, buffer, sizeof buffer) <= 0) break;
  }
  close(master);
  return WaitFrom(pid, start);
}

double Run(const std::vector<std::string>& program, const Case& c) {
  return c.terminal ? RunInTerminal(program, c) : RunPlain(program, c);
}

// The largest resident set of ten runs under /usr/bin/time -v, in MB; -1
// without the tool.
double PeakMegabytes(const Case& c) {
  if (access("/usr/bin/time", X_OK) != 0) return -1;
  const std::string report = "/tmp/process_bench.time." + std::to_string(getpid());
  const std::vector<std::string> timed = Timed(c.program, report);
  long peak = -1;
  for (int run = 0; run < 10; ++run) {
    Run(timed, c);
    peak = std::max(peak, PeakKilobytes(report));
  }
  unlink(report.c_str());
  return peak < 0 ? -1 : peak / 1024.0;
}

// The system calls of one run, from its execve to its end; -1 where the
// system refuses to trace it.
long CountSystemCalls(const Case& c) {
  std::vector<std::string> environment = EnvironmentWith(c.environment);
  std::vector<char*> argv = Pointers(c.program);
  std::vector<char*> envp = Pointers(environment);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    raise(SIGSTOP);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  long calls = 0;
  bool started = false;  // past the execve: the run's own calls
  int pass = 0;          // a signal to hand on
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, pass) != 0) return -1;
    pass = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXEC << 8)) {
      started = true;
      calls = 1;  // the execve itself
      continue;
    }
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info;
      long got = ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
      if (got > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY && started) ++calls;
      continue;
    }
    pass = WSTOPSIG(status);
  }
  return started ? calls : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? atoi(argv[1]) : 200;
  // The programs run in the folder of the data files.
  std::vector<std::string> programs = ProgramsFrom(argc, argv, 2, TEXTFX_BINARY);
  if (rounds < 1 || chdir(TEXTFX_ASSETS) != 0) {
    fprintf(stderr, "usage: process_bench [rounds [program ...]]; the data files are in %s\n",
            TEXTFX_ASSETS);
    return 1;
  }
  std::vector<Case> cases = {{"/bin/true", {"/bin/true"}, {}, false}};
  for (const std::string& textfx : programs) {
    std::string prefix = programs.size() > 1 ? textfx + ": " : "";
    cases.push_back({prefix + "headless, three keys",
                     {textfx},
                     {"TEXTFX_PLATFORM=headless", "TEXTFX_KEYS=a b c"},
                     false});
    cases.push_back({prefix + "headless, to the first screen",
                     {textfx},
                     {"TEXTFX_PLATFORM=headless", "TEXTFX_KEYS=Break"},
                     false});
    cases.push_back({prefix + "terminal, three keys", {textfx}, {"TEXTFX_PLATFORM=terminal"}, true});
  }
  // The terminal's figure is its memory: its time is mostly the pauses
  // before each typed key.
  std::vector<std::vector<double>> samples(cases.size());
  InTurn(cases.size(), rounds + 3, [&](size_t i, int round) {
    double milliseconds = Run(cases[i].program, cases[i]);
    if (round >= 3) samples[i].push_back(milliseconds);  // the first rounds warm the caches
    return true;
  });
  printf("%d rounds\n\n", rounds);
  printf("| run | median | x /bin/true | peak memory | system calls |\n|---|---|---|---|---|\n");
  for (size_t i = 0; i < cases.size(); ++i) {
    double peak = PeakMegabytes(cases[i]);
    char memory[32] = "no /usr/bin/time";
    if (peak >= 0) snprintf(memory, sizeof memory, "%.2f MB", peak);
    if (cases[i].terminal) {
      printf("| %s | | | %s | |\n", cases[i].name.c_str(), memory);
      continue;
    }
    long calls = CountSystemCalls(cases[i]);
    char counted[32] = "not traceable here";
    if (calls >= 0) snprintf(counted, sizeof counted, "%ld", calls);
    printf("| %s | %.3f ms | %.2f | %s | %s |\n", cases[i].name.c_str(), Median(samples[i]),
           MedianRatio(samples[i], samples[0]), memory, counted);
  }
  return 0;
}
