// SPDX-License-Identifier: Zlib
// The process around the demo: a run maps the window's libraries (SDL2 and
// the X11, Wayland, GL and audio libraries it brings) only when the window
// is chosen, the capture's (libpng) only when TEXTFX_CAPTURE asks, and zlib
// only for a capture or kitty pictures.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "tmux_pane.h"

namespace {

// Libraries loaded only on demand: SDL and what it maps for X11, Wayland,
// GL, D-Bus and sound, which only the window needs, libpng, which only a
// capture needs, and zlib, which only it and kitty pictures need.
const char* const kOnDemandLibraries[] = {"libSDL2",  "libX11",  "libxcb",   "libXext", "libwayland",
                                        "libGL",    "libEGL",  "libdrm",   "libasound", "libpulse",
                                        "libdbus",  "libpng",  "libz."};

// The shared objects named in a /proc/<pid>/maps, or in the dynamic
// loader's LD_DEBUG=files lines, each once, in order of first mention.
std::vector<std::string> SharedObjects(const std::string& text) {
  std::vector<std::string> found;
  for (size_t at = text.find(".so"); at != std::string::npos; at = text.find(".so", at + 3)) {
    size_t start = text.find_last_of("/ =\t\n", at) + 1;
    size_t end = text.find_first_of(" \t\n;:", at);
    std::string name = text.substr(start, end == std::string::npos ? end : end - start);
    bool seen = false;
    for (const std::string& other : found) seen |= other == name;
    if (!seen) found.push_back(name);
  }
  return found;
}

// The on-demand libraries among names.
std::string OnDemandLibrariesAmong(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names)
    for (const char* library : kOnDemandLibraries)
      if (name.rfind(library, 0) == 0) list += name + " ";
  return list;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += name + " ";
  return list;
}

// DISPLAY is set, as on a desktop, and headless asked for: nothing of the
// window is loaded, and libpng only once a capture is asked for too.
TEST(HeadlessRun, MapsNoWindowLibraryAndLibpngOnlyForACapture) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  Environment plain = {{"TEXTFX_PLATFORM", "headless"},
                       {"TEXTFX_KEYS", "a b c"},
                       {"DISPLAY", ":0"},
                       {"LD_DEBUG", "files"}};
  ProcessResult run = RunTextfx(folder.path(), plain);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> loaded = SharedObjects(run.err);
  printf("a headless run maps: %s\n", Joined(loaded).c_str());
  EXPECT_EQ(OnDemandLibrariesAmong(loaded), "");

  Environment capturing = plain;
  capturing.push_back({"TEXTFX_CAPTURE", folder.path()});
  run = RunTextfx(folder.path(), capturing);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(OnDemandLibrariesAmong(SharedObjects(run.err)), "libpng16.so.16 libz.so.1 ");
}

// The heap is the program's own memory: a whole headless run, the frame and
// both fonts included, calls none of the C library's allocators. A capture
// does, through libpng, which shows that the mark is made.
TEST(HeadlessRun, CallsNoAllocatorOfTheCLibrary) {
#ifndef TEXTFX_MALLOC_MARKER
  GTEST_SKIP() << "the sanitizer builds keep their own allocator in front";
#else
  ScratchFolder folder;
  folder.WriteDemoFiles();
  std::string mark = folder.File("allocated");
  Environment headless = {{"TEXTFX_PLATFORM", "headless"},
                          {"TEXTFX_KEYS", "a b c"},
                          {"LD_PRELOAD", TEXTFX_MALLOC_MARKER},
                          {"TEXTFX_MALLOC_MARK", mark}};
  ProcessResult run = RunTextfx(folder.path(), headless);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_FALSE(std::filesystem::exists(mark)) << "the run called malloc or one of its kin";
  headless.push_back({"TEXTFX_CAPTURE", folder.path()});
  ASSERT_EQ(RunTextfx(folder.path(), headless).status, 0);
  EXPECT_TRUE(std::filesystem::exists(mark)) << "the marker saw no call at all";
#endif
}

TEST(Capture, WithoutAUsableLibpngIsRefusedBeforeAnythingIsDrawn) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  folder.Write("libpng16.so.16", Bytes{'n', 'o', 't', '\n'});
  ProcessResult run = RunTextfx(folder.path(), {{"TEXTFX_PLATFORM", "headless"},
                                                {"TEXTFX_KEYS", "a b c"},
                                                {"TEXTFX_CAPTURE", folder.path()},
                                                {"LD_LIBRARY_PATH", folder.path()}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("textfx: TEXTFX_CAPTURE needs libpng: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("/libpng16.so.16: "), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFileText(folder.File("screen-1.png")), "");
}

// kitty asked for where zlib cannot be loaded is refused as a bad setting,
// before the terminal is touched.
TEST(TerminalRun, KittyWithoutAUsableZlibIsRefused) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  folder.Write("libz.so.1", Bytes{'n', 'o', 't', '\n'});
  Environment kitty = {{"TEXTFX_PLATFORM", "terminal"}, {"TEXTFX_TERMINAL_GRAPHICS", "kitty"},
                       {"TERM", "xterm-256color"},      {"TMUX", ""},
                       {"STY", ""},                     {"LD_LIBRARY_PATH", folder.path()}};
  ProcessResult run = RunTextfx(folder.path(), kitty);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("textfx: TEXTFX_TERMINAL_GRAPHICS=kitty needs zlib: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("/libz.so.1: "), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// Whether the kernel has the process asleep, waiting for something.
bool IsSleeping(const std::string& pid) {
  std::string stat = ReadFileText("/proc/" + pid + "/stat");
  size_t state = stat.rfind(')');
  return state != std::string::npos && stat.compare(state, 3, ") S") == 0;
}

// In a terminal on a desktop, DISPLAY set: the terminal platform, at its
// first key wait, has mapped none of the window's libraries.
TEST(TerminalRun, MapsNoWindowLibraryAtAKeyWait) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScratchFolder folder;
  folder.WriteDemoFiles();
  std::string command = "cd " + ShellQuote(folder.path()) +
                        " && exec env TEXTFX_PLATFORM=terminal DISPLAY=:0 " +
                        ShellQuote(TEXTFX_BINARY);
  TmuxPane pane(command, 320, 100);
  std::string pid;
  bool waiting = false;
  for (int64_t deadline = NowMilliseconds() + 15000; NowMilliseconds() < deadline;) {
    pid = pane.Display("#{pane_pid}");
    // The picture is on the pane and the program sleeps until a key comes.
    if (!pid.empty() && pane.PlainCapture().find_first_not_of(" \n") != std::string::npos) {
      waiting = IsSleeping(pid);
      if (waiting) break;
    }
    SleepMilliseconds(50);
  }
  std::string maps = ReadFileText("/proc/" + pid + "/maps");
  ASSERT_TRUE(waiting) << "the program did not reach a key wait";
  std::vector<std::string> mapped = SharedObjects(maps);
  printf("a terminal run at its first key wait maps: %s\n", Joined(mapped).c_str());
  EXPECT_EQ(OnDemandLibrariesAmong(mapped), "");
  EXPECT_NE(Joined(mapped).find("libc.so.6"), std::string::npos) << maps;
}

}  // namespace
