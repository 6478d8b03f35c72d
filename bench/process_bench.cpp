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
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Case {
  std::string name;
  std::vector<std::string> program;
  std::vector<std::string> environment;  // beside this process's own
  bool terminal;                         // run in a pseudo-terminal, keys typed
};

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> all(extra);
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra) replaced |= x.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) all.push_back(entry);
  }
  return all;
}

// Milliseconds from the start to the end of pid.
double Wait(pid_t pid, double start) {
  int status = 0;
  waitpid(pid, &status, 0);
  return Now() - start;
}

double RunPlain(const std::vector<std::string>& program, const Case& c) {
  std::vector<std::string> environment = EnvironmentWith(c.environment);
  std::vector<std::string> arguments = program;
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  double start = Now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    perror(argv[0]);
    exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  return Wait(pid, start);
}

// In a pseudo-terminal whose output is read and dropped; a key is typed
// each time the program has written nothing for 50 ms (it waits for one).
double RunInTerminal(const std::vector<std::string>& program, const Case& c) {
  std::vector<std::string> environment = EnvironmentWith(c.environment);
  std::vector<std::string> arguments = program;
  std::vector<char*> argv = Pointers(arguments);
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
  return Wait(pid, start);
}

double Run(const std::vector<std::string>& program, const Case& c) {
  return c.terminal ? RunInTerminal(program, c) : RunPlain(program, c);
}

// The largest resident set of ten runs under /usr/bin/time -v, in MB; -1
// without the tool.
double PeakMegabytes(const Case& c) {
  const char* report = "/tmp/process_bench.time";
  char name[64];
  snprintf(name, sizeof name, "%s.%d", report, getpid());
  std::vector<std::string> timed = {"/usr/bin/time", "-v", "-o", name};
  timed.insert(timed.end(), c.program.begin(), c.program.end());
  long peak = -1;
  for (int run = 0; run < 10; ++run) {
    if (access(timed[0].c_str(), X_OK) != 0) return -1;
    Run(timed, c);
    FILE* file = fopen(name, "r");
    if (!file) continue;
    char line[256];
    long kilobytes = 0;
    while (fgets(line, sizeof line, file))
      if (sscanf(line, " Maximum resident set size (kbytes): %ld", &kilobytes) == 1)
        peak = std::max(peak, kilobytes);
    fclose(file);
  }
  unlink(name);
  return peak < 0 ? -1 : peak / 1024.0;
}

// The system calls of one run, from its execve to its end; -1 where the
// system refuses to trace it.
long CountSystemCalls(const Case& c) {
  std::vector<std::string> environment = EnvironmentWith(c.environment);
  std::vector<std::string> arguments = c.program;
  std::vector<char*> argv = Pointers(arguments);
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? atoi(argv[1]) : 200;
  // The programs run in the folder of the data files.
  std::vector<std::string> programs;
  for (int i = 2; i < argc; ++i) {
    char* path = realpath(argv[i], nullptr);
    programs.push_back(path ? path : argv[i]);
    free(path);
  }
  if (programs.empty()) programs.push_back(TEXTFX_BINARY);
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
  std::vector<size_t> order(cases.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = 0; round < rounds + 3; ++round) {
    std::rotate(order.begin(), order.begin() + 1, order.end());
    if (round % 2) std::reverse(order.begin(), order.end());
    for (size_t i : order) {
      double milliseconds = Run(cases[i].program, cases[i]);
      if (round >= 3) samples[i].push_back(milliseconds);  // the first rounds warm the caches
    }
  }
  printf("%d rounds\n\n", rounds);
  printf("| run | median | x /bin/true | peak memory | system calls |\n|---|---|---|---|---|\n");
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<double> ratios;
    for (size_t r = 0; r < samples[i].size(); ++r) ratios.push_back(samples[i][r] / samples[0][r]);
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
    printf("| %s | %.3f ms | %.2f | %s | %s |\n", cases[i].name.c_str(), Median(samples[i]), Median(ratios),
           memory, counted);
  }
  return 0;
}
