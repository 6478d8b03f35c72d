// SPDX-License-Identifier: Zlib
#include "signals.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "machine/machine.h"
#include "tty_modes.h"

namespace {

// Signals that end the process: the terminal is restored, then the signal
// does what it would have done. (SIGXFSZ is ignored for the whole run, so
// that a capture past the file-size limit fails as on a full disk.)
const int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,
                              SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU, SIGALRM,   SIGUSR1, SIGUSR2,
                              SIGVTALRM, SIGPROF, SIGPIPE};

// The ending signals' handlers run here, so that a stack overflow (a fault
// with no stack left to run a handler on) still gives the terminal back.
const size_t kHandlerStackBytes = 64 * 1024;
alignas(16) uint8_t handlerStack[kHandlerStackBytes];

// All zero until InstallSignalHandlers.
struct SignalState {
  int wakeup[2];  // the handlers write a byte here to end a poll()
  volatile sig_atomic_t resized;
  volatile sig_atomic_t resumed;
  struct sigaction previous[NSIG];
};
SignalState signals;

// Async-signal-safe, and leaves errno as it was for the code interrupted.
void Wake() {
  int saved = errno;
  char byte = 0;
  ssize_t ignored = write(signals.wakeup[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

void OnBreak(int) {
  BreakRequested = 1;
  Wake();
}

void OnResize(int) {
  signals.resized = 1;
  Wake();
}

void OnStop(int);

void StopAction(struct sigaction* action) {
  memset(action, 0, sizeof *action);
  action->sa_handler = OnStop;
  sigemptyset(&action->sa_mask);
  action->sa_flags = SA_RESTART;
}

// Takes the terminal again after a stop, and has the main loop redraw. A
// run continued in the background leaves the terminal to the shell; its
// first read stops it again, until it is in front.
void Resume() {
  struct sigaction stop;
  StopAction(&stop);
  sigaction(SIGTSTP, &stop, nullptr);
  if (!RetakeTty(Machine().videoMode == kGraphicsMode)) return;
  signals.resumed = 1;
  Wake();
}

void OnStop(int) {
  int saved = errno;
  // Waits for the terminal to take the way out, so that the shell gets it
  // clean; a Ctrl-Break or an ending signal still cuts the wait short.
  GiveTtyBack(kWaitWhileTaken);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // The process stops here, once the signal is let through, until SIGCONT.
  // In an orphaned process group the system drops the stop instead, and
  // the run simply goes on.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  Resume();
  errno = saved;
}

// A continue without our own stop before it (SIGSTOP, or a shell that
// changed the settings meanwhile) also retakes the terminal.
void OnContinue(int) {
  int saved = errno;
  Resume();
  errno = saved;
}

// Never waits for the terminal: one that takes no output (Ctrl-S, Scroll
// Lock) must not hold the end back. What fits of the way out is written,
// the settings go back, and the process ends.
void OnEndingSignal(int number) {
  ReleaseTty(kNoWait);
  sigaction(number, &signals.previous[number], nullptr);
  // Pending until this handler returns; then the signal's own action runs
  // (for a fault, the faulting instruction runs again and faults again).
  raise(number);
}

void Install(int number, void (*handler)(int), int flags = SA_RESTART) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(number, &action, &signals.previous[number]);
}

}  // namespace

bool InstallSignalHandlers() {
  if (pipe(signals.wakeup) != 0) return false;
  for (int fd : signals.wakeup) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // Ctrl-Break is ours even where SIGINT came ignored (a shell's background
  // job), since that is the only way to send it. It does not restart the
  // call it cuts short, so that a load blocked in the system (a pipe with
  // no writer) ends there (host.h); every call of ours made again on EINTR.
  Install(SIGINT, OnBreak, 0);
  Install(SIGWINCH, OnResize);
  Install(SIGCONT, OnContinue);
  struct sigaction stop;
  StopAction(&stop);
  sigaction(SIGTSTP, &stop, &signals.previous[SIGTSTP]);
  stack_t handlerStackArea = {};
  handlerStackArea.ss_sp = handlerStack;
  handlerStackArea.ss_size = sizeof handlerStack;
  bool onOwnStack = sigaltstack(&handlerStackArea, nullptr) == 0;
  for (int number : kEndingSignals) {
    struct sigaction current;
    sigaction(number, nullptr, &current);
    // A signal ignored at the start (nohup) stays ignored and ends nothing.
    if (current.sa_handler == SIG_IGN) continue;
    Install(number, OnEndingSignal, SA_RESTART | (onOwnStack ? SA_ONSTACK : 0));
  }
  return true;
}

int WakeupFd() { return signals.wakeup[0]; }

void DrainWakeups() {
  char drain[64];
  while (read(signals.wakeup[0], drain, sizeof drain) > 0) {
  }
}

bool TakeResize() {
  if (!signals.resized) return false;
  signals.resized = 0;
  return true;
}

bool TakeResume() {
  if (!signals.resumed) return false;
  signals.resumed = 0;
  return true;
}

void EndAsHangUp() {
  ReleaseTty(kNoWait);
  signal(SIGHUP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}
