// SPDX-License-Identifier: Zlib
#include "settings.h"

#include <stdlib.h>

// Callers need only a null test to detect a missing setting.
const char* Setting(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : nullptr;
}
