// SPDX-License-Identifier: Zlib
// The terminal backend end to end: the real program in a tmux pane, keys
// sent with send-keys, the pane read back with capture-pane and compared
// with the screenshots of the same run, and the terminal's settings
// compared before and after every way out.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "terminal_picture.h"
#include "tmux_pane.h"
#include "encoders/cells.h"
#include "encoders/kitty.h"
#include "encoders/sixel.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void RemovePalette(const ScratchFolder& data) { unlink(data.File("tex.pal").c_str()); }
void RemoveFirstFont(const ScratchFolder& data) { unlink(data.File("font.vga").c_str()); }

// The screenshot's colours, in the pane's cell grid: at 320x100 the
// screenshot itself; below that what the encoder makes of it, two pixels
// across each cell where the grid is narrow enough for quadrants.
std::vector<uint32_t> ExpectedPixels(const std::string& png, CellGrid grid) {
  IndexedPng picture = ReadIndexedPng(png);
  if (picture.pixels.size() != 64000 || picture.palette.size() != 768) return {};
  Bytes table(768);
  for (size_t i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>(picture.palette[i] >> 2);
  if (grid.columns == 320 && grid.rows == 100) return ColoursOf(picture.pixels, table);
  std::string out = Encoded([&](const FrameOutput& o) { EncodeCells(picture.pixels.data(), table.data(), grid, o); });
  return DecodeCells(out).quadrants;
}

// The top-left grid of the pane's picture, at the same detail.
std::vector<uint32_t> PanePixels(const PaneRun& run, CellGrid grid) {
  CellPicture picture = DecodeCells(run.Capture());
  const bool full = grid.columns == 320 && grid.rows == 100;
  const int across = full ? 1 : 2;
  const std::vector<uint32_t>& shown = full ? picture.pixels : picture.quadrants;
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 2 * grid.rows; ++y)
    for (int x = 0; x < across * grid.columns; ++x)
      pixels.push_back(y < 2 * picture.rows && x < across * picture.columns
                           ? shown[static_cast<size_t>(y) * across * picture.columns + x]
                           : kDefaultColour);
  return pixels;
}

// Waits until the pane shows screen n, then compares pixel by pixel.
void ExpectScreenShown(const PaneRun& run, int n, CellGrid grid) {
  ASSERT_TRUE(run.WaitForScreen(n)) << "screen " << n << " never came";
  std::vector<uint32_t> expected = ExpectedPixels(run.Screen(n), grid);
  ASSERT_FALSE(expected.empty());
  std::vector<uint32_t> shown;
  WaitUntil([&] { return (shown = PanePixels(run, grid)) == expected; }, 10000);
  size_t wrong = 0;
  for (size_t i = 0; i < expected.size(); ++i) wrong += shown[i] != expected[i];
  EXPECT_EQ(wrong, 0u) << "pixels of screen " << n << " that differ from its screenshot";
}

// Handing a key back (TIOCSTI) needs the system's leave, or root.
bool CanHandKeysBack() {
  return geteuid() == 0 || Trimmed(ReadFileText("/proc/sys/dev/tty/legacy_tiocsti")) == "1";
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

class CompleteRun : public TmuxTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CompleteRun, ShowsTheThreeScreensExactlyAndLeavesTheSmiley) {
  PaneRun::Options options;
  options.readLeftover = true;
  if (*GetParam()) options.environment.push_back({"TEXTFX_TERMINAL_GRAPHICS", GetParam()});
  PaneRun run(options);
  // 4:3 on cells twice as tall as wide (tmux tells no pixel size).
  const CellGrid grid = {267, 100};
  ExpectScreenShown(run, 1, grid);
  run.Key("a");
  ExpectScreenShown(run, 2, grid);
  run.Key("b");
  ExpectScreenShown(run, 3, grid);
  run.Key("c");
  EXPECT_EQ(run.WaitForStatus(), 0);
  std::string screen = run.PlainCapture();
  EXPECT_EQ(screen.substr(0, 3), ":)\n") << screen.substr(0, 200);
  EXPECT_EQ(screen.find_first_not_of(" \n", 3), std::string::npos) << "the rest of the screen is clear";
  EXPECT_EQ(run.Cursor(), "0,1");
  EXPECT_EQ(run.Before(), run.After());
  if (CanHandKeysBack()) {
    EXPECT_EQ(run.Leftover(), "c") << "the key that ended the last wait goes to the shell";
  }
}

