// SPDX-License-Identifier: Zlib
#pragma once

// Lines and space-separated words of a text file held in memory, for the
// BDF reader: every view stays inside the bytes it was made from.

#include <stddef.h>
#include <stdint.h>

struct TextSpan {
  const char* text;
  size_t length;
};

class TextLines {
 public:
  TextLines(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  // The next line without its "\n" (and a "\r" before it); false at the end.
  bool Next(TextSpan* line);

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
};

// Word `index` (from 0) of line, split at spaces and tabs; length 0 past the
// last word.
TextSpan WordOf(TextSpan line, size_t index);

// Whether span is exactly text.
bool SpanIs(TextSpan span, const char* text);

// A decimal integer, optionally signed, within +-limit; false otherwise.
bool ParseInteger(TextSpan span, long limit, long* value);

// The registry and encoding of an XLFD font name, its last two fields
// ("-misc-fixed-...-iso10646-1"); left as they are when name has no two
// dashes.
void XlfdCharset(TextSpan name, TextSpan* registry, TextSpan* encoding);
