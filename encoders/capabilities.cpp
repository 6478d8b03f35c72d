// SPDX-License-Identifier: Zlib
#include "capabilities.h"

#include <string.h>

namespace {

enum State : uint8_t {
  kGround,
  kEscape,       // after ESC
  kCsi,          // after ESC [
  kApc,          // after ESC _
  kKittyReply,   // inside ESC _ G ..., a graphics reply
  kKittyReplyEscape,  // ESC inside it: ST if '\' follows
};

const uint8_t kEsc = 0x1B;

struct Scan {
  ReplyScanner* scanner;
  ByteSink pass;
  void* context;
};

void Hold(ReplyScanner* s, uint8_t b) { s->held[s->heldCount++] = b; }

// The held bytes were no reply after all.
void PassHeld(const Scan& scan) {
  ReplyScanner* s = scan.scanner;
  if (s->heldCount) scan.pass(s->held, s->heldCount, scan.context);
  s->heldCount = 0;
  s->state = kGround;
}

void StartCsi(ReplyScanner* s) {
  s->state = kCsi;
  s->privateMarker = false;
  s->parameterCount = 0;
  s->listsFour = false;
  for (uint16_t& p : s->parameters) p = 0;
}

// The parameter being read: the last of the 8 kept, or past them.
uint16_t& Current(ReplyScanner* s) { return s->parameters[s->parameterCount - 1]; }

// A parameter has ended (at ';' or the final byte).
void EndParameter(ReplyScanner* s) {
  if (s->parameterCount > 1 && Current(s) == 4) s->listsFour = true;
}

// Takes a complete CSI sequence as a reply when it is one of the three
// asked for; anything else (a key) is passed on.
void FinishCsi(const Scan& scan, uint8_t final) {
  ReplyScanner* s = scan.scanner;
  const uint16_t* p = s->parameters;
  const uint8_t n = s->parameterCount;
  TerminalCapabilities& found = s->found;
  if (s->privateMarker && final == 'c') {
    // CSI ? class ; attribute ; ... c
    found.answered = true;
    found.sixel |= s->listsFour;
  } else if (s->privateMarker && final == 'S') {
    // CSI ? 2 ; status ; width ; height S, status 0 for success.
    if (n >= 4 && p[0] == 2 && p[1] == 0) {
      found.sixelMaxWidth = p[2];
      found.sixelMaxHeight = p[3];
    }
  } else if (!s->privateMarker && final == 't' && n >= 3 && p[0] == 6) {
    // CSI 6 ; height ; width t
    found.cellHeight = p[1];
    found.cellWidth = p[2];
  } else {
    PassHeld(scan);
    return;
  }
  s->heldCount = 0;
  s->state = kGround;
}

void Feed(const Scan& scan, uint8_t b);

void FeedCsi(const Scan& scan, uint8_t b) {
  ReplyScanner* s = scan.scanner;
  if (b == kEsc || b < 0x20 || b >= 0x7F) {
    // Broken off: what was held is for the key decoder to judge.
    PassHeld(scan);
    Feed(scan, b);
    return;
  }
  if (s->heldCount == sizeof s->held) {
    // Longer than any reply asked for.
    PassHeld(scan);
    Feed(scan, b);
    return;
  }
  Hold(s, b);
  const uint8_t kept = sizeof s->parameters / sizeof s->parameters[0];
  if (b >= '0' && b <= '9') {
    if (s->parameterCount == 0) s->parameterCount = 1;
    uint16_t& p = Current(s);
    unsigned value = p * 10u + (b - '0');
    p = static_cast<uint16_t>(value > 65535 ? 65535 : value);
  } else if (b == ';') {
    if (s->parameterCount == 0) s->parameterCount = 1;
    EndParameter(s);
    // Past the 8 kept, the last place is used again for each one.
    if (s->parameterCount < kept)
      ++s->parameterCount;
    else
      Current(s) = 0;
  } else if (b == '?' && s->heldCount == 3) {
    s->privateMarker = true;
  } else if (b >= 0x40 && b <= 0x7E) {
    if (s->parameterCount) EndParameter(s);
    FinishCsi(scan, b);
  }
}

// A graphics reply: "ESC _ G keys ; message ESC \". Only the message's
// start matters: "OK", or an error code.
void FinishKitty(ReplyScanner* s) {
  s->found.kitty |= s->inMessage && s->messageOk && s->messageAt >= 2;
  s->state = kGround;
}

void FeedKitty(const Scan& scan, uint8_t b) {
  ReplyScanner* s = scan.scanner;
  if (b == kEsc) {
    s->state = kKittyReplyEscape;
    return;
  }
  if (b == 0x07) {
    FinishKitty(s);
    return;
  }
  if (!s->inMessage) {
    s->inMessage = b == ';';
    s->messageOk = s->inMessage;
    return;
  }
  if (s->messageAt < 2) s->messageOk = s->messageOk && b == "OK"[s->messageAt];
  if (s->messageAt < 255) ++s->messageAt;
}

void Feed(const Scan& scan, uint8_t b) {
  ReplyScanner* s = scan.scanner;
  switch (s->state) {
    case kGround:
      if (b == kEsc) {
        Hold(s, b);
        s->state = kEscape;
      } else {
        scan.pass(&b, 1, scan.context);
      }
      return;
    case kEscape:
      if (b == '[') {
        Hold(s, b);
        StartCsi(s);
      } else if (b == '_') {
        Hold(s, b);
        s->state = kApc;
      } else {
        PassHeld(scan);
        Feed(scan, b);
      }
      return;
    case kApc:
      if (b == 'G') {
        // No key sends an application program command: this is a reply.
        s->heldCount = 0;
        s->inMessage = false;
        s->messageAt = 0;
        s->messageOk = false;
        s->state = kKittyReply;
      } else {
        PassHeld(scan);
        Feed(scan, b);
      }
      return;
    case kCsi: FeedCsi(scan, b); return;
    case kKittyReply: FeedKitty(scan, b); return;
    case kKittyReplyEscape:
      FinishKitty(s);
      // ESC \ ends the reply; ESC before anything else starts a new sequence.
      if (b != '\\') {
        Feed(scan, kEsc);
        Feed(scan, b);
      }
      return;
  }
}

}  // namespace

