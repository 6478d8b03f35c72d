// SPDX-License-Identifier: Zlib
// Screenshots in a folder others can write to: planted links, names taken by
// folders, a disk that fills up. A capture is whole or absent, never follows
// a link, and a failed one is said once while the run goes on.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "fixtures.h"

namespace {

const char* const kCaptures[] = {"screen-1.png", "screen-2.png", "screen-3.png", "console.txt"};

std::set<std::string> Listing(const ScratchFolder& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.path().c_str());
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  if (dir) closedir(dir);
  return names;
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

ProcessResult RunDemo(const ScratchFolder& data, const ScratchFolder& capture,
                      void (*inChild)() = nullptr) {
  Child::Options options;
  options.folder = data.path();
  options.environment = {{"TEXTFX_PLATFORM", "headless"},
                         {"TEXTFX_KEYS", "a b c"},
                         {"TEXTFX_CAPTURE", capture.path()}};
  options.inChild = inChild;
  return RunProgram({TEXTFX_BINARY}, options, 60000);
}

TEST(Capture, ReplacesPlantedLinksAndNeverWritesThroughThem) {
  ScratchFolder data;
  data.WriteDemoFiles();
  ScratchFolder capture;
  ScratchFolder elsewhere;
  const Bytes victim = {'k', 'e', 'e', 'p'};
  for (const char* name : kCaptures) {
    elsewhere.Write(name, victim);
    ASSERT_EQ(symlink(elsewhere.File(name).c_str(), capture.File(name).c_str()), 0);
  }
  // A dangling link too: following it would create a file elsewhere.
  ASSERT_EQ(unlink(elsewhere.File("screen-3.png").c_str()), 0);

  ProcessResult run = RunDemo(data, capture);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* name : kCaptures) {
    SCOPED_TRACE(name);
    struct stat info;
    ASSERT_EQ(lstat(capture.File(name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
  }
  EXPECT_EQ(ReadIndexedPng(capture.File("screen-1.png")).pixels, DemoPicture());
  EXPECT_EQ(ReadFileText(capture.File("console.txt")).substr(0, 3), ":)\n");
  EXPECT_EQ(Listing(elsewhere), (std::set<std::string>{"screen-1.png", "screen-2.png", "console.txt"}));
  for (const char* name : {"screen-1.png", "screen-2.png", "console.txt"})
    EXPECT_EQ(ReadFileBytes(elsewhere.File(name)), victim) << name;
  EXPECT_EQ(Listing(capture), (std::set<std::string>(std::begin(kCaptures), std::end(kCaptures))));
}

TEST(Capture, NameTakenByAFolderFailsThatCaptureAloneOnce) {
  ScratchFolder data;
  data.WriteDemoFiles();
  ScratchFolder capture;
  ASSERT_EQ(mkdir(capture.File("screen-2.png").c_str(), 0755), 0);
  ProcessResult run = RunDemo(data, capture);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Occurrences(run.err, "\n"), 1) << run.err;
  EXPECT_EQ(Occurrences(run.err, "could not write " + capture.File("screen-2.png") + ": "), 1)
      << run.err;
  EXPECT_EQ(Listing(capture), (std::set<std::string>(std::begin(kCaptures), std::end(kCaptures))));
  EXPECT_EQ(ReadIndexedPng(capture.File("screen-3.png")).width, 320u);
}

// The file size limit stands in for a full disk: every write past it fails
// (EFBIG), as ENOSPC would, once the program has set SIGXFSZ aside; left
// at its default, as a shell's "ulimit -f 0" leaves it, that signal would
// end the run.
void FillTheDisk() {
  struct rlimit limit = {0, 0};
  setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(Capture, FullDiskLeavesNoFileAndSaysEachFailureOnce) {
  ScratchFolder data;
  data.WriteDemoFiles();
  ScratchFolder capture;
  ProcessResult run = RunDemo(data, capture, FillTheDisk);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Occurrences(run.err, "\n"), 4) << run.err;
  for (const char* name : kCaptures)
    EXPECT_EQ(Occurrences(run.err, "could not write " + capture.File(name) + ": "), 1) << run.err;
  EXPECT_EQ(Listing(capture), std::set<std::string>{});
}

}  // namespace
