// SPDX-License-Identifier: Zlib
#include "text_lines.h"

#include <string.h>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool TextLines::Next(TextSpan* line) {
  if (at_ >= size_) return false;
  const char* start = reinterpret_cast<const char*>(bytes_ + at_);
  const void* newline = memchr(start, '\n', size_ - at_);
  size_t length = newline ? static_cast<size_t>(static_cast<const char*>(newline) - start) : size_ - at_;
  // Steps over the newline as well, so a file ending in one yields no extra empty line.
  at_ += newline ? length + 1 : length;
  if (length > 0 && start[length - 1] == '\r') --length;
  *line = TextSpan{start, length};
  return true;
}

TextSpan WordOf(TextSpan line, size_t index) {
  size_t at = 0;
  for (;;) {
    while (at < line.length && IsSpace(line.text[at])) ++at;
    size_t end = at;
    while (end < line.length && !IsSpace(line.text[end])) ++end;
    // No word starts here: the line is used up, and the empty span points at its end.
    if (end == at) return TextSpan{line.text + line.length, 0};
    if (index-- == 0) return TextSpan{line.text + at, end - at};
    at = end;
  }
}

bool SpanIs(TextSpan span, const char* text) {
  // Lengths are compared first because a span has no terminator, so memcmp stays inside it.
  return span.length == strlen(text) && memcmp(span.text, text, span.length) == 0;
}

bool ParseInteger(TextSpan span, long limit, long* value) {
  size_t at = 0;
  bool negative = false;
  if (at < span.length && (span.text[at] == '-' || span.text[at] == '+')) {
    negative = span.text[at] == '-';
    ++at;
  }
  // An empty span or a lone sign is no number; value stays unwritten on failure.
  if (at == span.length) return false;
  long result = 0;
  for (; at < span.length; ++at) {
    const char c = span.text[at];
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
    // Checking after each digit keeps result within limit, so only limit * 10 + 9 has to fit in a
    // long.
    if (result > limit) return false;
  }
  *value = negative ? -result : result;
  return true;
}

void XlfdCharset(TextSpan name, TextSpan* registry, TextSpan* encoding) {
  size_t dashes[2] = {name.length, name.length};
  size_t found = 0;
  // Runs backwards, so dashes[0] is the last dash: "-a-iso10646-1" gives 11 and 2, hence encoding
  // "1" and registry "iso10646" of 11 - 2 - 1 = 8 characters.
  for (size_t i = name.length; i-- > 0 && found < 2;) {
    if (name.text[i] == '-') dashes[found++] = i;
  }
  if (found < 2) return;
  *encoding = TextSpan{name.text + dashes[0] + 1, name.length - dashes[0] - 1};
  *registry = TextSpan{name.text + dashes[1] + 1, dashes[0] - dashes[1] - 1};
}
