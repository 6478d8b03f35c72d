// SPDX-License-Identifier: Zlib
#pragma once

// What the terminal can draw, asked of the terminal itself: the questions
// sent at the start, and a scanner that takes the answers out of the input
// while passing everything else (typed keys) on unchanged.
//
// The questions end with the primary device attributes, which every
// terminal answers, and terminals answer in order: once that reply has
// come, every answer there will be has come. A question a terminal does not
// know is ignored by it, so silence is an answer too.
//
// Input may be split anywhere between reads. All-zero state is a scanner
// that has seen nothing.

#include <stddef.h>
#include <stdint.h>

#include "byte_sink.h"

// The kitty graphics query (a 1x1 image that is checked, never stored), the
// cell size in pixels, then the primary device attributes.
extern const char kCapabilityQuestions[];
// Asked only of a terminal that has sixel (kitty logs it as a parse error):
// the largest sixel image (XTSMGRAPHICS), then the attributes again.
extern const char kSixelQuestions[];

struct TerminalCapabilities {
  bool answered;   // the device attributes came: nothing more will
  bool kitty;      // the kitty graphics query was answered OK
  bool sixel;      // the device attributes list sixel graphics (4)
  uint16_t sixelMaxWidth, sixelMaxHeight;  // the largest sixel image; 0 when not said
  uint16_t cellWidth, cellHeight;          // in pixels; 0 when not said
};

// The longest reply taken: xterm's device attributes are 35 bytes, and a
// terminal may list many more; anything longer is no reply.
const unsigned kLongestReply = 256;

struct ReplyScanner {
  uint8_t state;
  uint8_t held[kLongestReply];  // a sequence begun but not yet known to be a reply
  uint16_t heldCount;
  bool privateMarker;     // the CSI began with '?'
  uint8_t parameterCount;
  uint16_t parameters[8];  // the first 8; later ones are only looked at for 4
  bool listsFour;          // a parameter after the first was 4
  bool inMessage;         // a kitty reply's keys have ended at ';'
  uint8_t messageAt;      // bytes of its message seen
  bool messageOk;         // the message so far matches "OK"
  TerminalCapabilities found;
};

// Takes the replies out of count bytes; the rest, bytes that are no reply,
// goes to pass in the order they came.
void ScanReplies(ReplyScanner* scanner, const uint8_t* bytes, size_t count, ByteSink pass, void* context);

// Once the asking is over: what is still held (a lone Esc, the start of a
// key's sequence) goes to pass.
void FinishScanning(ReplyScanner* scanner, ByteSink pass, void* context);

enum Graphics : uint8_t { kBlocks, kKitty, kSixel };

// The drawing to use: the one asked for, or with automatic the best the
// terminal offers (kitty, else sixel, else half blocks). Inside a terminal
// multiplexer (tmux, screen), which drops both image protocols, half blocks
// whatever was asked.
Graphics ChooseGraphics(bool automatic, Graphics asked, const TerminalCapabilities& found, bool multiplexed);

// What the environment says of the terminal, read through read (getenv,
// or the demo's Setting): a variable's value, or null where it is not set.
typedef const char* (*EnvironmentReader)(const char* name);

// tmux and screen drop the image protocols.
bool Multiplexed(EnvironmentReader read);

// The Linux console (TERM linux...): neither image protocol, and fonts
// with the full block but neither half nor the quadrants.
bool LinuxConsole(EnvironmentReader read);

// The output passes through GNU screen: it is the terminal written to, or
// tmux is, inside it or around it.
bool InsideGnuScreen(EnvironmentReader read);

// 24-bit colour codes would come out wrong: inside GNU screen (4.9 has
// none; with tmux inside it or around it too, since either way the output
// passes through screen), and wherever COLORTERM does not say truecolor or
// 24bit and the terminal is none known to take them (kitty found by its
// answer, kittyFound; xterm and the terminals that call themselves so,
// tmux, which passes them on or makes them 256 itself).
bool Only256Colours(EnvironmentReader read, bool kittyFound);