const char kCapabilityQuestions[] =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t"
    "\x1b[c";
const char kSixelQuestions[] = "\x1b[?2;4;0S\x1b[c";

void ScanReplies(ReplyScanner* scanner, const uint8_t* bytes, size_t count, ByteSink pass, void* context) {
  Scan scan = {scanner, pass, context};
  for (size_t i = 0; i < count; ++i) Feed(scan, bytes[i]);
}

void FinishScanning(ReplyScanner* scanner, ByteSink pass, void* context) {
  Scan scan = {scanner, pass, context};
  PassHeld(scan);
}

Graphics ChooseGraphics(bool automatic, Graphics asked, const TerminalCapabilities& found, bool multiplexed) {
  if (multiplexed) return kBlocks;
  if (!automatic) return asked;
  if (found.kitty) return kKitty;
  if (found.sixel) return kSixel;
  return kBlocks;
}

namespace {

bool StartsWith(const char* text, const char* prefix) { return text && strncmp(text, prefix, strlen(prefix)) == 0; }

bool Contains(const char* text, const char* part) { return text && strstr(text, part); }

}  // namespace

bool Multiplexed(EnvironmentReader read) {
  const char* term = read("TERM");
  return read("TMUX") || read("STY") || StartsWith(term, "screen") || StartsWith(term, "tmux");
}

bool LinuxConsole(EnvironmentReader read) { return StartsWith(read("TERM"), "linux"); }

bool InsideGnuScreen(EnvironmentReader read) {
  return read("STY") || (!read("TMUX") && StartsWith(read("TERM"), "screen"));
}

bool Only256Colours(EnvironmentReader read, bool kittyFound) {
  const char* term = read("TERM");
  if (InsideGnuScreen(read)) return true;
  if (read("TMUX") || kittyFound) return false;
  const char* colorterm = read("COLORTERM");
  if (Contains(colorterm, "truecolor") || Contains(colorterm, "24bit")) return false;
  static const char* const kKnown[] = {"xterm", "kitty", "alacritty", "foot", "wezterm", "contour", "tmux", "iterm"};
  for (const char* known : kKnown)
    if (StartsWith(term, known)) return false;
  return !Contains(term, "-direct");
}
