#pragma once

// The entries of the backend in force that the console layer calls.

#include "backend.h"

void TakeKey(KeyEntry* key);
bool PeekKey(KeyEntry* key);
void IdleBriefly();
uint8_t TextChanged(uint8_t firstRow, uint8_t lastRow);
void CursorMoved();

// strerror() of the last failed file call.
const char* LastSystemError();
