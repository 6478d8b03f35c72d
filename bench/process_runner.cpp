// SPDX-License-Identifier: Zlib
#include "process_runner.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Runs other programs as child processes and reduces their timings and memory reports to single
// figures. A caller takes Now(), passes EnvironmentWith()'s strings to Spawn(), and hands the pid
// and start time to WaitFrom(). For memory, Timed() wraps the command before Spawn(), and
// PeakKilobytes() reads the report once that process has ended.
extern char** environ;

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> all(extra);
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('=')) + "=";
    bool replaced = false;
    // The name keeps its '=', so an extra "PATH=/x" replaces "PATH=/bin" but leaves "PATHS=/y"
    // alone.
    for (const std::string& x : extra) replaced |= x.compare(0, name.size(), name) == 0;
    if (!replaced) all.push_back(entry);
  }
  return all;
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

pid_t Spawn(const std::vector<std::string>& program, const std::vector<std::string>& environment,
            Streams streams) {
  std::vector<char*> argv = Pointers(program), envp = Pointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate made in the child does not inherit close-on-exec, so callers can open their
  // descriptors with O_CLOEXEC.
  if (streams.input >= 0)
    posix_spawn_file_actions_adddup2(&actions, streams.input, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (streams.output >= 0)
    posix_spawn_file_actions_adddup2(&actions, streams.output, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (streams.ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means the child's own pid becomes its group id.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = 0;
  // The error number is the return value, not errno, hence strerror(failed) below.
  int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed) {
    fprintf(stderr, "%s: cannot start %s: %s\n", program_invocation_short_name, argv[0], strerror(failed));
    exit(1);
  }
  return pid;
}

double WaitFrom(pid_t pid, double start) {
  waitpid(pid, nullptr, 0);
  return Now() - start;
}

double Median(std::vector<double> values) {
  // Sorts its own copy: MedianRatio's callers need their samples left in round order.
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  // {1, 2, 9} gives values[1] = 2; {1, 2, 4, 9} gives (2 + 4) / 2 = 3.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MedianRatio(const std::vector<double>& samples, const std::vector<double>& base) {
  std::vector<double> ratios;
  // Pairs by index, so base needs at least as many samples, in the same round order.
  for (size_t r = 0; r < samples.size(); ++r) ratios.push_back(samples[r] / base[r]);
  return Median(ratios);
}

std::vector<std::string> Timed(const std::vector<std::string>& program, const std::string& report) {
  // Without -o the report would go to standard error, which Spawn sends to /dev/null.
  std::vector<std::string> timed = {"/usr/bin/time", "-v", "-o", report};
  timed.insert(timed.end(), program.begin(), program.end());
  return timed;
}

long PeakKilobytes(const std::string& report) {
  FILE* file = fopen(report.c_str(), "r");
  if (!file) return -1;
  char line[256];
  long kilobytes = 0, peak = -1;
  while (fgets(line, sizeof line, file)) {
    // The leading space in the format matches any indentation, tabs included.
    if (sscanf(line, " Maximum resident set size (kbytes): %ld", &kilobytes) == 1) peak = std::max(peak, kilobytes);
  }
  fclose(file);
  return peak;
}

std::vector<std::string> ProgramsFrom(int argc, char** argv, int first, const char* builtHere) {
  std::vector<std::string> programs;
  for (int i = first; i < argc; ++i) {
    char* path = realpath(argv[i], nullptr);
    // A name that does not resolve from here stays as given, so Spawn can still search PATH for
    // it.
    programs.push_back(path ? path : argv[i]);
    free(path);
  }
  if (programs.empty()) programs.push_back(builtHere);
  return programs;
}
