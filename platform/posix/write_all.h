// SPDX-License-Identifier: Zlib
#pragma once

// The one write loop of the POSIX builds, the host's (machine/host.h) and
// textfx-render's alike.

#include <signal.h>
#include <stddef.h>

// Writes count bytes to fd, again where a signal cut a write short (EINTR).
// False when fd took no more: an error, or a write of nothing (EIO), whose
// errno is then in gLastSystemError too. Async-signal-safe.
bool WriteAll(int fd, const void* bytes, size_t count);

// The errno of the last failed WriteAll, or of a failed call that a host
// records here itself; set from signal handlers too.
extern volatile sig_atomic_t gLastSystemError;