// Inside tmux the image protocols are dropped, so the default (automatic)
// run and asking for one still draw half blocks.
INSTANTIATE_TEST_SUITE_P(Graphics, CompleteRun, ::testing::Values("", "auto", "kitty", "sixel"));

struct LastKey {
  const char* what;
  const char* key;
  bool literal;
  const char* leftover;  // what the shell reads next
};

void PrintTo(const LastKey& c, std::ostream* os) { *os << c.what; }

class HandedBack : public TmuxTest, public ::testing::WithParamInterface<LastKey> {};

// The key that ends the last screen reaches the shell only as a typed
// character: an Esc would make the shell's next letter a Meta key.
TEST_P(HandedBack, OnlyATypedCharacterReachesTheShell) {
  if (!CanHandKeysBack()) GTEST_SKIP() << "the system lets no program hand keys back (TIOCSTI)";
  PaneRun::Options options;
  options.columns = 80;
  options.rows = 25;
  options.readLeftover = true;
  PaneRun run(options);
  ASSERT_TRUE(run.WaitForScreen(1));
  run.Key("a");
  ASSERT_TRUE(run.WaitForScreen(2));
  run.Key("b");
  ASSERT_TRUE(run.WaitForScreen(3));
  run.Key(GetParam().key, GetParam().literal);
  EXPECT_EQ(run.WaitForStatus(), 0);
  EXPECT_EQ(run.Leftover(), GetParam().leftover);
}

INSTANTIATE_TEST_SUITE_P(LastKeys, HandedBack,
                         ::testing::Values(LastKey{"a letter", "c", true, "c"},
                                           LastKey{"a letter codepage 437 lacks", "\xe2\x82\xac", true, "\xe2\x82\xac"},
                                           LastKey{"Esc", "Escape", false, ""},
                                           LastKey{"F5", "F5", false, ""}));

TEST_F(TmuxTest, SmallerTerminalGetsTheAveragedPictureAndAResizeRedraws) {
  PaneRun::Options options;
  options.columns = 160;
  options.rows = 50;
  PaneRun run(options);
  ExpectScreenShown(run, 1, CellGrid{133, 50});
  run.Tmux({"resize-window", "-t", "run", "-x", "320", "-y", "100"});
  // Still the first screen, now at full size.
  ExpectScreenShown(run, 1, CellGrid{267, 100});
  EXPECT_FALSE(Exists(run.Screen(2)));
  run.Tmux({"resize-window", "-t", "run", "-x", "80", "-y", "25"});
  ExpectScreenShown(run, 1, CellGrid{67, 25});
  run.Key("x");
  run.Key("y");
  run.Key("z");
  EXPECT_EQ(run.WaitForStatus(), 0);
  EXPECT_EQ(run.Before(), run.After());
}

struct KeyStep {
  const char* key;
  bool literal;
  int screens;  // screens shown after the key; 0 when the run has ended
};

