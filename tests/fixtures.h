// SPDX-License-Identifier: Zlib
#pragma once

// Shared helpers for the tests: scratch folders with data files, whole-process
// runs of the program, and reading its screenshots back.

#include <stdint.h>
#include <sys/types.h>

#include <functional>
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

typedef std::vector<std::pair<std::string, std::string>> Environment;

int64_t NowMilliseconds();
void SleepMilliseconds(int milliseconds);
// Polls every 10 ms until done() or milliseconds have passed; done()'s
// last answer.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 15000);
// The full path of a program found on PATH; empty when there is none.
std::string FindTool(const char* name);

// A child process with standard input from /dev/null, killed and reaped when
// the scope ends if it is still running.
class Child {
 public:
  struct Options {
    std::string folder = ".";
    Environment environment;
    bool newSession = false;  // no controlling terminal
    std::string output;       // file for stdout and stderr; empty: /dev/null
    int keepOpen = -1;        // a descriptor the child inherits
    int outputPipe = -1;      // write end for stdout, instead of output
    int errorPipe = -1;       // write end for stderr, instead of output
    void (*inChild)() = nullptr;  // runs just before the program starts
  };
  Child(const std::vector<std::string>& argv, const Options& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }

  // The exit status (128 + signal for a signal), or -1 when the child is
  // still running at the end of milliseconds; it is killed then.
  int Wait(int milliseconds);

  // Processor time used so far by all the child's threads, in seconds, as
  // the scheduler counts it (to the nanosecond); -1 where it doesn't.
  double CpuSeconds() const;

 private:
  pid_t pid_ = -1;
};

// A run in folder as a desktop launcher starts one: no controlling terminal,
// standard output and error in the folder's file output.
Child::Options DetachedIn(const ScratchFolder& folder, const std::string& output);

struct ProcessResult {
  int status;  // exit status, or 128 + signal; -1 when it had to be killed
  std::string out;
  std::string err;
};

// Runs argv to its end, at most milliseconds, and collects what it writes.
ProcessResult RunProgram(const std::vector<std::string>& argv, Child::Options options,
                         int milliseconds);

// Runs the textfx binary in folder with these extra environment variables,
// standard input from /dev/null, and waits for it (a minute at most).
ProcessResult RunTextfx(const std::string& folder, const Environment& environment);

// Reads an 8-bit indexed PNG: the pixel indices, and the palette as 8-bit
// red, green, blue triples. Fails the test when the file is not one.
struct IndexedPng {
  unsigned width = 0;
  unsigned height = 0;
  Bytes pixels;
  Bytes palette;
};
IndexedPng ReadIndexedPng(const std::string& path);
