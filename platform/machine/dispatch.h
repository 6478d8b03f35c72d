#pragma once

// Inside the platform layer: the table in force, the machine's writable
// state, and the backend entries the console calls.

#include "backend.h"

// The table in force. Aborts with a message when StartPlatform() (or a
// test's InstallPlatform) has not put one in force.
const PlatformTable& ActiveBackend();
// Puts table in force; returns the one that was.
const PlatformTable* SetActiveBackend(const PlatformTable* table);

// The machine, for the dispatch and the console, which change it.
MachineState& MutableMachine();
// Clears video memory and the text screen, loads the default colour table,
// homes the cursor and records mode, as a BIOS mode switch does.
void ResetMachine(uint8_t mode);

void TakeKey(KeyEntry* key);
bool PeekKey(KeyEntry* key);
void IdleBriefly();
uint8_t TextChanged(uint8_t firstRow, uint8_t lastRow);
void CursorMoved();
