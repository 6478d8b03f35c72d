// SPDX-License-Identifier: Zlib
// Signals at every place a run can sit: each of the three key waits, and a
// load blocked in the system (a font file that is a pipe nobody writes to).
// SIGINT is Ctrl-Break, status 255; SIGTERM, SIGHUP, SIGQUIT and SIGPIPE end
// the process as they end any program, status 128 + N. Nothing reaches
// standard output, and a terminal is given back as it was. Also: a failure
// report whose standard output is a closed pipe.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "fixtures.h"
#include "tmux_pane.h"

namespace {

struct Place {
  const char* name;
  const char* keys;  // headless: "Hold" is a wait nobody ends
  int screen;        // the screen shown when the run gets there
  bool blockedLoad;  // font.vga is a pipe without a writer
};

const Place kPlaces[] = {
    {"FirstWait", "Hold", 1, false},
    {"SecondWait", "a Hold", 2, false},
    {"LastWait", "a b Hold", 3, false},
    {"BlockedLoad", "a b c", 1, true},
};

struct Sent {
  const char* name;
  int signal;
  int status;
};

const Sent kSignals[] = {
    {"SIGINT", SIGINT, 255},
    {"SIGTERM", SIGTERM, 128 + SIGTERM},
    {"SIGHUP", SIGHUP, 128 + SIGHUP},
    {"SIGQUIT", SIGQUIT, 128 + SIGQUIT},
    {"SIGPIPE", SIGPIPE, 128 + SIGPIPE},
};

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// True once the process sleeps in the system: in the call given where
// /proc tells which (openat for the pipe, rt_sigsuspend for a held wait, any
// for a terminal's poll), else merely asleep.
bool Asleep(pid_t pid, int syscall) {
  std::string stat = ReadFileText("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') return false;
  std::string call = ReadFileText("/proc/" + std::to_string(pid) + "/syscall");
  if (syscall < 0 || call.empty() || !isdigit(static_cast<unsigned char>(call[0]))) return true;
  return atoi(call.c_str()) == syscall;
}

const int kOpenAt = 257;       // x86-64 system call numbers
const int kSigSuspend = 130;

int SyscallAt(const Place& place, bool held) {
#if defined(__x86_64__)
  if (place.blockedLoad) return kOpenAt;
  return held ? kSigSuspend : -1;
#else
  (void)place;
  (void)held;
  return -1;
#endif
}

void NoCoreFiles() {
  struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(fd);
  return text;
}

void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }
void PrintTo(const Sent& s, std::ostream* os) { *os << s.name; }

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Place, Sent>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

class HeadlessSignals : public ::testing::TestWithParam<std::tuple<Place, Sent>> {};

TEST_P(HeadlessSignals, EndTheRunWithTheirStatus) {
  const auto& [place, sent] = GetParam();
  ScratchFolder data;
  data.WriteDemoFiles();
  if (place.blockedLoad) {
    ASSERT_EQ(unlink(data.File("font.vga").c_str()), 0);
    ASSERT_EQ(mkfifo(data.File("font.vga").c_str(), 0600), 0);
  }
  ScratchFolder capture;
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  Child::Options options;
  options.folder = data.path();
  options.environment = {{"TEXTFX_PLATFORM", "headless"},
                         {"TEXTFX_KEYS", place.keys},
                         {"TEXTFX_CAPTURE", capture.path()}};
  options.outputPipe = out[1];
  options.errorPipe = err[1];
  options.inChild = NoCoreFiles;
  Child child({TEXTFX_BINARY}, options);
  close(out[1]);
  close(err[1]);
  const std::string screen = capture.File("screen-" + std::to_string(place.screen) + ".png");
  ASSERT_TRUE(WaitUntil([&] { return Exists(screen) && Asleep(child.pid(), SyscallAt(place, true)); }))
      << "the run never got there";
  ASSERT_EQ(kill(child.pid(), sent.signal), 0);
  EXPECT_EQ(child.Wait(10000), sent.status);
  EXPECT_EQ(Drain(out[0]), "") << "standard output";
  std::string errors = Drain(err[0]);
  EXPECT_EQ(errors, "");
  EXPECT_FALSE(Exists(capture.File("screen-" + std::to_string(place.screen + 1) + ".png")));
  // Ctrl-Break at the last wait ends the run after the farewell, in text
  // mode; everywhere else the display stays in graphics mode.
  const bool farewell = sent.signal == SIGINT && place.screen == 3;
  EXPECT_EQ(Exists(capture.File("console.txt")), farewell);
  if (farewell) {
    EXPECT_EQ(ReadFileText(capture.File("console.txt")).substr(0, 6), ":)\n^C\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HeadlessSignals,
                         ::testing::Combine(::testing::ValuesIn(kPlaces), ::testing::ValuesIn(kSignals)),
                         CaseName);

// The reader of standard output has gone: the report's write fails, yet the
// reason reaches stderr and the status is the report's code, not SIGPIPE's.
TEST(ClosedOutput, FailureReportKeepsItsReasonAndStatus) {
  ScratchFolder empty;
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  close(out[0]);
  Child::Options options;
  options.folder = empty.path();
  options.environment = {{"TEXTFX_PLATFORM", "headless"}};
  options.outputPipe = out[1];
  options.errorPipe = err[1];
  Child child({TEXTFX_BINARY}, options);
  close(out[1]);
  close(err[1]);
  EXPECT_EQ(child.Wait(10000), 2);
  EXPECT_EQ(Drain(err[0]), "textfx: tex.scr: No such file or directory\n");
}

// Surroundings a run may start in, each once broke it: a stderr whose
// reader has gone (SIGPIPE, 141), no terminal and no display (a silent
// 255).
struct Surroundings {
  const char* name;
  Environment environment;
  bool captureFails;      // screen-1.png's name is taken by a folder
  bool stderrGone;        // stderr is a pipe whose reader has closed
  int status;
  const char* said;       // on stderr, once; "" for nothing at all
};

void PrintTo(const Surroundings& s, std::ostream* os) { *os << s.name; }

const Surroundings kSurroundings[] = {
    {"UnknownPlatformIntoAGoneStderr", {{"TEXTFX_PLATFORM", "bogus"}}, false, true, 1, nullptr},
    {"FailedCaptureIntoAGoneStderr", {{"TEXTFX_PLATFORM", "headless"}, {"TEXTFX_KEYS", "a b c"}}, true, true, 0,
     nullptr},
    {"NoTerminalNoDisplayNoKeys", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false, false, 255,
     "textfx: no terminal and no display, so the headless platform"},
    {"HeadlessChosenWithKeys", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"TEXTFX_KEYS", "a b c"}}, false, false, 0,
     ""},
};

class StartsIn : public ::testing::TestWithParam<Surroundings> {};

TEST_P(StartsIn, EndsAsItShouldAndSaysWhy) {
  const Surroundings& s = GetParam();
  ScratchFolder data;
  data.WriteDemoFiles();
  ScratchFolder capture;
  if (s.captureFails) {
    ASSERT_EQ(mkdir(capture.File("screen-1.png").c_str(), 0700), 0);
  }
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  Child::Options options;
  options.folder = data.path();
  options.environment = s.environment;
  options.environment.push_back({"TEXTFX_CAPTURE", capture.path()});
  options.newSession = true;
  options.errorPipe = err[1];
  if (s.stderrGone) close(err[0]);
  Child child({TEXTFX_BINARY}, options);
  close(err[1]);
  EXPECT_EQ(child.Wait(20000), s.status);
  if (!s.stderrGone) {
    std::string errors = Drain(err[0]);
    if (s.said && *s.said) {
      size_t at = errors.find(s.said);
      EXPECT_NE(at, std::string::npos) << errors;
      EXPECT_EQ(errors.find(s.said, at + 1), std::string::npos) << "said twice:\n" << errors;
    } else if (s.said) {
      EXPECT_EQ(errors, "");
    }
  }
  // The screens after the failed one are captured whole, nothing written
  // into them.
  if (s.captureFails) {
    EXPECT_EQ(ReadIndexedPng(capture.File("screen-2.png")).width, 320u);
    EXPECT_EQ(ReadIndexedPng(capture.File("screen-3.png")).width, 320u);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StartsIn, ::testing::ValuesIn(kSurroundings),
                         [](const ::testing::TestParamInfo<Surroundings>& info) {
                           return std::string(info.param.name);
                         });

// font.vga as a pipe nobody writes to.
void BlockTheLoad(const ScratchFolder& data) {
  unlink(data.File("font.vga").c_str());
  mkfifo(data.File("font.vga").c_str(), 0600);
}

// The terminal backend in a tmux pane: the same places and signals, with
// the terminal's settings compared before and after.
class TerminalSignals : public ::testing::TestWithParam<std::tuple<Place, Sent>> {};

TEST_P(TerminalSignals, EndTheRunWithTheirStatusAndGiveTheTerminalBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const auto& [place, sent] = GetParam();
  PaneRun::Options options;
  options.columns = 80;
  options.rows = 25;
  options.outputToFile = true;
  if (place.blockedLoad) options.prepare = BlockTheLoad;
  PaneRun pane(options);
  const char* keys[] = {"a", "b"};
  for (int shown = 1; shown <= place.screen; ++shown) {
    ASSERT_TRUE(WaitUntil([&] { return Exists(pane.Screen(shown)); })) << "screen " << shown;
    if (shown < place.screen) pane.Key(keys[shown - 1]);
  }
  if (place.blockedLoad) pane.Key("a");
  pid_t program = pane.Program();
  ASSERT_GT(program, 0);
  ASSERT_TRUE(WaitUntil([&] { return Asleep(program, SyscallAt(place, false)); }));
  ASSERT_EQ(kill(program, sent.signal), 0);
  EXPECT_EQ(pane.WaitForStatus(), sent.status);
  EXPECT_EQ(pane.Before(), pane.After()) << "stty -g";
  EXPECT_EQ(pane.Output(), "") << "standard output";
  if (sent.signal == SIGINT && place.screen == 3) {
    EXPECT_EQ(pane.PlainCapture().substr(0, 6), ":)\n^C\n");
  }
}

// A crash with no stack left to run a handler on (a stack limit of a few
// KB): the terminal is still given back, its settings and its main screen.
// How much of the limit a run has left varies from run to run (the kernel
// places the stack's top at random), so a run that fits is given its keys,
// and smaller limits are tried until one overflows.
TEST(TerminalCrash, StackOverflowGivesTheTerminalBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  bool crashed = false;
  for (unsigned kilobytes : {20u, 16u, 12u, 10u, 8u}) {
    PaneRun::Options options;
    options.columns = 80;
    options.rows = 25;
    options.stackKilobytes = kilobytes;
    PaneRun pane(options);
    for (const char* key : {"a", "b", "c"}) {
      if (WaitUntil([&] { return pane.Exited(); }, 1000)) break;
      pane.Key(key);
    }
    int status = pane.WaitForStatus();
    ASSERT_NE(status, -1) << kilobytes << " KB";
    EXPECT_EQ(pane.Before(), pane.After()) << "stty -g, " << kilobytes << " KB";
    EXPECT_EQ(pane.Display("#{alternate_on}"), "0") << kilobytes << " KB";
    if (status != 0) {
      crashed = true;
      break;
    }
  }
  EXPECT_TRUE(crashed) << "no run overflowed its stack";
}

std::vector<std::tuple<Place, Sent>> TerminalCases() {
  std::vector<std::tuple<Place, Sent>> cases;
  for (const Place& place : kPlaces)
    for (const Sent& sent : kSignals) cases.emplace_back(place, sent);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalSignals, ::testing::ValuesIn(TerminalCases()), CaseName);

}  // namespace
