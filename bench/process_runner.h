// SPDX-License-Identifier: Zlib
#pragma once

// What the whole-process benchmarks share: the clock, starting a program
// with an environment and standard streams of its own, the order of the
// rounds, and the figures (medians, peak memory from /usr/bin/time -v).

#include <stddef.h>
#include <sys/types.h>

#include <algorithm>
#include <string>
#include <vector>

// Milliseconds on the monotonic clock, from an arbitrary start.
double Now();

// This process's environment, with each of extra ("NAME=value") in place of
// the entry of its name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra);

// The strings' characters as an argv or envp, which exec does not write:
// null-terminated, valid while strings lives unchanged.
std::vector<char*> Pointers(const std::vector<std::string>& strings);

// Where a started process's standard input and output go: descriptors of
// this process (duplicated, so the caller still closes its own), -1 for
// /dev/null. Its standard error goes to /dev/null.
struct Streams {
  int input = -1;
  int output = -1;
  bool ownGroup = false;  // a process group of its own, to end what it starts with it
};

// Starts program[0] (searched in PATH when it has no slash) with exactly
// that environment. Exits this process, saying why, when it cannot start.
pid_t Spawn(const std::vector<std::string>& program, const std::vector<std::string>& environment,
            Streams streams = {});

// Waits for pid's end; the milliseconds from start (a Now()) to then.
double WaitFrom(pid_t pid, double start);

// The median; values must not be empty.
double Median(std::vector<double> values);

// The median of each sample's ratio to the base's sample of the same round.
double MedianRatio(const std::vector<double>& samples, const std::vector<double>& base);

// The program run under /usr/bin/time -v, its report written to report.
std::vector<std::string> Timed(const std::vector<std::string>& program, const std::string& report);

// The "Maximum resident set size" of a /usr/bin/time -v report, in kB; -1
// when there is no such report.
long PeakKilobytes(const std::string& report);

// The programs named by argv[first] onwards, made absolute (they run in
// another folder), else the one built here alone.
std::vector<std::string> ProgramsFrom(int argc, char** argv, int first, const char* builtHere);

// Calls measure(i, round) for each of count cases, round after round, in an
// order that turns from round to round (one place on, and reversed every
// other round) so that the machine's drift falls on every case alike.
// Stops at the first false from measure, and returns false then.
template <typename Measure>
bool InTurn(size_t count, int rounds, Measure measure) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  for (int round = 0; round < rounds; ++round) {
    std::rotate(order.begin(), order.begin() + 1, order.end());
    if (round % 2) std::reverse(order.begin(), order.end());
    for (size_t i : order) {
      if (!measure(i, round)) return false;
    }
  }
  return true;
}
