// SPDX-License-Identifier: Zlib
#pragma once

// The signals while the terminal is the run's. SIGINT is Ctrl-Break (Ctrl-C
// is a key); SIGWINCH is a resize; SIGTSTP gives the terminal to the shell
// and stops, SIGCONT takes it back; the signals that end a process give the
// terminal back, then end it as they would have. The handlers only set
// flags and wake the main loop, which acts on them.

// The handlers and the pipe that wakes a poll() when one has run; false
// where no pipe can be made.
bool InstallSignalHandlers();

// Readable once a handler has run since the last DrainWakeups.
int WakeupFd();
void DrainWakeups();

// True once for each resize, and for each time the terminal was retaken
// after a stop (the screen wants redrawing).
bool TakeResize();
bool TakeResume();

// The terminal went away under us: ends the run as a hang-up would, even
// where SIGHUP is ignored, rather than wait on a terminal that will never
// answer.
[[noreturn]] void EndAsHangUp();