struct KeyCase {
  const char* what;
  std::vector<KeyStep> steps;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class KeysThroughTheTerminal : public TmuxTest, public ::testing::WithParamInterface<KeyCase> {};

// A key that counts as more or fewer keys than on the PC shows in which
// screens come: each step waits for its screen, then makes sure no further
// screen follows.
TEST_P(KeysThroughTheTerminal, CountAsOnThePc) {
  PaneRun::Options options;
  options.columns = 80;
  options.rows = 25;
  PaneRun run(options);
  ASSERT_TRUE(run.WaitForScreen(1));
  for (const KeyStep& step : GetParam().steps) {
    run.Key(step.key, step.literal);
    if (step.screens == 0) {
      EXPECT_EQ(run.WaitForStatus(), 0) << "after " << step.key;
      break;
    }
    ASSERT_TRUE(run.WaitForScreen(step.screens)) << "after " << step.key;
    SleepMilliseconds(300);
    EXPECT_FALSE(Exists(run.Screen(step.screens + 1))) << step.key << " counted as more keys than it is";
    EXPECT_FALSE(run.Exited()) << step.key << " counted as more keys than it is";
  }
  EXPECT_EQ(run.Before(), run.After());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysThroughTheTerminal,
    ::testing::Values(KeyCase{"Esc, Ctrl-C, Enter", {{"Escape", false, 2}, {"C-c", false, 3}, {"Enter", false, 0}}},
                      KeyCase{"Up is two keys", {{"Up", false, 3}, {"Down", false, 0}}},
                      KeyCase{"F1, then F12", {{"F1", false, 3}, {"F12", false, 0}}},
                      KeyCase{"End, then Backspace", {{"End", false, 3}, {"BSpace", false, 0}}},
                      KeyCase{"PgDn, then Del", {{"NPage", false, 3}, {"DC", false, 0}}},
                      KeyCase{"F5, then Ins", {{"F5", false, 3}, {"IC", false, 0}}},
                      KeyCase{"a UTF-8 letter is one key", {{"\xc3\xb1", true, 2}, {"Home", false, 0}}},
                      KeyCase{"Esc, then a key at once", {{"\x1bx", true, 3}, {"Tab", false, 0}}}));

struct Ending {
  const char* what;
  int signal;        // sent to the program; 0: none
  int keysFirst;     // plain keys sent before it
  bool removePalette;
  int status;
};

void PrintTo(const Ending& c, std::ostream* os) { *os << c.what; }

class EveryWayOut : public TmuxTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(EveryWayOut, GivesTheTerminalBack) {
  const Ending& c = GetParam();
  PaneRun::Options options;
  options.columns = 80;
  options.rows = 25;
  if (c.removePalette) options.prepare = RemovePalette;
  PaneRun run(options);
  if (!c.removePalette) {
    ASSERT_TRUE(run.WaitForScreen(1));
    for (int k = 0; k < c.keysFirst; ++k) {
      run.Key("k");
      ASSERT_TRUE(run.WaitForScreen(k + 2));
    }
  }
  if (c.signal) {
    pid_t program = run.Program();
    ASSERT_GT(program, 0);
    SleepMilliseconds(100);
    ASSERT_EQ(kill(program, c.signal), 0);
  }
  EXPECT_EQ(run.WaitForStatus(), c.status);
  EXPECT_EQ(run.Before(), run.After());
  std::string screen = run.PlainCapture();
  if (c.removePalette) {
    EXPECT_EQ(screen.substr(0, 32), "Runtime error 002 at 0002:0020.\n") << "the report on the main screen";
  }
  if (c.keysFirst == 2) {
    EXPECT_EQ(screen.substr(0, 6), ":)\n^C\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EveryWayOut,
    ::testing::Values(Ending{"kill -INT at the first wait", SIGINT, 0, false, 255},
                      Ending{"kill -INT at the last wait", SIGINT, 2, false, 255},
                      Ending{"failure report", 0, 0, true, 2},
                      Ending{"SIGTERM", SIGTERM, 0, false, 128 + SIGTERM},
                      Ending{"SIGHUP", SIGHUP, 1, false, 128 + SIGHUP},
                      Ending{"SIGQUIT", SIGQUIT, 0, false, 128 + SIGQUIT},
                      Ending{"SIGABRT", SIGABRT, 0, false, 128 + SIGABRT}));

struct LeftScreen {
  const char* what;
  void (*prepare)(const ScratchFolder& data);
  int signal;          // sent once the first screen shows; 0: a key instead
  int status;
  const char* top;     // the pane's first line afterwards
};

void PrintTo(const LeftScreen& c, std::ostream* os) { *os << c.what; }

class WithoutAnAlternateScreen : public TmuxTest, public ::testing::WithParamInterface<LeftScreen> {};

// Where the switch back to the main screen does nothing, the picture is
// still there after it: the way out clears it, so that nothing of it stays
// under a report or the shell.
TEST_P(WithoutAnAlternateScreen, NothingOfThePictureStays) {
  const LeftScreen& c = GetParam();
  PaneRun::Options options;
  options.columns = 80;
  options.rows = 25;
  options.alternateScreen = false;
  options.prepare = c.prepare;
  PaneRun run(options);
  ASSERT_TRUE(run.WaitForScreen(1));
  ASSERT_TRUE(WaitUntil([&] { return run.PlainCapture().find("\xe2\x96") != std::string::npos; }))
      << "the first screen never showed";
  if (c.signal) {
    pid_t program = run.Program();
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, c.signal), 0);
  } else {
    run.Key("k");
  }
  EXPECT_EQ(run.WaitForStatus(), c.status);
  std::string screen = run.PlainCapture();
  EXPECT_EQ(screen.find("\xe2\x96"), std::string::npos) << "cells of the picture left on the screen";
  EXPECT_EQ(screen.substr(0, screen.find('\n')), c.top);
  EXPECT_EQ(run.Before(), run.After());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, WithoutAnAlternateScreen,
    ::testing::Values(LeftScreen{"a failure report", RemoveFirstFont, 0, 2, "Runtime error 002 at 0003:0010."},
                      LeftScreen{"kill -INT", nullptr, SIGINT, 255, ""},
                      LeftScreen{"SIGTERM", nullptr, SIGTERM, 128 + SIGTERM, "Terminated"}));

bool Stopped(pid_t program) {
  std::string text = ReadFileText("/proc/" + std::to_string(program) + "/stat");
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
}

TEST_F(TmuxTest, StopAndContinueLeaveAndRetakeTheTerminal) {
  PaneRun::Options options;
  options.columns = 80;
  options.rows = 25;
  options.interactive = true;
  PaneRun run(options);
  ExpectScreenShown(run, 1, CellGrid{67, 25});
  pid_t program = run.Program();
  ASSERT_GT(program, 0);
  // As a shell's suspend key would: to the whole job, which is never this
  // test's own.
  pid_t job = getpgid(program);
  ASSERT_GT(job, 1);
  ASSERT_NE(job, getpgrp());
  ASSERT_EQ(kill(-job, SIGTSTP), 0);
  ASSERT_TRUE(WaitUntil([&] { return Stopped(program); })) << "the program did not stop";
  // The shell's own messages may land on either screen: the whole job stops
  // at once, so the shell can speak before the program has switched back.
  EXPECT_TRUE(WaitUntil([&] { return run.PlainCapture().find("\xe2\x96") == std::string::npos; }))
      << "stopped, the main screen is back:\n" << run.PlainCapture();
  run.Key("fg");
  run.Key("Enter");
  ExpectScreenShown(run, 1, CellGrid{67, 25});
  run.Key("a");
  run.Key("b");
  run.Key("c");
  EXPECT_EQ(run.WaitForStatus(), 0);
  EXPECT_EQ(run.Before(), run.After());
}

// Where no one could continue it, a stop is dropped: the run goes on, with
// the terminal still its own.
TEST_F(TmuxTest, StopThatCannotHappenLeavesTheRunGoing) {
  PaneRun::Options options;
  options.columns = 80;
  options.rows = 25;
  PaneRun run(options);
  ExpectScreenShown(run, 1, CellGrid{67, 25});
  // A pid of 0 would stop this test's own process group, and every test
  // ctest runs beside it.
  pid_t program = run.Program();
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGTSTP), 0);
  SleepMilliseconds(200);
  ExpectScreenShown(run, 1, CellGrid{67, 25});
  EXPECT_NE(run.SettingsNow(), run.Before()) << "raw mode again";
  run.Key("Up");
  ASSERT_TRUE(run.WaitForScreen(3));
  run.Key("x");
  EXPECT_EQ(run.WaitForStatus(), 0);
  EXPECT_EQ(run.Before(), run.After());
}

