// SPDX-License-Identifier: Zlib
// textfx-render --animate played where people run it: in tmux (cells), and
// under Xvfb in xterm as a VT340 (sixel) and in kitty (its graphics). The
// picture must change on the screen as the clock runs, and every way out
// (Ctrl-C, SIGTERM, the terminal closed, Ctrl-Z and fg) must leave the
// picture whole with the cursor shown on the line below it.
//
// The animation: two full blocks of the vga font in the flat style, their
// one colour cycled through the PC's indices 9 to 12 (light blue, green,
// cyan, red), so that every frame is one colour and a screen shows which.

#include <signal.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "tmux_pane.h"
#include "x_display.h"

namespace {

const std::string kBinary = TEXTFX_RENDER_BINARY;
const std::string kAnimation = "--animate cycle -s flat --palette vga -c 12 --range 9-12";
const uint32_t kColours[4] = {0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555};

// Which of the four colours c is (sixel's colours are whole percents:
// near is the same), or -1.
int Which(uint32_t c) {
  for (int i = 0; i < 4; ++i) {
    bool near = true;
    for (int shift : {16, 8, 0}) near &= std::abs(int(c >> shift & 0xFF) - int(kColours[i] >> shift & 0xFF)) <= 4;
    if (near) return i;
  }
  return -1;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The pane's cells by colour: the colours among the four that its cells
// show (as background, or as the foreground of a glyph), and the rows that
// show any. tmux writes a colour only where it changes, so the colours in
// force are followed from cell to cell.
struct PaneColours {
  std::set<int> seen;
  std::vector<int> rows;
};

PaneColours ColoursOf(const std::string& capture) {
  PaneColours found;
  int foreground = -1, background = -1;
  std::vector<std::string> lines = Lines(capture);
  for (size_t row = 0; row < lines.size(); ++row) {
    const std::string& line = lines[row];
    bool any = false;
    for (size_t at = 0; at < line.size();) {
      if (line[at] == '\x1b') {
        size_t end = line.find('m', at);
        if (end == std::string::npos) break;
        std::string codes = line.substr(at + 2, end - at - 2) + ";";
        for (size_t c = 0; c < codes.size();) {
          unsigned r, g, b;
          if (codes.compare(c, 5, "38;2;") == 0 || codes.compare(c, 5, "48;2;") == 0) {
            sscanf(codes.c_str() + c + 5, "%u;%u;%u", &r, &g, &b);
            (codes[c] == '3' ? foreground : background) = Which(r << 16 | g << 8 | b);
            for (int i = 0; i < 5; ++i) c = codes.find(';', c) + 1;
            continue;
          }
          std::string code = codes.substr(c, codes.find(';', c) - c);
          if (code == "0" || code.empty()) foreground = background = -1;
          if (code == "39") foreground = -1;
          if (code == "49") background = -1;
          c = codes.find(';', c) + 1;
        }
        at = end + 1;
        continue;
      }
      const int shown = background >= 0 ? background : line[at] != ' ' ? foreground : -1;
      if (shown >= 0) found.seen.insert(shown), any = true;
      // A UTF-8 character is one cell.
      do ++at;
      while (at < line.size() && (line[at] & 0xC0) == 0x80);
    }
    if (any) found.rows.push_back(int(row));
  }
  return found;
}

class AnimationInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
  // An interactive bash, where a stop is a real stop, running the
  // animation between two lines of text.
  // With a status line, the run is in a shell of its own that outlives a
  // Ctrl-C (bash leaves the rest of a line it ends).
  void Play(TmuxPane& pane, bool status) {
    ASSERT_TRUE(WaitUntil([&] { return pane.PlainCapture().find("$") != std::string::npos; }));
    const std::string run = "'" + kBinary + "' " + kAnimation + " --colors truecolor '\u2588\u2588'";
    pane.Key(status ? "sh -c 'trap true INT; printf \"above\\n\"; \"$@\"; echo \"status $?\"' sh " + run
                    : "printf 'above\\n'; " + run,
             true);
    pane.Key("Enter");
    program = pane.Program("textfx-render");
    ASSERT_NE(program, 0) << pane.PlainCapture();
  }
  // Several colours in turn while it plays, the cursor hidden.
  void ExpectPlaying(TmuxPane& pane) {
    std::set<int> seen;
    WaitUntil([&] {
      PaneColours now = ColoursOf(pane.Capture());
      seen.insert(now.seen.begin(), now.seen.end());
      return seen.size() >= 3;
    }, 10000);
    EXPECT_GE(seen.size(), 3u) << "the colours do not move: " << pane.Capture();
    EXPECT_EQ(pane.Display("#{cursor_flag}"), "0");
  }
  // Ended: the picture's eight rows of cells whole under "above" (or at
  // the top of a cleared screen), the line the shell writes next right
  // below them, the cursor shown.
  void ExpectEnded(TmuxPane& pane, const std::string& next) {
    ASSERT_TRUE(WaitUntil([&] { return pane.PlainCapture().find(next) != std::string::npos; }))
        << pane.PlainCapture();
    std::vector<std::string> lines = Lines(pane.PlainCapture());
    int above = -1, after = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
      if (lines[i].find("above") == 0 && above < 0) above = i;
      if (lines[i].find(next) != std::string::npos && above >= 0 && after < 0) after = i;
    }
    PaneColours colours = ColoursOf(pane.Capture());
    ASSERT_EQ(colours.rows.size(), 8u) << pane.Capture();
    EXPECT_EQ(colours.rows.front(), above + 1);
    EXPECT_EQ(colours.rows.back(), after - 1) << pane.PlainCapture();
    EXPECT_EQ(colours.seen.size(), 1u) << "a frame half drawn";
    EXPECT_EQ(pane.Display("#{cursor_flag}"), "1");
  }
  pid_t program = 0;
};

