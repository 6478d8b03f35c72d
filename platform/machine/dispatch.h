// SPDX-License-Identifier: Zlib
#pragma once

// Inside the platform layer: the table in force, and the backend entries
// the console calls.

#include "backend.h"
#include "writable_machine.h"

// The table in force. Aborts with a message when StartPlatform() (or a
// test's InstallPlatform) has not put one in force.
const PlatformTable& ActiveBackend();
// Puts table in force; returns the one that was.
const PlatformTable* SetActiveBackend(const PlatformTable* table);

void TakeKey(KeyEntry* key);
bool PeekKey(KeyEntry* key);
void IdleBriefly();
uint8_t TextChanged(uint8_t firstRow, uint8_t lastRow);
void CursorMoved();