// The background colours a capture's codes name: "2;r;g;b" or "5;n".
std::set<std::string> Backgrounds(const std::string& capture) {
  std::set<std::string> found;
  for (size_t at = capture.find("48;"); at != std::string::npos; at = capture.find("48;", at + 3)) {
    size_t end = capture.find_first_not_of("0123456789;", at + 3);
    std::string code = capture.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
    // "5;n" ends after n; "2;r;g;b" after b.
    size_t parts = code[0] == '5' ? 2 : 4, cut = 0;
    for (size_t k = 0; k < parts && cut != std::string::npos; ++k) cut = code.find(';', cut + (k ? 1 : 0));
    found.insert(cut == std::string::npos ? code : code.substr(0, cut));
  }
  return found;
}

// GNU screen 4.9 has no 24-bit colour and makes such codes into random
// 16-colour ones: inside it the cells go in 256 colours, which it passes
// on to a terminal that has them, many of them, the picture's.
TEST_F(TmuxTest, InsideGnuScreenTheCellsGoIn256Colours) {
  if (FindTool("screen").empty()) GTEST_SKIP() << "GNU screen is not installed";
  ScratchFolder data;
  data.WriteDemoFiles();
  ScratchFolder work;
  // No detaching: the screen session ends with the pane.
  const std::string rc = "autodetach off\nstartup_message off\n";
  work.Write("screenrc", Bytes(rc.begin(), rc.end()));
  ASSERT_EQ(mkdir(work.File("capture").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(work.File("sockets").c_str(), 0700), 0);
  TmuxPane pane("cd " + ShellQuote(data.path()) + " && env TERM=screen-256color SCREENDIR=" +
                    ShellQuote(work.File("sockets")) + " screen -U -c " + ShellQuote(work.File("screenrc")) +
                    " env TEXTFX_PLATFORM=terminal TEXTFX_CAPTURE=" + ShellQuote(work.File("capture")) + " " +
                    ShellQuote(TEXTFX_BINARY),
                120, 40);
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(work.File("capture/screen-1.png")).size() > 12; }))
      << pane.PlainCapture();
  std::set<std::string> colours;
  // The first screen, the dark backdrop, shows 11 to 14 of them.
  WaitUntil([&] { return (colours = Backgrounds(pane.Capture())).size() > 8; });
  EXPECT_GT(colours.size(), 8u) << "distinct background colours";
  for (const std::string& colour : colours) {
    EXPECT_EQ(colour.substr(0, 2), "5;") << colour;
    EXPECT_GE(atoi(colour.c_str() + 2), 16) << colour;
  }
  // screen's erase leaves its terminal's own background (white in a light
  // one): the black beside the picture must be cells of its own.
  std::string capture = pane.Capture();
  int rows = 0, black = 0;
  for (size_t start = 0, end; start < capture.size(); start = end + 1, ++rows) {
    end = capture.find('\n', start);
    if (end == std::string::npos) end = capture.size();
    std::string line = capture.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    const std::string kBlack = "\x1b[48;5;16m";
    black += line.size() >= kBlack.size() && line.compare(line.size() - kBlack.size(), kBlack.size(), kBlack) == 0;
  }
  EXPECT_EQ(black, 40) << "of the " << rows << " rows end in black";
  pane.Key("a");
  pane.Key("b");
  pane.Key("c");
}

// Without tmux: what Open refuses, and where it cannot run.
TEST(TerminalProcess, RefusesAnUnknownGraphicsSetting) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  ProcessResult run =
      RunTextfx(folder.path(), {{"TEXTFX_PLATFORM", "terminal"}, {"TEXTFX_TERMINAL_GRAPHICS", "ascii"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("TEXTFX_TERMINAL_GRAPHICS=\"ascii\" is not one of: auto blocks kitty sixel"), std::string::npos)
      << run.err;
}

TEST(TerminalProcess, CannotRunWithoutAControllingTerminal) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  pid_t child = fork();
  if (child == 0) {
    setsid();  // a new session has no controlling terminal
    dup2(err[1], 2);
    if (chdir(folder.path().c_str()) != 0) _exit(120);
    setenv("TEXTFX_PLATFORM", "terminal", 1);
    execl(TEXTFX_BINARY, "textfx", static_cast<char*>(nullptr));
    _exit(121);
  }
  close(err[1]);
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(err[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(text.find("the terminal platform cannot run here"), std::string::npos) << text;
}

}  // namespace
