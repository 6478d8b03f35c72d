#pragma once

// Shared helpers for the tests: scratch folders with data files, whole-process
// runs of the program, and reading its screenshots back.

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the scope.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const Bytes& bytes) const;
  // The four data files the demo reads: a picture of a known pattern, a
  // palette, and two fonts whose glyphs light different pixels.
  void WriteDemoFiles() const;

 private:
  std::string path_;
};

Bytes ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);

// The small demo data set ScratchFolder::WriteDemoFiles() writes.
Bytes DemoPicture();
Bytes DemoPalette();
Bytes DemoFont(uint8_t seed);  // 4096 bytes

struct ProcessResult {
  int status;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs the textfx binary in folder with these extra environment variables,
// standard input from /dev/null, and waits for it. inChild, if given, runs
// in the child just before the program starts (limits, signal dispositions).
ProcessResult RunTextfx(const std::string& folder,
                        const std::vector<std::pair<std::string, std::string>>& environment,
                        void (*inChild)() = nullptr);

// Reads an 8-bit indexed PNG: the pixel indices, and the palette as 8-bit
// red, green, blue triples. Fails the test when the file is not one.
struct IndexedPicture {
  unsigned width = 0;
  unsigned height = 0;
  Bytes pixels;
  Bytes palette;
};
IndexedPicture ReadIndexedPng(const std::string& path);
