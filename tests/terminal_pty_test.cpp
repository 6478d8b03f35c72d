// SPDX-License-Identifier: Zlib
// The terminal backend against a terminal played by the test: the program
// runs on a pseudo-terminal whose other end is ours, so every byte it sends
// is seen, and the answers to its questions are whatever a case needs.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"

namespace {

long NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void Pause(int ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

struct TerminalOptions {
  uint16_t columns = 80, rows = 24;
  uint16_t pixelWidth = 0, pixelHeight = 0;  // as TIOCGWINSZ says
  // Written as the program asks, one each time; none answers nothing at all.
  std::vector<std::string> answers;
  std::string graphics;  // TEXTFX_TERMINAL_GRAPHICS, unset when empty
  bool ignoreHangUp = false;  // as under nohup
  bool paletteFifo = false;   // tex.pal a FIFO that the test fills
  // A libz.so.1 that does not load first in the library path; no capture,
  // since libpng needs zlib too.
  bool unusableZlib = false;
  bool stderrClosed = false;  // descriptor 2 closed when the program starts
  // The terminal stops reading once it has given the last answer (at once
  // where there are none), until ResumeReading.
  bool stallAfterAnswers = false;
  int answerDelayMs = 0;  // each answer this long after its question
  // Set for the program, after TERM=xterm-256color and LC_ALL=C.UTF-8.
  Environment environment;
};

// The program on a pseudo-terminal; a thread keeps reading what it writes.
class FakeTerminal {
 public:
  explicit FakeTerminal(const TerminalOptions& options) : options_(options) {
    data_.WriteDemoFiles();
    if (options.paletteFifo) {
      palette_ = ReadFileBytes(data_.File("tex.pal"));
      unlink(data_.File("tex.pal").c_str());
      EXPECT_EQ(mkfifo(data_.File("tex.pal").c_str(), 0600), 0);
    }
    Shell("mkdir " + work_.File("capture"));
    if (options.unusableZlib) work_.Write("libz.so.1", Bytes{'n', 'o', 't', '\n'});
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    struct winsize size = {options.rows, options.columns, options.pixelWidth, options.pixelHeight};
    ioctl(master_, TIOCSWINSZ, &size);
    std::string slave = ptsname(master_);
    initialSettings_ = Settings();
    child_ = fork();
    if (child_ == 0) {
      setsid();
      int tty = open(slave.c_str(), O_RDWR);
      if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(120);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      int err = open(work_.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      close(err);
      if (options.stderrClosed) close(2);
      if (chdir(data_.path().c_str()) != 0) _exit(121);
      // As a shell starts a job in front: system() in this process sets
      // SIGINT and SIGQUIT aside while it waits, and a fork meanwhile would
      // inherit that.
      signal(SIGINT, SIG_DFL);
      signal(SIGQUIT, SIG_DFL);
      if (options.ignoreHangUp) signal(SIGHUP, SIG_IGN);
      unsetenv("TMUX");
      unsetenv("STY");
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");
      setenv("LC_ALL", "C.UTF-8", 1);
      for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
      setenv("TEXTFX_PLATFORM", "terminal", 1);
      if (options.unusableZlib) {
        setenv("LD_LIBRARY_PATH", work_.path().c_str(), 1);
      } else {
        setenv("TEXTFX_CAPTURE", work_.File("capture").c_str(), 1);
      }
      if (options.graphics.empty())
        unsetenv("TEXTFX_TERMINAL_GRAPHICS");
      else
        setenv("TEXTFX_TERMINAL_GRAPHICS", options.graphics.c_str(), 1);
      execl(TEXTFX_BINARY, "textfx", static_cast<char*>(nullptr));
      _exit(122);
    }
    paused_ = options.stallAfterAnswers && options.answers.empty();
    reader_ = std::thread([this] { Read(); });
  }

  ~FakeTerminal() {
    if (child_ > 0 && !exited_) {
      kill(child_, SIGKILL);
      Status(5000);
    }
    HangUp();
  }

  // Everything the program has written so far.
  std::string Output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }

  // Everything the program wrote, once this end has read it all (the
  // program has ended): what has come once nothing more has for 300 ms.
  std::string OutputWhenRead() {
    std::string output = Output();
    for (long end = NowMs() + 10000; NowMs() < end;) {
      Pause(300);
      std::string now = Output();
      if (now.size() == output.size()) break;
      output = now;
    }
    return output;
  }

  void Type(const std::string& keys) { EXPECT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

  // bytes typed over and over until *stop, as fast as the program reads.
  void TypeUntil(const std::string& bytes, const std::atomic<bool>* stop) {
    while (!*stop) {
      struct pollfd fd = {master_, POLLOUT, 0};
      if (poll(&fd, 1, 20) > 0 && write(master_, bytes.data(), bytes.size()) < 0 && errno != EINTR) return;
    }
  }

  // A terminal that takes output again after stallAfterAnswers.
  void ResumeReading() { paused_ = false; }

  // True once the program sleeps waiting for the terminal to take output:
  // in poll() on the one descriptor (a key wait polls two).
  bool WaitingToWrite() const {
    std::string call = ReadFileText("/proc/" + std::to_string(child_) + "/syscall");
    unsigned long number = 0, fds = 0, count = 0;
    if (sscanf(call.c_str(), "%lu 0x%lx 0x%lx", &number, &fds, &count) != 3) return false;
    // poll and ppoll, as x86-64 numbers them.
    return (number == 7 || number == 271) && count == 1;
  }

  // True once the program waits for a key: in poll() on the terminal and
  // its wakeup pipe.
  bool AtKeyWait() const {
    std::string call = ReadFileText("/proc/" + std::to_string(child_) + "/syscall");
    unsigned long number = 0, fds = 0, count = 0;
    if (sscanf(call.c_str(), "%lu 0x%lx 0x%lx", &number, &fds, &count) != 3) return false;
    return (number == 7 || number == 271) && count == 2;
  }

  // Suspends the program's output as Ctrl-S does (tcflow on its side of
  // the terminal), until the terminal is closed.
  void StopOutput() {
    stoppedSide_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(stoppedSide_, 0);
    ASSERT_EQ(tcflow(stoppedSide_, TCOOFF), 0);
  }

  std::string Descriptor(int fd) const {
    char target[4096];
    std::string link = "/proc/" + std::to_string(child_) + "/fd/" + std::to_string(fd);
    ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : "";
  }

  std::string CaptureFolder() const { return work_.File("capture"); }

  // The other end goes away, as a closed terminal window or a killed tmux
  // session leaves it.
  void HangUp() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (stoppedSide_ >= 0) {
      tcflow(stoppedSide_, TCOON);
      close(stoppedSide_);
    }
    stoppedSide_ = -1;
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  void FillPalette() {
    int fd = open(data_.File("tex.pal").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, palette_.data(), palette_.size()), ssize_t(palette_.size()));
    close(fd);
  }

  // screen-n.png is written before the picture goes out.
  bool WaitForScreen(int n, int ms = 15000) {
    std::string path = work_.File("capture/screen-" + std::to_string(n) + ".png");
    for (long end = NowMs() + ms; NowMs() < end; Pause(20)) {
      Bytes png = ReadFileBytes(path);
      if (png.size() > 12 && std::string(png.end() - 8, png.end() - 4) == "IEND") return true;
    }
    return false;
  }

  // The wait status, or -1 when the program did not end within ms.
  int Status(int ms = 15000) {
    for (long end = NowMs() + ms; NowMs() < end; Pause(10)) {
      int status;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        exited_ = true;
        status_ = status;
        return status;
      }
    }
    return -1;
  }

  // Processor time the program has used so far, in clock ticks.
  long CpuTicks() const {
    std::string stat = ReadFileText("/proc/" + std::to_string(child_) + "/stat");
    size_t at = stat.rfind(')');
    if (at == std::string::npos) return -1;
    long utime = 0, stime = 0;
    sscanf(stat.c_str() + at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime);
    return utime + stime;
  }

  std::string Stderr() const { return ReadFileText(work_.File("stderr")); }

  pid_t pid() const { return child_; }

  // The terminal's settings before the program started.
  const std::string& InitialSettings() const { return initialSettings_; }

  // The terminal's settings as they are now (the program's end of it).
  std::string Settings() const {
    // Zeroed: the struct's padding would compare as whatever the stack held.
    struct termios now;
    memset(&now, 0, sizeof now);
    if (tcgetattr(master_, &now) != 0) return "";
    return std::string(reinterpret_cast<const char*>(&now), sizeof now);
  }

 private:
  static void Shell(const std::string& command) {
    if (system(command.c_str()) != 0) ADD_FAILURE() << command;
  }

  void Read() {
    size_t answered = 0;
    while (!stop_) {
      if (paused_) {
        Pause(5);
        continue;
      }
      struct pollfd fd = {master_, POLLIN, 0};
      if (poll(&fd, 1, 20) <= 0) continue;
      char buffer[65536];
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        Pause(10);
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      output_.append(buffer, static_cast<size_t>(got));
      // The device attributes come last among the questions; a terminal
      // with sixel is asked again.
      size_t asked = Count(output_, "\x1b[c");
      for (; answered < asked && answered < options_.answers.size(); ++answered) {
        const std::string& answer = options_.answers[answered];
        if (options_.answerDelayMs) Pause(options_.answerDelayMs);
        EXPECT_EQ(write(master_, answer.data(), answer.size()), ssize_t(answer.size()));
        if (options_.stallAfterAnswers && answered + 1 == options_.answers.size()) paused_ = true;
      }
    }
  }

  TerminalOptions options_;
  ScratchFolder data_;
  ScratchFolder work_;
  Bytes palette_;
  int master_ = -1;
  int stoppedSide_ = -1;
  pid_t child_ = -1;
  bool exited_ = false;
  int status_ = 0;
  std::thread reader_;
  volatile bool stop_ = false;
  std::atomic<bool> paused_ = false;
  std::mutex mutex_;
  std::string output_;
  std::string initialSettings_;
};

typedef std::vector<std::string> Answers;
const Answers kKittyAnswer = {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c"};
const Answers kXtermAnswer = {"\x1b[6;13;6t\x1b[?63;1;2;4;6;9;15;22c", "\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;22c"};
const Answers kVt220Answer = {"\x1b[?62;1;6c"};

// Runs the three screens with a key after each; returns what was written.
std::string CompleteRun(FakeTerminal* terminal) {
  for (int screen = 1; screen <= 3; ++screen) {
    EXPECT_TRUE(terminal->WaitForScreen(screen)) << "screen " << screen << "\n" << terminal->Stderr();
    Pause(100);
    terminal->Type("k");
  }
  int status = terminal->Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << terminal->Stderr();
  Pause(100);
  return terminal->Output();
}

// The picture protocol in each frame the run sent, in order.
std::string Pictures(const std::string& output) {
  std::string kinds;
  for (size_t at = output.find("\x1b[?2026h"); at != std::string::npos; at = output.find("\x1b[?2026h", at + 1)) {
    std::string start = output.substr(at + 11, 4);
    kinds += start.substr(0, 3) == "\x1b_G" ? 'k' : start.substr(0, 2) == "\x1bP" ? 's' : 'b';
  }
  return kinds;
}

// Every string and every synchronised update that was opened was closed
// once, and nothing else was: no stray ST, no second end of an update.
void ExpectCleanOutput(const std::string& output) {
  EXPECT_EQ(Count(output, "\x1b[?2026h"), Count(output, "\x1b[?2026l"));
  EXPECT_EQ(Count(output, "\x1b\\"), Count(output, "\x1b_") + Count(output, "\x1bP"));
  EXPECT_EQ(output.find("\x1b\\\x1b[?2026l"), std::string::npos);
}

struct DetectionCase {
  const char* what;
  Answers answers;
  std::string graphics;
  uint16_t columns, rows;
  std::string pictures;  // one letter a frame: k kitty, s sixel, b half blocks
  std::string mark;      // in the first picture
};

void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.what; }

class DrawsWhatTheTerminalCan : public ::testing::TestWithParam<DetectionCase> {};

// A frame for each screen, none for the black screen before the first
// picture is drawn, in the best the terminal offers.
TEST_P(DrawsWhatTheTerminalCan, OneFramePerScreen) {
  const DetectionCase& c = GetParam();
  TerminalOptions options;
  options.answers = c.answers;
  options.graphics = c.graphics;
  options.columns = c.columns;
  options.rows = c.rows;
  FakeTerminal terminal(options);
  std::string output = CompleteRun(&terminal);
  EXPECT_EQ(Pictures(output), c.pictures);
  EXPECT_NE(output.find(c.mark), std::string::npos) << c.mark;
  ExpectCleanOutput(output);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, DrawsWhatTheTerminalCan,
    ::testing::Values(
        DetectionCase{"kitty", kKittyAnswer, "", 80, 24, "kkk",
                      "\x1b_Ga=T,f=100,i=1,p=1,q=2,C=1,c=64,r=24"},
        DetectionCase{"xterm with sixel at 80x24", kXtermAnswer, "", 80, 24, "sss", "\"1;1;320;240#"},
        DetectionCase{"xterm with sixel at 200x60", kXtermAnswer, "", 200, 60, "sss", "\"1;1;960;720#"},
        DetectionCase{"sixel without its limit or cell size", {"\x1b[?63;4c", "\x1b[?63;4c"}, "", 200, 60, "sss",
                      "\"1;1;320;240#"},
        DetectionCase{"neither", kVt220Answer, "", 80, 24, "bbb", "\xe2\x96"},
        DetectionCase{"a terminal that answers nothing", {}, "", 80, 24, "bbb", "\xe2\x96"},
        DetectionCase{"blocks asked for", kKittyAnswer, "blocks", 80, 24, "bbb", "\xe2\x96"},
        DetectionCase{"sixel asked for where the terminal says nothing", {}, "sixel", 80, 24, "sss", "\"1;1;320;240#"},
        DetectionCase{"auto", kXtermAnswer, "auto", 80, 24, "sss", "\"1;1;320;240#"}));

// A terminal slow to answer (a loaded machine, a remote login) is drawn in
// cells until its answers come, and then in what they offer.
TEST(FakeTerminalRun, LateAnswersStillChooseTheDrawing) {
  TerminalOptions options;
  options.answers = kKittyAnswer;
  options.answerDelayMs = 400;
  FakeTerminal terminal(options);
  ASSERT_TRUE(WaitUntil([&] { return Pictures(terminal.Output()) == "bk"; }))
      << Pictures(terminal.Output()) << "\n" << terminal.Stderr();
  terminal.Type("k");
  ASSERT_TRUE(terminal.WaitForScreen(2));
  Pause(100);
  terminal.Type("k");
  ASSERT_TRUE(terminal.WaitForScreen(3));
  Pause(100);
  terminal.Type("k");
  int status = terminal.Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string output = terminal.OutputWhenRead();
  EXPECT_EQ(Pictures(output), "bkkk");
  ExpectCleanOutput(output);
}

struct CellsCase {
  const char* what;
  Environment environment;
  bool utf8;       // any byte of 80h or more in the whole run
  bool glyphs;     // block glyphs, not spaces alone
  bool trueColour; // 24-bit codes, not 256-colour ones
};

void PrintTo(const CellsCase& c, std::ostream* os) { *os << c.what; }

class CellsAsTheTerminalShowsThem : public ::testing::TestWithParam<CellsCase> {};

// Outside UTF-8 (LANG=C), where UTF-8's bytes are C1 controls, nothing of
// 80h or more is sent: the cells are spaces in background colours and the
// text screen is ASCII. The Linux console's fonts lack the half blocks.
// Inside GNU screen, and where nothing says the terminal takes 24-bit
// colour, the colours are 256-colour codes.
TEST_P(CellsAsTheTerminalShowsThem, DrawsWithWhatItHas) {
  const CellsCase& c = GetParam();
  TerminalOptions options;
  options.answers = kVt220Answer;
  options.environment = c.environment;
  FakeTerminal terminal(options);
  std::string output = CompleteRun(&terminal);
  EXPECT_EQ(Pictures(output), "bbb");
  ExpectCleanOutput(output);
  bool high = std::any_of(output.begin(), output.end(), [](char b) { return static_cast<uint8_t>(b) >= 0x80; });
  EXPECT_EQ(high, c.utf8);
  EXPECT_EQ(output.find("\xe2\x96") != std::string::npos, c.glyphs);
  EXPECT_EQ(output.find("48;2;") != std::string::npos, c.trueColour);
  EXPECT_EQ(output.find("48;5;") != std::string::npos, !c.trueColour);
  EXPECT_NE(output.find(":)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CellsAsTheTerminalShowsThem,
    ::testing::Values(CellsCase{"xterm", {}, true, true, true},
                      CellsCase{"LANG=C", {{"LC_ALL", "C"}}, false, false, true},
                      CellsCase{"the Linux console", {{"TERM", "linux"}}, false, false, false},
                      CellsCase{"GNU screen", {{"TERM", "screen.xterm-256color"}, {"STY", "1.pts-0.host"}}, true,
                                true, false},
                      CellsCase{"GNU screen started from a truecolour terminal",
                                {{"STY", "1.pts-0.host"}, {"COLORTERM", "truecolor"}}, true, true, false},
                      CellsCase{"an unknown terminal", {{"TERM", "vt220"}}, true, true, false},
                      CellsCase{"an unknown terminal saying truecolor", {{"TERM", "vt220"}, {"COLORTERM", "truecolor"}},
                                true, true, true}),
    [](const ::testing::TestParamInfo<CellsCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// kitty's pictures are deflated: where zlib cannot be loaded, a kitty
// terminal gets the next best it has, here the cells.
TEST(FakeTerminalRun, KittyWithoutAUsableZlibGetsTheNextBest) {
  TerminalOptions options;
  options.answers = kKittyAnswer;
  options.unusableZlib = true;
  FakeTerminal terminal(options);
  std::string output;
  for (long end = NowMs() + 15000; Count(output, "\x1b[?2026l") == 0 && NowMs() < end; Pause(20))
    output = terminal.Output();
  EXPECT_EQ(Pictures(output), "b") << terminal.Stderr();
  EXPECT_NE(output.find("\xe2\x96"), std::string::npos);
}

// Keys typed while the terminal is being asked count as keys.
TEST(FakeTerminalRun, KeysTypedBeforeTheAnswersCount) {
  TerminalOptions options;
  options.answers = {"x" + kKittyAnswer[0]};
  FakeTerminal terminal(options);
  ASSERT_TRUE(terminal.WaitForScreen(2)) << "the key typed among the answers was lost";
  terminal.Type("yz");
  int status = terminal.Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Input that never stops coming while the terminal is asked (here control
// strings, which are no keys) does not hold the start: the asking ends in
// its time while the flood goes on.
TEST(FakeTerminalRun, AskingEndsInAFloodOfInput) {
  TerminalOptions options;
  FakeTerminal terminal(options);
  std::atomic<bool> stop = false;
  std::thread flood([&] { terminal.TypeUntil("\x1b]0;" + std::string(16000, 'x') + "\x07", &stop); });
  bool drawn = WaitUntil([&] { return terminal.Output().find("\x1b[?2026h") != std::string::npos; }, 20000);
  stop = true;
  flood.join();
  EXPECT_TRUE(drawn) << "nothing drawn while the input kept coming";
  terminal.Type("kkk");
  int status = terminal.Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Answers that come after the device attributes, in the same read, are no
// keys: a cursor position report (F3's final) and attributes without '?'
// (rxvt's shifted Right's).
TEST(FakeTerminalRun, LateAnswersAreNoKeys) {
  TerminalOptions options;
  options.answers = {"\x1b[?62;c\x1b[1;1R\x1b[62;c\x1b[?62;c"};
  FakeTerminal terminal(options);
  ASSERT_TRUE(terminal.WaitForScreen(1));
  Pause(500);
  terminal.Type("k");
  ASSERT_TRUE(terminal.WaitForScreen(2));
  Pause(500);
  EXPECT_NE(access((terminal.CaptureFolder() + "/screen-3.png").c_str(), F_OK), 0)
      << "a late answer was taken as a key";
  terminal.Type("kk");
  int status = terminal.Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// kitty is not asked the sixel question, which it logs as a parse error.
TEST(FakeTerminalRun, AsksKittyNothingItWouldComplainOf) {
  TerminalOptions options;
  options.answers = kKittyAnswer;
  FakeTerminal terminal(options);
  std::string output = CompleteRun(&terminal);
  EXPECT_EQ(Count(output, "\x1b[c"), 1u);
  EXPECT_EQ(output.find("\x1b[?2;4;0S"), std::string::npos);
}

// The questions go out at the start, before the first picture: once, and
// once more for a terminal with sixel.
TEST(FakeTerminalRun, AsksBeforeDrawing) {
  TerminalOptions options;
  options.answers = kXtermAnswer;
  FakeTerminal terminal(options);
  std::string output = CompleteRun(&terminal);
  EXPECT_EQ(Count(output, "\x1b[c"), 2u) << "the questions, then the sixel question";
  EXPECT_EQ(Count(output, "\x1b[?2;4;0S"), 1u);
  EXPECT_LT(output.rfind("\x1b[c"), output.find("\x1b[?1049h"));
}

struct GoneCase {
  const char* what;
  int keysFirst;      // keys before the terminal goes: 0 first wait, 2 last
  bool duringLoad;    // gone while the palette is being read
  bool ignoreHangUp;  // SIGHUP ignored, as under nohup
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.what; }

class TerminalGone : public ::testing::TestWithParam<GoneCase> {};

// A terminal that has gone away ends the run as a hang-up does, even with
// SIGHUP ignored, instead of spinning on a terminal that reads as ready.
TEST_P(TerminalGone, EndsTheRunAsAHangUp) {
  const GoneCase& c = GetParam();
  TerminalOptions options;
  options.answers = kVt220Answer;
  options.ignoreHangUp = c.ignoreHangUp;
  options.paletteFifo = c.duringLoad;
  FakeTerminal terminal(options);
  if (c.duringLoad) {
    Pause(300);  // blocked opening the palette
  } else {
    ASSERT_TRUE(terminal.WaitForScreen(1));
    for (int k = 0; k < c.keysFirst; ++k) {
      terminal.Type("k");
      ASSERT_TRUE(terminal.WaitForScreen(k + 2));
    }
    Pause(100);
  }
  terminal.HangUp();
  if (c.duringLoad) terminal.FillPalette();
  long ticks = terminal.CpuTicks();
  int status = terminal.Status(5000);
  ASSERT_NE(status, -1) << "still running 5 s after the terminal went; processor ticks meanwhile: "
                        << terminal.CpuTicks() - ticks;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status << "\n" << terminal.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Waits, TerminalGone,
                         ::testing::Values(GoneCase{"first wait", 0, false, false},
                                           GoneCase{"first wait, SIGHUP ignored", 0, false, true},
                                           GoneCase{"last wait, SIGHUP ignored", 2, false, true},
                                           GoneCase{"during the load, SIGHUP ignored", 0, true, true}));

// Ctrl-Break ends a load blocked in the system (a palette that is a pipe
// no one writes to) at once, with the terminal given back.
TEST(FakeTerminalRun, CtrlBreakEndsABlockedLoad) {
  TerminalOptions options;
  options.answers = kVt220Answer;
  options.paletteFifo = true;
  FakeTerminal terminal(options);
  const std::string& before = terminal.InitialSettings();
  for (long end = NowMs() + 10000; terminal.Settings() == before && NowMs() < end;) Pause(10);
  ASSERT_NE(terminal.Settings(), before) << "raw mode while loading";
  // Again until the run ends: one that comes before the load blocks is taken
  // as pending, and only the next finds the load waiting.
  int status = -1;
  for (int k = 0; k < 50 && status == -1; ++k) {
    ASSERT_EQ(kill(terminal.pid(), SIGINT), 0);
    status = terminal.Status(100);
  }
  ASSERT_NE(status, -1) << "the load was not broken off";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
  EXPECT_EQ(terminal.Settings(), before);
}

struct StalledCase {
  const char* what;
  int signal;
  bool bySignal;  // the run ends by the signal itself, else with status 255
};

void PrintTo(const StalledCase& c, std::ostream* os) { *os << c.what; }

class StalledTerminal : public ::testing::TestWithParam<StalledCase> {};

// A terminal stops taking output in the middle of a frame: Ctrl-Break and
// the signals that end a run still end it at once, with the terminal's
// settings given back, while the terminal goes on taking nothing.
TEST_P(StalledTerminal, SignalsStillEndTheRun) {
  const StalledCase& c = GetParam();
  TerminalOptions options;
  options.answers = kXtermAnswer;
  options.columns = 200;
  options.rows = 60;
  options.stallAfterAnswers = true;
  FakeTerminal terminal(options);
  ASSERT_TRUE(terminal.WaitForScreen(1));
  ASSERT_TRUE(WaitUntil([&] { return terminal.WaitingToWrite(); })) << "the frame never filled the terminal";
  ASSERT_EQ(kill(terminal.pid(), c.signal), 0);
  int status = terminal.Status(5000);
  ASSERT_NE(status, -1) << "still running 5 s after the signal, on a terminal that takes nothing";
  if (c.bySignal) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
  }
  EXPECT_EQ(terminal.Settings(), terminal.InitialSettings());
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminal,
                         ::testing::Values(StalledCase{"CtrlBreak", SIGINT, false},
                                           StalledCase{"SIGTERM", SIGTERM, true},
                                           StalledCase{"SIGHUP", SIGHUP, true},
                                           StalledCase{"SIGQUIT", SIGQUIT, true}),
                         [](const ::testing::TestParamInfo<StalledCase>& info) {
                           return std::string(info.param.what);
                         });

// The terminal's output stopped (Ctrl-S) while the demo waits for a key,
// then Ctrl-Break: the run ends with 255 and the settings given back, with
// output still stopped, rather than wait for the terminal to take its way
// out.
TEST(FakeTerminalRun, CtrlBreakEndsAKeyWaitWhileOutputIsStopped) {
  TerminalOptions options;
  options.answers = kXtermAnswer;
  FakeTerminal terminal(options);
  ASSERT_TRUE(terminal.WaitForScreen(1));
  ASSERT_TRUE(WaitUntil([&] { return terminal.AtKeyWait(); })) << "never waited for a key";
  terminal.StopOutput();
  ASSERT_EQ(kill(terminal.pid(), SIGINT), 0);
  int status = terminal.Status(5000);
  ASSERT_NE(status, -1) << "still running 5 s after Ctrl-Break, with the terminal's output stopped";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
  EXPECT_EQ(terminal.Settings(), terminal.InitialSettings());
}

// A stop in the middle of a frame closes it (the shell gets a clean
// terminal), and the rest of that frame is never sent: after the terminal
// is taken back comes a whole new frame, not the remains of the old one
// outside its control string.
TEST(FakeTerminalRun, StopInTheMiddleOfAFrameDropsItsRest) {
  // Each frame larger than what the terminal holds unread.
  const struct {
    const char* graphics;
    uint16_t columns, rows;
    Answers answers;  // blocks asked for: no questions
  } kFrames[] = {{"sixel", 200, 60, kXtermAnswer}, {"blocks", 320, 100, {}}};
  for (const auto& frame : kFrames) {
    SCOPED_TRACE(frame.graphics);
    TerminalOptions options;
    options.answers = frame.answers;
    options.graphics = frame.graphics;
    options.columns = frame.columns;
    options.rows = frame.rows;
    options.stallAfterAnswers = true;
    FakeTerminal terminal(options);
    ASSERT_TRUE(terminal.WaitForScreen(1));
    ASSERT_TRUE(WaitUntil([&] { return terminal.WaitingToWrite(); })) << "the frame never filled the terminal";
    // The run is a session of its own, an orphaned group, where the system
    // drops the stop itself: the way out and the retaking both happen.
    ASSERT_EQ(kill(terminal.pid(), SIGTSTP), 0);
    Pause(100);
    terminal.ResumeReading();
    std::string output;
    ASSERT_TRUE(WaitUntil([&] {
      output = terminal.Output();
      return Count(output, "\x1b[?2026l") >= 2;
    })) << "no whole frame after the stop";
    Pause(300);
    terminal.Type("k");
    ASSERT_TRUE(terminal.WaitForScreen(2));
    terminal.Type("kk");
    int status = terminal.Status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    output = terminal.OutputWhenRead();
    ExpectCleanOutput(output);

    const std::string retaken = "\x1b[?1049h\x1b[?25l\x1b[?7l";
    size_t back = output.find(retaken, output.find("\x1b[?1049l"));
    ASSERT_NE(back, std::string::npos) << "the graphics screen was not taken back";
    back += retaken.size();
    EXPECT_EQ(output.compare(back, 9, "\x1b[0;48;2;"), 0)
        << "after the terminal was retaken: " << ::testing::PrintToString(output.substr(back, 40));
  }
}

// A closed stderr is not left for the terminal to take: a failed capture's
// message never lands on the graphics screen.
TEST(FakeTerminalRun, ClosedStderrKeepsItsNumber) {
  TerminalOptions options;
  options.answers = kVt220Answer;
  options.stderrClosed = true;
  FakeTerminal terminal(options);
  ASSERT_EQ(mkdir((terminal.CaptureFolder() + "/console.txt").c_str(), 0700), 0);
  std::string output = CompleteRun(&terminal);
  EXPECT_EQ(output.find("could not write"), std::string::npos);
}

}  // namespace
