#include "fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

ScratchFolder::ScratchFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/textfx-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = buffer.data();
}

ScratchFolder::~ScratchFolder() {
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
  for (size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<uint8_t>(128 + (i % 320 + i / 320) % 128);
  return picture;
}

Bytes DemoPalette() {
  Bytes palette(768);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>((i * 7) % 64);
  return palette;
}

Bytes DemoFont(uint8_t seed) {
  Bytes font(4096);
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>((i * 37 + seed) * 13 >> 3);
  return font;
}

void ScratchFolder::WriteDemoFiles() const {
  Write("tex.scr", DemoPicture());
  Write("tex.pal", DemoPalette());
  Bytes withHeader(18, 0xEE);
  Bytes table = DemoFont(1);
  withHeader.insert(withHeader.end(), table.begin(), table.end());
  Write("font.vga", withHeader);
  Write("broadway.fnt", DemoFont(2));
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
  Bytes bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

namespace {

void DrainInto(int fd, std::string* text) {
  char buffer[4096];
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) text->append(buffer, static_cast<size_t>(got));
}

}  // namespace

ProcessResult RunTextfx(const std::string& folder,
                        const std::vector<std::pair<std::string, std::string>>& environment,
                        void (*inChild)()) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) ADD_FAILURE() << "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (chdir(folder.c_str()) != 0) _exit(120);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    if (inChild) inChild();
    execl(TEXTFX_BINARY, "textfx", static_cast<char*>(nullptr));
    _exit(121);
  }
  close(out[1]);
  close(err[1]);
  ProcessResult result{-1, "", ""};
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, 60000) <= 0) break;
    for (pollfd& p : fds) {
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
      std::string& text = p.fd == out[0] ? result.out : result.err;
      size_t before = text.size();
      DrainInto(p.fd, &text);
      if (text.size() == before) {
        close(p.fd);
        p.fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

IndexedPicture ReadIndexedPng(const std::string& path) {
  IndexedPicture picture;
  // volatile: the error path below is reached by longjmp.
  FILE* volatile file = fopen(path.c_str(), "rb");
  if (!file) {
    ADD_FAILURE() << "cannot open " << path;
    return picture;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << path << " is not a readable PNG";
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return IndexedPicture{};
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE) << path;
  EXPECT_EQ(png_get_bit_depth(png, info), 8) << path;
  picture.width = png_get_image_width(png, info);
  picture.height = png_get_image_height(png, info);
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
