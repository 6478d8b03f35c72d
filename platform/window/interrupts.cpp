// SPDX-License-Identifier: Zlib
#include "interrupts.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace {

// Zero before HoldInterrupts: nothing held, no thread.
struct InterruptState {
  bool held = false;  // SIGINT is held, previousMask and previousAction saved
  bool takerRuns = false;
  std::atomic<bool> closing = false;  // taker is to end
  pthread_t taker = {};
  void (*onInterrupt)() = nullptr;
  sigset_t previousMask = {};
  struct sigaction previousAction = {};
};
InterruptState state;

void* TakeInterrupts(void*) {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  for (;;) {
    int signal = 0;
    if (sigwait(&interrupt, &signal) != 0) continue;
    if (state.closing) return nullptr;
    state.onInterrupt();
  }
}

}  // namespace

void HoldInterrupts(void (*onInterrupt)()) {
  state.onInterrupt = onInterrupt;
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  state.held = pthread_sigmask(SIG_BLOCK, &interrupt, &state.previousMask) == 0;
  if (!state.held) return;
  // An ignored signal is dropped even while held; the default action never
  // runs while every thread holds it.
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGINT, &standard, &state.previousAction);
  state.takerRuns = pthread_create(&state.taker, nullptr, TakeInterrupts, nullptr) == 0;
  if (state.takerRuns) return;
  sigaction(SIGINT, &state.previousAction, nullptr);
  pthread_sigmask(SIG_SETMASK, &state.previousMask, nullptr);
  state.held = false;
}

void StopInterruptTaker() {
  if (!state.takerRuns) return;
  state.closing = true;
  pthread_kill(state.taker, SIGINT);
  pthread_join(state.taker, nullptr);
  state.closing = false;
  state.takerRuns = false;
}

void ReleaseInterrupts() {
  StopInterruptTaker();
  if (!state.held) return;
  sigaction(SIGINT, &state.previousAction, nullptr);
  pthread_sigmask(SIG_SETMASK, &state.previousMask, nullptr);
  state.held = false;
}
