// SPDX-License-Identifier: Zlib
#include "x_display.h"

#include <poll.h>
#include <unistd.h>

namespace {

// The caller makes sure that offset + 3 lies within bytes. Each byte is widened before its shift,
// as a byte of 0x80 or more moved 24 places would not fit an int. Bytes 00 00 00 64 give 100.
uint32_t BigEndian32(const Bytes& bytes, size_t offset) {
  return uint32_t{bytes[offset]} << 24 | uint32_t{bytes[offset + 1]} << 16 | uint32_t{bytes[offset + 2]} << 8 |
         bytes[offset + 3];
}

// Counts the zero bits below the mask's lowest set bit: 0xFF00 gives 8. The test for zero keeps an
// empty mask from looping forever; it gives 0.
int MaskShift(uint32_t mask) {
  int shift = 0;
  for (; mask && !(mask & 1); mask >>= 1) ++shift;
  return shift;
}

// xwd's dump of a true-colour screen: 25 big-endian header words, the name,
// the colour map, then rows of 24- or 32-bit pixels.
bool DecodeXwd(const Bytes& file, RgbImage* image) {
  // 25 words of 4 bytes, the least the header loop reads.
  if (file.size() < 100) return false;
  uint32_t header[25];
  for (int i = 0; i < 25; ++i) header[i] = BigEndian32(file, 4 * i);
  const uint32_t width = header[4], height = header[5], byteOrder = header[7];
  const uint32_t bitsPerPixel = header[11], bytesPerLine = header[12];
  const uint32_t redMask = header[14], greenMask = header[15], blueMask = header[16];
  // Version 7, ZPixmap.
  if (header[1] != 7 || header[2] != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return false;
  const uint32_t bytesPerPixel = bitsPerPixel / 8;
  // The first word is the header's length with the name included, and each colour map entry takes
  // 12 bytes. With 108 and 256 entries the pixels start at 108 + 3072 = 3180.
  size_t data = size_t{header[0]} + size_t{header[19]} * 12;
  if (file.size() < data + size_t{bytesPerLine} * height) return false;
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->pixels.assign(size_t{width} * height, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = &file[data + size_t{y} * bytesPerLine + bytesPerPixel * x];
      uint32_t value = 0;
      // Byte order 0 puts the lowest byte first: 33 22 11 00 reads as 0x00112233. Otherwise the
      // first byte is the highest, shifted by 16 in a 24-bit pixel and by 24 in a 32-bit one.
      for (uint32_t k = 0; k < bytesPerPixel; ++k)
        value |= uint32_t{p[k]} << (byteOrder == 0 ? 8 * k : 8 * (bytesPerPixel - 1 - k));
      image->pixels[size_t{y} * width + x] = ((value & redMask) >> MaskShift(redMask)) << 16 |
                                             ((value & greenMask) >> MaskShift(greenMask)) << 8 |
                                             ((value & blueMask) >> MaskShift(blueMask));
    }
  return true;
}

}  // namespace

bool XServer::Start(const std::string& screen) {
  int ends[2];
  if (pipe(ends) != 0) return false;
  Child::Options options;
  options.keepOpen = ends[1];
  server_.reset(new Child(
      {FindTool("Xvfb"), "-displayfd", std::to_string(ends[1]), "-screen", "0", screen, "-nolisten", "tcp"},
      options));
  // With this copy closed, Xvfb holds the write end, so if it dies early read returns 0 at once
  // instead of the loop waiting out its 20 seconds.
  close(ends[1]);
  // Xvfb writes the display's number, and a newline, once it listens.
  std::string name = ":";
  for (int64_t deadline = NowMilliseconds() + 20000; name.find('\n') == std::string::npos;) {
    // Worked out anew on each pass, so a number arriving in pieces can't stretch the total wait.
    // The check below matters because poll takes a negative timeout as no limit.
    int left = static_cast<int>(deadline - NowMilliseconds());
    pollfd fd = {ends[0], POLLIN, 0};
    if (left <= 0 || poll(&fd, 1, left) <= 0) break;
    char buffer[16];
    ssize_t got = read(ends[0], buffer, sizeof buffer);
    if (got <= 0) break;
    name.append(buffer, static_cast<size_t>(got));
  }
  close(ends[0]);
  // Without the newline the number may be cut short, ":1" for ":12", so it is not used.
  size_t end = name.find('\n');
  if (end == std::string::npos) return false;
  display_ = name.substr(0, end);
  return true;
}

// Needs a successful Start first; until then display_ is empty.
ProcessResult XServer::Run(const std::vector<std::string>& argv, int milliseconds) const {
  Child::Options options;
  options.environment = {{"DISPLAY", display_}};
  return RunProgram(argv, options, milliseconds);
}

RgbImage XServer::Shot(const std::string& window, const std::string& path) const {
  RgbImage image;
  std::vector<std::string> argv = {FindTool("xwd"), "-silent"};
  if (window.empty()) {
    argv.push_back("-root");
  } else {
    argv.push_back("-id");
    argv.push_back(window);
  }
  argv.push_back("-out");
  argv.push_back(path);
  // The file is read only after xwd ends with status 0, so an older dump at path is not taken for
  // a new one.
  if (Run(argv, 10000).status != 0 || !DecodeXwd(ReadFileBytes(path), &image)) return RgbImage{};
  return image;
}

void PrintTo(const PictureTerminal& t, std::ostream* os) { *os << t.name; }

std::unique_ptr<Child> StartTerminal(const XServer& server, const std::vector<std::string>& command,
                                     const Environment& environment, const ScratchFolder& folder,
                                     const std::vector<std::string>& program) {
  std::vector<std::string> argv = command;
  argv[0] = FindTool(argv[0].c_str());
  // The program goes last because xterm takes everything after -e as the command to run.
  argv.insert(argv.end(), program.begin(), program.end());
  Child::Options options = DetachedIn(folder, "emulator.txt");
  options.environment = environment;
  options.environment.push_back({"DISPLAY", server.display()});
  return std::make_unique<Child>(argv, options);
}

// kitty runs without the user's configuration, and remember_window_size=no keeps an earlier
// window's size from overriding 80x24.
std::vector<PictureTerminal> PictureTerminals() {
  return {PictureTerminal{"xterm as a VT340, sixel", {"xterm", "-ti", "vt340", "-geometry", "80x24+0+0", "-e"}, {}},
          PictureTerminal{"kitty",
                          {"kitty", "--config", "NONE", "-o", "initial_window_width=80c", "-o",
                           "initial_window_height=24c", "-o", "remember_window_size=no"},
                          {{"LIBGL_ALWAYS_SOFTWARE", "1"}}}};
}
