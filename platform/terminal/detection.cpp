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

namespace {

// As long as the demo waits for a terminal that answers nothing.
const int kDetectionMs = 100;

bool WriteAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void DropKeys(const uint8_t*, size_t, void*) {}

void AwaitAnswers(int tty, ReplyScanner* scanner, long deadline) {
  for (long left = deadline - NowMs(); !scanner->found.answered && left > 0; left = deadline - NowMs()) {
    pollfd fd = {tty, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    uint8_t bytes[256];
    ssize_t n = read(tty, bytes, sizeof bytes);
    if (n <= 0) return;
    ScanReplies(scanner, bytes, static_cast<size_t>(n), DropKeys, nullptr);
  }
}

// The terminal's settings while it is asked, for a signal that ends the
// run meanwhile (Ctrl-C) to put back: else the shell is left without echo
// or line editing.
struct Asking {
  int tty;
  termios saved;
  struct sigaction previous[NSIG];
};
Asking asking;

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The settings back, then the signal does what it would have done, once
// this handler returns.
void PutSettingsBack(int number) {
  tcsetattr(asking.tty, TCSANOW, &asking.saved);
  sigaction(number, &asking.previous[number], nullptr);
  raise(number);
}

void GuardSettings(int tty, const termios& saved) {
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
  GuardSettings(tty, saved);
  termios raw = saved;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &raw);
  long deadline = NowMs() + kDetectionMs;
  if (WriteAll(tty, kCapabilityQuestions, strlen(kCapabilityQuestions))) AwaitAnswers(tty, &scanner, deadline);
  if (scanner.found.answered && scanner.found.sixel && !scanner.found.kitty &&
      WriteAll(tty, kSixelQuestions, strlen(kSixelQuestions))) {
    scanner.found.answered = false;
    AwaitAnswers(tty, &scanner, deadline);
  }
  FinishScanning(&scanner, DropKeys, nullptr);
  tcsetattr(tty, TCSANOW, &saved);
  UnguardSettings();
  close(tty);
  return scanner.found;
}

bool LocaleIsUtf8() {
  if (!setlocale(LC_CTYPE, "")) return false;
  bool utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  setlocale(LC_CTYPE, "C");
  return utf8;
}