TEST_F(AnimationInTmux, CtrlCEndsIt) {
  TmuxPane pane("env PS1='$ ' bash --norc --noprofile -i", 60, 30);
  Play(pane, true);
  ExpectPlaying(pane);
  pane.Key("C-c");
  ExpectEnded(pane, "status 130");
}

TEST_F(AnimationInTmux, StopsAndGoesOnThenEndsOnTerm) {
  TmuxPane pane("env PS1='$ ' bash --norc --noprofile -i", 60, 40);
  Play(pane, false);
  ExpectPlaying(pane);
  // The terminal echoes ^Z where the cursor is, and bash writes that the
  // job stopped on the line after.
  pane.Key("C-z");
  ASSERT_TRUE(WaitUntil([&] { return pane.PlainCapture().find("Stopped") != std::string::npos; }));
  ExpectEnded(pane, "^Z");
  pane.Key("clear; fg", true);
  pane.Key("Enter");
  ExpectPlaying(pane);
  kill(program, SIGTERM);
  ASSERT_TRUE(WaitUntil([&] { return pane.PlainCapture().find("Terminated") != std::string::npos; }))
      << pane.PlainCapture();
  PaneColours colours = ColoursOf(pane.Capture());
  EXPECT_EQ(colours.rows.size(), 8u) << pane.Capture();
  EXPECT_EQ(pane.Display("#{cursor_flag}"), "1");
}

TEST_F(AnimationInTmux, ClosedTerminalEndsIt) {
  auto pane = std::make_unique<TmuxPane>("env PS1='$ ' bash --norc --noprofile -i", 60, 30);
  Play(*pane, false);
  ExpectPlaying(*pane);
  pane.reset();
  EXPECT_TRUE(WaitUntil([&] { return kill(program, 0) != 0; }, 10000)) << "still running with its terminal gone";
}

class AnimationInARealTerminal : public ::testing::TestWithParam<PictureTerminal> {};

// The pixels of the screen in each of the four colours, and their box.
struct Shown {
  int count[4] = {};
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int Colours() const { return (count[0] > 0) + (count[1] > 0) + (count[2] > 0) + (count[3] > 0); }
};

