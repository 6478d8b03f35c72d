// SPDX-License-Identifier: Zlib
#pragma once

// SIGINT for the window, where it is Ctrl-Break. SDL's threads and its GL
// driver's would take a handler's turn at random, so SIGINT is held in every
// thread (they inherit the mask of the thread that starts SDL, which holds
// it first) and taken by a thread of its own.

// Holds SIGINT in the calling thread and those it starts from now on, with
// its default action (an ignored signal is dropped even while held, and the
// default never runs while every thread holds it), and starts the thread
// that takes it: onInterrupt runs there for each SIGINT, so it must be safe
// in another thread (SDL_PushEvent is). Where the thread can't start,
// SIGINT keeps its action and mask.
void HoldInterrupts(void (*onInterrupt)());

// Ends the taking thread. SIGINT stays held, and so pending and doing
// nothing, until the process ends: a second Ctrl-C just after the first
// must not end the run with 130 while it is ending with 255.
void StopInterruptTaker();

// StopInterruptTaker, then SIGINT's action and mask as they were before
// HoldInterrupts: for the next backend, when the window did not open.
void ReleaseInterrupts();
