// SPDX-License-Identifier: Zlib
#include "fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

// Gives the tests scratch folders, repeatable demo data, child processes with time limits and
// decoded PNG files. WriteDemoFiles fills a folder from the same generators the tests later
// compare screens against. RunTextfx goes through RunProgram, which hands two pipe ends to a
// Child, gathers both streams until they close or time runs out, and then waits for the exit
// status. A Child owns one process: its id turns to -1 once reaped, so the destructor cannot
// signal an id the system may have reused.
ScratchFolder::ScratchFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/textfx-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = buffer.data();
}

ScratchFolder::~ScratchFolder() {
  // Owner rights come back first, since a folder without them cannot be listed or emptied. Errors
  // go to a code because a destructor must not throw.
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string& name, const Bytes& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << name;
}

Bytes DemoPicture() {
  Bytes picture(64000);
  // Each pixel is 128 plus column plus row, wrapped at 128, so values stay in 128 to 255. The last
  // pixel, column 319 of row 199, gives 518 % 128 = 6 and so 134.
  for (size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<uint8_t>(128 + (i % 320 + i / 320) % 128);
  return picture;
}

Bytes DemoPalette() {
  Bytes palette(768);
  // Components stay in 0 to 63; number 10 gives 70 % 64 = 6.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>((i * 7) % 64);
  return palette;
}

Bytes DemoFont(uint8_t seed) {
  Bytes font(4096);
  // The shift applies after the product, and the cast keeps the low eight bits. Byte 0 is 13 >> 3
  // = 1 for seed 1 and 26 >> 3 = 3 for seed 2; a step of one in the seed changes every byte.
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>((i * 37 + seed) * 13 >> 3);
  return font;
}

void ScratchFolder::WriteDemoFiles() const {
  Write("tex.scr", DemoPicture());
  Write("tex.pal", DemoPalette());
  // 18 bytes of filler and a 4096-byte table make the 4114 bytes the run allocates for this font;
  // the other font has no header.
  Bytes withHeader(18, 0xEE);
  Bytes table = DemoFont(1);
  withHeader.insert(withHeader.end(), table.begin(), table.end());
  Write("font.vga", withHeader);
  Write("broadway.fnt", DemoFont(2));
}

Bytes ReadFileBytes(const std::string& path) {
  // A file that cannot be opened reads as empty, without an error; CpuSeconds relies on this.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
  Bytes bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

int64_t NowMilliseconds() {
  // The monotonic clock keeps deadlines right when the wall clock is set.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

void SleepMilliseconds(int milliseconds) {
  timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 10) {
    if (done()) return true;
    SleepMilliseconds(10);
  }
  // One last look after the final sleep; with a limit of zero it is the only one.
  return done();
}

std::string FindTool(const char* name) {
  const char* path = getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

Child::Child(const std::vector<std::string>& argv, const Options& options) {
  pid_ = fork();
  // The parent leaves here, and so does a failed fork, whose -1 Wait and the destructor take as no
  // child.
  if (pid_ != 0) return;
  if (options.newSession) setsid();
  int input = open("/dev/null", O_RDONLY);
  int out = options.outputPipe >= 0 ? options.outputPipe
            : options.output.empty()
                ? open("/dev/null", O_WRONLY)
                : open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Sharing the output file through dup also shares its offset, so the two streams do not
  // overwrite each other.
  int err = options.errorPipe >= 0     ? options.errorPipe
            : options.output.empty() ? open("/dev/null", O_WRONLY)
                                     : dup(out);
  dup2(input, 0);
  dup2(out, 1);
  dup2(err, 2);
  // Must follow the dup2 calls, which still need the originals. Spare pipe ends left open here
  // could delay the reader's end of file.
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != options.keepOpen) close(fd);
  // _exit skips the exit handlers and buffered output copied from the test process. Status 120
  // means the folder was refused, 121 that the program could not be started.
  if (chdir(options.folder.c_str()) != 0) _exit(120);
  for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
  if (options.inChild) options.inChild();
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(121);
}

Child::~Child() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

int Child::Wait(int milliseconds) {
  if (pid_ <= 0) return -1;
  int64_t deadline = NowMilliseconds() + milliseconds;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (NowMilliseconds() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    SleepMilliseconds(10);
  }
  pid_ = -1;
  // Death by a signal reads as 128 plus its number, so SIGKILL (9) gives 137; -1 is kept for a
  // timeout or no child.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

double Child::CpuSeconds() const {
  std::error_code error;
  double seconds = 0;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid_) + "/task", error);
  if (error) return -1;
  for (const auto& task : tasks) {
    std::string stat = ReadFileText(task.path().string() + "/schedstat");
    if (stat.empty()) return -1;
    // The first number in schedstat is nanoseconds on the processor, and stod stops at the space
    // after it. The sum covers threads still listed.
    seconds += std::stod(stat) / 1e9;
  }
  return seconds;
}

Child::Options DetachedIn(const ScratchFolder& folder, const std::string& output) {
  Child::Options options;
  options.folder = folder.path();
  options.newSession = true;
  options.output = folder.File(output);
  return options;
}

ProcessResult RunProgram(const std::vector<std::string>& argv, Child::Options options,
                         int milliseconds) {
  ProcessResult result{-1, "", ""};
  int out[2], err[2];
  if (pipe(out) != 0) return result;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  options.outputPipe = out[1];
  options.errorPipe = err[1];
  Child child(argv, options);
  // The parent's write ends must go once the child has its copies; otherwise the pipes never reach
  // end of file and the loop lasts until the deadline.
  close(out[1]);
  close(err[1]);
  int64_t deadline = NowMilliseconds() + milliseconds;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    int left = static_cast<int>(deadline - NowMilliseconds());
    if (left <= 0 || poll(fds, 2, left) <= 0) break;
    for (pollfd& p : fds) {
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
      std::string& text = p.fd == out[0] ? result.out : result.err;
      char buffer[4096];
      ssize_t got = read(p.fd, buffer, sizeof buffer);
      if (got > 0) {
        text.append(buffer, static_cast<size_t>(got));
        continue;
      }
      close(p.fd);
      // poll ignores a negative descriptor, so the other stream can go on alone.
      p.fd = -1;
      --open;
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  // Closed streams do not prove the program has ended, so it gets the remaining time, at least
  // zero, before Wait kills it.
  result.status = child.Wait(std::max(0, static_cast<int>(deadline - NowMilliseconds())));
  return result;
}

ProcessResult RunTextfx(const std::string& folder, const Environment& environment) {
  Child::Options options;
  options.folder = folder;
  options.environment = environment;
  return RunProgram({TEXTFX_BINARY}, options, 60000);
}

IndexedPng ReadIndexedPng(const std::string& path) {
  IndexedPng picture;
  // volatile: the error path below is reached by longjmp.
  FILE* volatile file = fopen(path.c_str(), "rb");
  if (!file) {
    ADD_FAILURE() << "cannot open " << path;
    return picture;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports a fatal error by jumping back here, where everything is released and an empty
  // picture returned.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << path << " is not a readable PNG";
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return IndexedPng{};
  }
  png_init_io(png, file);
  // No transform is asked for, so rows hold palette indexes rather than colours.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE) << path;
  EXPECT_EQ(png_get_bit_depth(png, info), 8) << path;
  picture.width = png_get_image_width(png, info);
  picture.height = png_get_image_height(png, info);
  // The rows belong to the png structure and must be copied before it is destroyed.
  png_bytepp rows = png_get_rows(png, info);
  for (unsigned y = 0; y < picture.height; ++y)
    picture.pixels.insert(picture.pixels.end(), rows[y], rows[y] + picture.width);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count)) {
    for (int i = 0; i < count; ++i) {
      picture.palette.push_back(colours[i].red);
      picture.palette.push_back(colours[i].green);
      picture.palette.push_back(colours[i].blue);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(file);
  return picture;
}