Shown ShownOn(const RgbImage& shot) {
  Shown s;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      int which = Which(shot.At(x, y));
      if (which < 0) continue;
      ++s.count[which];
      s.left = std::min(s.left, x);
      s.right = std::max(s.right, x);
      s.top = std::min(s.top, y);
      s.bottom = std::max(s.bottom, y);
    }
  }
  return s;
}

TEST_P(AnimationInARealTerminal, PlaysUntilCtrlC) {
  const PictureTerminal& t = GetParam();
  for (const char* tool : {"Xvfb", "xwd", t.command[0].c_str()}) {
    if (FindTool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
  XServer server;
  ASSERT_TRUE(server.Start("800x600x24")) << "Xvfb did not start";
  ScratchFolder folder;
  // The run in the foreground of the terminal's shell, its process id
  // kept (exec keeps it) to send the terminal's Ctrl-C to: SIGINT, as the
  // line discipline sends it.
  std::string script = "printf 'above\\n'; env -u TMUX -u STY sh -c 'echo $$ > \"$0\"; exec \"$@\"' '" +
                       folder.File("pid") + "' '" + kBinary + "' " + kAnimation + " --scale 4 '\u2588\u2588'; echo $? > '" +
                       folder.File("status") + "'; printf 'below\\n'; touch '" + folder.File("done") + "'; sleep 60";
  std::unique_ptr<Child> emulator = StartTerminal(server, t.command, t.environment, folder, {"/bin/sh", "-c", script});
  ASSERT_TRUE(WaitUntil([&] { return !ReadFileText(folder.File("pid")).empty(); }, 30000))
      << ReadFileText(folder.File("emulator.txt"));
  const pid_t program = atoi(ReadFileText(folder.File("pid")).c_str());
  // Each screenshot shows one frame's colour; in a few, several.
  std::set<int> seen;
  for (int64_t deadline = NowMilliseconds() + 20000; NowMilliseconds() < deadline && seen.size() < 3;) {
    Shown s = ShownOn(server.Shot("", folder.File("shot.xwd")));
    for (int i = 0; i < 4; ++i) {
      if (s.count[i] > 64 * 64 / 2) seen.insert(i);
    }
  }
  EXPECT_GE(seen.size(), 3u) << "the picture does not move";
  kill(program, SIGINT);
  ASSERT_TRUE(WaitUntil([&] { return access(folder.File("done").c_str(), F_OK) == 0; }, 15000));
  EXPECT_EQ(ReadFileText(folder.File("status")), "130\n");
  // The last frame whole, in one colour, and the next line below it (the
  // emulator may show it a moment later).
  Shown last;
  int textAbove = 0, textBelow = 0;
  for (int64_t deadline = NowMilliseconds() + 10000; NowMilliseconds() < deadline; SleepMilliseconds(200)) {
    RgbImage shot = server.Shot("", folder.File("shot.xwd"));
    last = ShownOn(shot);
    if (last.right < 0) continue;
    uint32_t background = shot.At(last.right + 8, last.top + 8);
    textAbove = textBelow = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < std::min(shot.width, last.right + 200); ++x) {
        uint32_t c = shot.At(x, y);
        if (c == background || Which(c) >= 0) continue;
        if (y < last.top) ++textAbove;
        if (y > last.bottom) ++textBelow;
      }
    }
    if (last.right - last.left + 1 == 64 && last.bottom - last.top + 1 == 64 && last.Colours() == 1 &&
        textBelow > 0) {
      break;
    }
  }
  EXPECT_EQ(last.right - last.left + 1, 64);
  EXPECT_EQ(last.bottom - last.top + 1, 64);
  EXPECT_EQ(last.Colours(), 1) << "a frame half drawn";
  EXPECT_GT(textAbove, 0) << "the line before the picture is gone";
  EXPECT_GT(textBelow, 0) << "the line after the picture is not below it";
  if (HasFailure()) ADD_FAILURE() << "the emulator said:\n" << ReadFileText(folder.File("emulator.txt"));
}

INSTANTIATE_TEST_SUITE_P(Emulators, AnimationInARealTerminal, ::testing::ValuesIn(PictureTerminals()),
                         [](const ::testing::TestParamInfo<PictureTerminal>& info) { return info.param.command[0]; });

}  // namespace
