// SPDX-License-Identifier: Zlib
#include "detection.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "posix/write_all.h"

namespace {

void DropKeys(const uint8_t*, size_t, void*) {}

// /dev/tty, read and written directly.
bool SendToTty(const char* text, void* tty) { return WriteAll(*static_cast<int*>(tty), text, strlen(text)); }

bool TakeFromTty(ReplyScanner* scanner, int ms, void* context) {
  const int tty = *static_cast<int*>(context);
  pollfd fd = {tty, POLLIN, 0};
  // A timeout, or a signal cutting poll short, is no end of input: the caller works out the time
  // left and decides whether to ask again.
  if (poll(&fd, 1, ms) <= 0) return true;
  uint8_t bytes[256];
  ssize_t n = read(tty, bytes, sizeof bytes);
  if (n <= 0) return false;
  ScanReplies(scanner, bytes, static_cast<size_t>(n), DropKeys, nullptr);
  return true;
}

// The terminal's settings while it is asked, for a signal that ends the
// run meanwhile (Ctrl-C) to put back: else the shell is left without echo
// or line editing.
struct Asking {
  int tty;
  termios saved;
  struct sigaction previous[NSIG];
};
// Global because a signal handler is given only the signal's number.
Asking asking;

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The settings back, then the signal does what it would have done, once
// this handler returns.
void PutSettingsBack(int number) {
  tcsetattr(asking.tty, TCSANOW, &asking.saved);
  // The old action must be in place before raise. The full sa_mask holds the raised signal back
  // until this handler returns, and it then meets that action.
  sigaction(number, &asking.previous[number], nullptr);
  raise(number);
}

void GuardSettings(int tty, const termios& saved) {
  // Stored before the first sigaction, since the handler may run as soon as it is installed.
  asking.tty = tty;
  asking.saved = saved;
  for (int number : kEndingSignals) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = PutSettingsBack;
    sigfillset(&action.sa_mask);
    sigaction(number, &action, &asking.previous[number]);
    // A signal ignored from the start (nohup) stays so.
    if (asking.previous[number].sa_handler == SIG_IGN) sigaction(number, &asking.previous[number], nullptr);
  }
}

void UnguardSettings() {
  for (int number : kEndingSignals) sigaction(number, &asking.previous[number], nullptr);
}

}  // namespace

long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

bool AskQuestions(const TerminalLine& line, ReplyScanner* scanner, long deadline) {
  auto await = [&] {
    // The time left is worked out anew on each pass, so replies in pieces cannot stretch the wait:
    // with 100 ms to go, a piece after 30 leaves 70.
    for (long left = deadline - NowMs(); !scanner->found.answered && left > 0; left = deadline - NowMs()) {
      if (!line.take(scanner, static_cast<int>(left), line.context)) return;
    }
  };
  if (line.send(kCapabilityQuestions, line.context)) await();
  if (!scanner->found.answered) return false;
  if (scanner->found.sixel && !scanner->found.kitty && line.send(kSixelQuestions, line.context)) {
    // Cleared so that await waits again, within the same deadline. The result stays true even if
    // this second answer never comes.
    scanner->found.answered = false;
    await();
  }
  return true;
}

TerminalCapabilities AskTerminal() {
  ReplyScanner scanner;
  memset(&scanner, 0, sizeof scanner);
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) return scanner.found;
  termios saved;
  if (tcgetattr(tty, &saved) != 0) {
    close(tty);
    return scanner.found;
  }
  // Guarded before the settings change and unguarded only once they are back, so no ending signal
  // finds them changed without the handler.
  GuardSettings(tty, saved);
  termios raw = saved;
  // Without ICANON, replies arrive though no newline ends them. ISIG stays as it was, so Ctrl-C
  // can still raise SIGINT.
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &raw);
  AskQuestions(TerminalLine{SendToTty, TakeFromTty, &tty}, &scanner, NowMs() + kDetectionMs);
  FinishScanning(&scanner, DropKeys, nullptr);
  tcsetattr(tty, TCSANOW, &saved);
  UnguardSettings();
  close(tty);
  return scanner.found;
}

bool LocaleIsUtf8() {
  if (!setlocale(LC_CTYPE, "")) return false;
  // Compared before the next setlocale, which may overwrite the string nl_langinfo returns.
  bool utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  setlocale(LC_CTYPE, "C");
  return utf8;
}
