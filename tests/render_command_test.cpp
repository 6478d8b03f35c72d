// SPDX-License-Identifier: Zlib
// textfx-render: its options and exit statuses run as a user runs it, and
// its pictures checked against what nobody here wrote: libpng's decoding
// of the PNG files, zlib's of the deflate streams, and tfx_draw's own
// canvas; the -E ansi text decoded back to pixels.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compose.h"
#include "encoders/dac.h"
#include "encoders/default_palette.h"
#include "encoders/deflate.h"
#include "encoders/xterm_colours.h"
#include "fixtures.h"
#include "deflate_blocks.h"
#include "native_compressor.h"
#include "x_display.h"

namespace {

const std::string kBinary = TEXTFX_RENDER_BINARY;
const std::string kTerminus = "/usr/share/consolefonts/Lat15-Terminus16.psf.gz";

// A run with standard input from a file holding input.
ProcessResult Render(const std::vector<std::string>& arguments, const std::string& input = "",
                     const std::string& folder = ".") {
  ScratchFolder scratch;
  scratch.Write("input", Bytes(input.begin(), input.end()));
  std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < \"$TEXTFX_INPUT\"", kBinary};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Child::Options options;
  options.folder = folder;
  options.environment = {{"TEXTFX_INPUT", scratch.File("input")}};
  return RunProgram(argv, options, 30000);
}

// A decoded PNG as 0xAARRGGBB per pixel, through libpng's own expansion of
// the palette and its transparency; and what the file itself says.
struct Decoded {
  unsigned width = 0, height = 0;
  std::vector<uint32_t> argb;
  int bitDepth = 0, colourType = -1;
  int paletteEntries = 0, transparentEntries = 0;
  std::vector<std::string> chunks;
};

void ReadFromBytes(png_structp png, png_bytep data, png_size_t count) {
  auto* source = static_cast<std::pair<const Bytes*, size_t>*>(png_get_io_ptr(png));
  if (source->second + count > source->first->size()) png_error(png, "truncated");
  memcpy(data, source->first->data() + source->second, count);
  source->second += count;
}

Decoded DecodePng(const Bytes& file) {
  Decoded d;
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t length = uint32_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    d.chunks.emplace_back(reinterpret_cast<const char*>(&file[at + 4]), 4);
    at += 12 + length;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::pair<const Bytes*, size_t> source(&file, 0);
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng refuses the file";
    png_destroy_read_struct(&png, &info, nullptr);
    return Decoded{};
  }
  png_set_read_fn(png, &source, ReadFromBytes);
  png_read_info(png, info);
  d.bitDepth = png_get_bit_depth(png, info);
  d.colourType = png_get_color_type(png, info);
  png_colorp palette;
  png_get_PLTE(png, info, &palette, &d.paletteEntries);
  png_bytep alpha;
  png_color_16p unused;
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &d.transparentEntries, &unused);
  png_set_expand(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  d.width = png_get_image_width(png, info);
  d.height = png_get_image_height(png, info);
  std::vector<uint8_t> rgba(size_t{d.width} * d.height * 4);
  std::vector<png_bytep> rows(d.height);
  for (unsigned y = 0; y < d.height; ++y) rows[y] = &rgba[size_t{y} * d.width * 4];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // Transparent is transparent, whatever colour its entry has.
  for (size_t i = 0; i < rgba.size(); i += 4) {
    uint32_t alpha = rgba[i + 3];
    d.argb.push_back(alpha == 0 ? 0 : alpha << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
  }
  return d;
}

// The demo's colours (tex.pal, the command's default) as 0xFFRRGGBB, each
// 6-bit component widened as the VGA DAC shows it.
uint32_t DefaultColour(uint8_t index) {
  static const Bytes table = ReadFileBytes(TEXTFX_ASSETS "/tex.pal");
  const uint8_t* c = table.data() + 3 * index;
  return 0xFF000000u | uint32_t{WidenDacComponent(c[0])} << 16 | uint32_t{WidenDacComponent(c[1])} << 8 |
         WidenDacComponent(c[2]);
}

// The PC's default colours, --palette vga.
uint32_t PcColour(uint8_t index) {
  uint8_t table[768];
  LoadDefaultColourTable(table);
  const uint8_t* c = table + 3 * index;
  return 0xFF000000u | uint32_t{WidenDacComponent(c[0])} << 16 | uint32_t{WidenDacComponent(c[1])} << 8 |
         WidenDacComponent(c[2]);
}

// What the picture must be: the text drawn by tfx_draw alone on a canvas
// of its measured box, margin around, each pixel enlarged scale times; 0
// (transparent) where nothing is drawn.
std::vector<uint32_t> Expected(const tfx_font* font, tfx_style style, const std::string& text, uint8_t colour,
                               int margin, int scale, unsigned* width, unsigned* height,
                               uint32_t (*colourOf)(uint8_t) = DefaultColour) {
  tfx_box box = tfx_measure(font, style, text.data(), text.size());
  int w = box.width + 2 * margin, h = box.height + 2 * margin;
  // One more than any index: nothing the draw writes.
  std::vector<int> canvas(size_t(w) * h, 256);
  std::vector<uint8_t> drawn(size_t(w) * h, 0), drawnToo(size_t(w) * h, 1);
  tfx_draw(drawn.data(), w, h, w, margin - box.x, margin - box.y, font, style, text.data(), text.size(), colour);
  tfx_draw(drawnToo.data(), w, h, w, margin - box.x, margin - box.y, font, style, text.data(), text.size(), colour);
  *width = unsigned(w * scale);
  *height = unsigned(h * scale);
  std::vector<uint32_t> argb(size_t{*width} * *height);
  for (unsigned y = 0; y < *height; ++y) {
    for (unsigned x = 0; x < *width; ++x) {
      size_t i = size_t(y / scale) * w + x / scale;
      // A pixel is written when both draws put the same value there.
      argb[size_t(y) * *width + x] = drawn[i] == drawnToo[i] ? colourOf(drawn[i]) : 0;
    }
  }
  return argb;
}

struct StyleCase {
  const char* name;
  tfx_style style;
  uint8_t colour;
};
const StyleCase kStyles[] = {
#define TEXTFX_STYLE_CASE(name, glyph, centred, colour, ...) {name, TFX_##glyph, colour},
    TEXTFX_STYLES(TEXTFX_STYLE_CASE)
#undef TEXTFX_STYLE_CASE
};

void PutBig32(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}

// A PNG chunk: its length, type, data and CRC.
Bytes Chunk(const char* type, const Bytes& data) {
  Bytes chunk;
  PutBig32(chunk, uint32_t(data.size()));
  for (int i = 0; i < 4; ++i) chunk.push_back(uint8_t(type[i]));
  chunk.insert(chunk.end(), data.begin(), data.end());
  PutBig32(chunk, uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4))));
  return chunk;
}

// A 2 x 2 PNG of colour type `type`, 8 bits, made of the chunks given
// between its header and its end, and its pixel data's IDAT.
Bytes SmallPng(uint8_t type, const std::vector<Bytes>& before) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig32(header, 2);
  PutBig32(header, 2);
  header.insert(header.end(), {8, type, 0, 0, 0});
  Bytes ihdr = Chunk("IHDR", header);
  png.insert(png.end(), ihdr.begin(), ihdr.end());
  for (const Bytes& chunk : before) png.insert(png.end(), chunk.begin(), chunk.end());
  const uint8_t rows[] = {0, 1, 2, 0, 3, 4};
  Bytes packed(compressBound(sizeof rows));
  uLongf packedSize = packed.size();
  compress(packed.data(), &packedSize, rows, sizeof rows);
  packed.resize(packedSize);
  Bytes idat = Chunk("IDAT", packed), iend = Chunk("IEND", {});
  png.insert(png.end(), idat.begin(), idat.end());
  png.insert(png.end(), iend.begin(), iend.end());
  return png;
}

// A backdrop libpng refuses: the reason is libpng's own, in full.
TEST(RenderCommand, BackdropRefusalsKeepLibpngsWords) {
  ScratchFolder folder;
  const Bytes palette = Chunk("PLTE", Bytes(15, 9));
  Bytes badCrc = SmallPng(3, {palette});
  badCrc[badCrc.size() - 12 - 1] ^= 0xFF;  // the IDAT's CRC, before IEND
  const struct {
    const char* name;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"noplte.png", SmallPng(3, {}), "PLTE"},
      {"badcrc.png", badCrc, "CRC"},
  };
  folder.Write("good.png", SmallPng(3, {palette}));
  ASSERT_EQ(Render({"--backdrop", folder.File("good.png"), "-o", folder.File("out.png"), "x"}).status, 0)
      << "the same picture, whole";
  for (const auto& c : cases) {
    folder.Write(c.name, c.file);
    ProcessResult r = Render({"--backdrop", folder.File(c.name), "-o", folder.File("out.png"), "x"});
    EXPECT_EQ(r.status, 2) << c.name;
    const std::string prefix = "textfx-render: " + folder.File(c.name) + ": ";
    ASSERT_EQ(r.err.substr(0, prefix.size()), prefix) << r.err;
    const std::string reason = r.err.substr(prefix.size());
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    EXPECT_TRUE(std::all_of(reason.begin(), reason.end(), [](char k) { return k == '\n' || (k >= ' ' && k < 127); }))
        << c.name << ": " << reason;
  }
}

// gzip data of mebibytes of zeros, made without compressing them all: one
// mebibyte compressed with a full flush (a block that needs nothing before
// it), repeated, then the last block and the trailer.
Bytes GzipOfZeros(size_t mebibytes) {
  const Bytes zeros(1 << 20, 0);
  z_stream stream = {};
  deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  auto pack = [&](const Bytes& in, int flush) {
    Bytes out(deflateBound(&stream, uLong(in.size())) + 64);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = uInt(in.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, flush);
    out.resize(out.size() - stream.avail_out);
    return out;
  };
  const Bytes block = pack(zeros, Z_FULL_FLUSH), last = pack({}, Z_FINISH);
  deflateEnd(&stream);
  Bytes file = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
  uLong crc = crc32(0, nullptr, 0);
  for (size_t i = 0; i < mebibytes; ++i) {
    file.insert(file.end(), block.begin(), block.end());
    crc = crc32(crc, zeros.data(), uInt(zeros.size()));
  }
  file.insert(file.end(), last.begin(), last.end());
  const uint32_t size = uint32_t(mebibytes << 20);
  for (uint32_t v : {uint32_t(crc), size})
    for (int shift = 0; shift < 32; shift += 8) file.push_back(uint8_t(v >> shift));
  return file;
}

struct MeasuredRun {
  int status;      // exit status; -1 when killed for its memory
  long peakKib;    // the most resident memory it had
  std::string err;
};

// A run of textfx-render with standard input from `input`, and its peak
// resident memory as the kernel counts it (wait4). A run whose memory
// passes mostKib is killed there, as an unbounded read would otherwise
// take the machine.
MeasuredRun RunMeasured(const std::vector<std::string>& arguments, const std::string& input, long mostKib) {
  ScratchFolder folder;
  const std::string errors = folder.File("err");
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input.c_str(), O_RDONLY), err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int out = open("/dev/null", O_WRONLY);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), kBinary);
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  MeasuredRun run = {-1, 0, ""};
  for (;;) {
    int status;
    rusage usage;
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      run.peakKib = std::max(run.peakKib, usage.ru_maxrss);
      break;
    }
    const std::string state = ReadFileText("/proc/" + std::to_string(pid) + "/status");
    const size_t at = state.find("VmHWM:");
    if (at != std::string::npos) run.peakKib = std::max(run.peakKib, atol(state.c_str() + at + 6));
    if (run.peakKib > mostKib) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    SleepMilliseconds(2);
  }
  run.err = ReadFileText(errors);
  return run;
}

// Endless inputs and gzip bombs: each refused in words once it passes what
// its use can take, in memory bounded by that (a font 64 MiB, a palette
// 768 bytes, a backdrop 256 MiB, the text 64 MiB), with room for the
// sanitizers' own.
TEST(RenderCommand, EndlessInputsAndGzipBombsEndInBoundedMemory) {
  ScratchFolder folder;
  {
    const Bytes bomb = GzipOfZeros(2048);  // 2 GiB of zeros in 2 MB
    folder.Write("bomb.gz", bomb);
    Bytes five;
    for (int i = 0; i < 5; ++i) five.insert(five.end(), bomb.begin(), bomb.end());
    folder.Write("five.gz", five);
  }
  const std::string out = folder.File("out.png"), nothing = "/dev/null";
  // Four times the use's cap, and the program and sanitizers around it:
  // under ASan a buffer grown by doubling leaves its old ones quarantined.
  const long kMiB = 1024;
  auto bound = [&](long capMib) { return (4 * capMib + 96) * kMiB; };
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    const char* words;
    long mostKib;
  } cases[] = {
      {{"-f", "/dev/zero", "-o", out, "hi"}, nothing, "larger than the 64 MiB a font may take", bound(64)},
      {{"-f", folder.File("bomb.gz"), "-o", out, "hi"}, nothing, "larger than the 64 MiB a font may take", bound(64)},
      {{"-f", folder.File("five.gz"), "-o", out, "hi"}, nothing, "larger than the 64 MiB a font may take", bound(64)},
      {{"--palette", "/dev/zero", "-o", out, "hi"}, nothing, "more than 768 bytes, where a palette is exactly 768", bound(0)},
      {{"--palette", folder.File("bomb.gz"), "-o", out, "hi"}, nothing, "more than 768 bytes, where a palette is exactly 768", bound(0)},
      {{"--backdrop", "/dev/zero", "-o", out, "hi"}, nothing, "larger than the 256 MiB a backdrop", bound(256)},
      {{"--backdrop", folder.File("bomb.gz"), "-o", out, "hi"}, nothing, "larger than the 256 MiB a backdrop", bound(256)},
      {{"-o", out}, "/dev/zero", "more than 64 MiB of text", bound(64)},
  };
  for (const auto& c : cases) {
    const std::string shown = c.arguments[0] + " " + c.arguments[1] + " < " + c.input;
    MeasuredRun run = RunMeasured(c.arguments, c.input, c.mostKib);
    if (run.status == -1) {
      ADD_FAILURE() << shown << ": killed at " << run.peakKib / kMiB << " MiB";
      continue;
    }
    EXPECT_EQ(run.status, 2) << shown << ": " << run.err;
    EXPECT_NE(run.err.find(c.words), std::string::npos) << shown << ": " << run.err;
    RecordProperty(shown, std::to_string(run.peakKib / kMiB) + " MiB");
  }
}

TEST(RenderCommand, StatusAndMessages) {
  ScratchFolder folder;
  folder.Write("short.pal", Bytes(100, 1));
  folder.Write("long.pal", Bytes(769, 1));
  Bytes eightBit(768, 10);
  eightBit[300] = 64;
  folder.Write("eight-bit.pal", eightBit);
  folder.Write("junk.font", Bytes(5000, 0xA5));
  folder.Write("jpeg-sized", Bytes(64001, 0xFF));
  folder.Write("empty.gz", GzipOfZeros(0));
  // A PSF2 font of one 8 x 8 glyph mapped from "A" 4.5 million times: 72
  // MiB of map, past what a font may take.
  Bytes crowded = {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
                   1,    0,    0,    0,    8, 0, 0, 0, 8,  0, 0, 0, 8, 0, 0, 0};
  crowded.resize(crowded.size() + 8, 0x18);
  crowded.resize(crowded.size() + 4500000, 'A');
  crowded.push_back(0xFF);
  folder.Write("crowded.psfu", crowded);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* inOutput;  // on standard output
    const char* inError;   // on standard error
  } cases[] = {
      {{"--help"}, 0, "--backdrop", ""},
      {{"-s", "list"}, 0, "quad\ndotted\nshadowed\nitalic\ncentred\ncentred-italic\nbold\nbold-centred\nflat\nmirrored\n", ""},
      {{"-f", "list"}, 0, "vga\t", ""},
      {{"--version"}, 0, "textfx-render " TEXTFX_PROJECT_VERSION "\n", ""},
      {{"-s", "wavy", "x"}, 1, "", "wavy"},
      {{"-c", "256", "x"}, 1, "", "256"},
      {{"--color", "-1", "x"}, 1, "", "--colour"},
      {{"--colour", "redd", "x"}, 1, "", "--colour: no colour 'redd'; it takes a palette index 0-255, a CSS colour"},
      {{"-c", "#ff880", "x"}, 1, "", "'#ff880' is no #rgb or #rrggbb"},
      {{"-c", "255,0", "x"}, 1, "", "'255,0' is no r,g,b"},
      {{"--gradient", "red", "x"}, 1, "", "--gradient takes two or more colours"},
      {{"--gradient", "red,bleu", "x"}, 1, "", "--gradient: 'bleu' in 'red,bleu' is no colour"},
      {{"--gradient", "red,blue", "--rainbow", "x"}, 1, "", "exclude each other"},
      {{"--outline", "white:9", "x"}, 1, "", "--outline: the width is a whole number of pixels from 1 to 8, not '9'"},
      {{"--outline", "whit", "x"}, 1, "", "--outline: no colour 'whit'"},
      {{"--shadow", "#12345", "x"}, 1, "", "--shadow: '#12345'"},
      {{"--background", "nope", "x"}, 1, "", "--background: no colour 'nope'"},
      {{"--at", "10,10", "x"}, 1, "", "--at places the text on a backdrop"},
      {{"--at", "middle", "--backdrop", TEXTFX_ASSETS "/tex.scr", "x"}, 1, "", "--at takes X,Y"},
      {{"--at", "320,5", "--backdrop", TEXTFX_ASSETS "/tex.scr", "x"}, 1, "", "--at 320,5 lies outside the 320x200 backdrop"},
      {{"--at", "3,200", "--backdrop", TEXTFX_ASSETS "/tex.scr", "x"}, 1, "", "Y 0 to 199"},
      {{"--align", "middle", "x"}, 1, "", "middle"},
      {{"--scale", "0", "x"}, 1, "", "--scale"},
      {{"-E", "gif", "x"}, 1, "", "gif"},
      {{"--colors", "8", "x"}, 1, "", "8"},
      {{"--frobnicate", "x"}, 1, "", "--frobnicate"},
      {{"--help=all"}, 1, "", "option '--help' takes no value"},
      {{"-E", "sixel", "-o", folder.File("x.six"), "x"}, 1, "", "x.six"},
      {{"-w"}, 1, "", "-w"},
      {{"--background", "3", "--backdrop", "b", "x"}, 1, "", "--backdrop"},
      {{"-f", folder.File("missing.psf"), "x"}, 2, "", "missing.psf: No such file or directory"},
      {{"-f", folder.File("junk.font"), "x"}, 2, "", "junk.font: "},
      {{"-f", folder.path(), "x"}, 2, "", "Is a directory"},
      {{"-f", "", "x"}, 1, "", "-f takes a file name, not an empty one"},
      {{"--backdrop", "", "x"}, 1, "", "--backdrop takes a file name, not an empty one"},
      {{"-f", "/dev/null", "x"}, 2, "", "/dev/null: the file is empty"},
      {{"-f", folder.File("empty.gz"), "x"}, 2, "", "empty.gz: the file is empty once unpacked"},
      {{"-f", folder.File("crowded.psfu"), "x"}, 2, "", "crowded.psfu: the font is larger than the 64 MiB a font may take"},
      {{"--backdrop", folder.File("jpeg-sized"), "x"}, 2, "", "neither a PNG nor a 64000-byte picture (64001 bytes)"},
      {{"--palette", folder.File("short.pal"), "x"}, 2, "", "short.pal: 100 bytes, where a palette is exactly 768"},
      {{"--palette", folder.File("long.pal"), "x"}, 2, "", "long.pal: 769 bytes, where a palette is exactly 768"},
      {{"--palette", folder.File("eight-bit.pal"), "x"}, 2, "", "eight-bit.pal: byte 300 is 64, where a palette"},
      {{"--palette", "sunset", "x"}, 2, "", "sunset: No such file or directory (the built-in palettes are demo and vga)"},
      {{"--backdrop", folder.File("short.pal"), "x"}, 2, "", "short.pal: "},
      {{"-o", folder.File("no/such/folder.png"), "x"}, 2, "", "folder.png: No such file or directory"},
      {{"--animate", "spin", "x"}, 1, "", "spin"},
      {{"--animate", "cycle", "x"}, 1, "", "-E gif or apng"},
      {{"--animate", "cycle", "-E", "gif", "--frame", "2", "-o", folder.File("x.gif"), "x"}, 1, "", "--frame"},
      {{"--frame", "2", "x"}, 1, "", "--animate"},
      {{"--animate", "wave", "--fps", "51", "x"}, 1, "", "--fps"},
      {{"--animate", "wave", "--frames", "3", "--seconds", "1", "x"}, 1, "", "exclude"},
      {{"--animate", "wave", "--seconds", "0", "x"}, 1, "", "0.001"},
      {{"--animate", "cycle", "--range", "9-3", "x"}, 1, "", "9-3"},
      {{"--animate", "wave", "--wave-by", "row", "x"}, 1, "", "row"},
      {{"--animate", "wave", "-E", "apng", "--scale", "64", "--frames", "5000", "-o", folder.File("x.png"), "xx"},
       1, "", "5000 frames of 1024x1024 pixels pass 2^28"},
  };
  for (const Case& c : cases) {
    std::string shown = c.arguments.empty() ? "" : c.arguments[0];
    ProcessResult r = Render(c.arguments);
    EXPECT_EQ(r.status, c.status) << shown << ": " << r.err;
    EXPECT_NE(r.out.find(c.inOutput), std::string::npos) << shown << ": " << r.out;
    EXPECT_NE(r.err.find(c.inError), std::string::npos) << shown << ": " << r.err;
    // Status 1 is a usage mistake: one line of message, then the usage line.
    if (c.status == 1) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << shown << ": " << r.err;
      EXPECT_NE(r.err.find("\nusage: textfx-render "), std::string::npos) << shown;
    }
    if (c.status == 0) {
      EXPECT_EQ(r.err, "") << shown;
    }
    if (c.status == 2) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << ": " << r.err;
    }
  }
}

// Standard output on a full disk (/dev/full): whatever the run writes
// there, it ends with status 2 and the reason, never 0.
TEST(RenderCommand, AFullDiskFailsEveryOutput) {
  const std::vector<std::string> runs[] = {{"-h"}, {"-V"}, {"-s", "list"}, {"-f", "list"}, {"-E", "ansi", "x"},
                                           {"-o", "-", "x"}};
  for (const auto& arguments : runs) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full", kBinary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessResult r = RunProgram(argv, Child::Options{}, 30000);
    EXPECT_EQ(r.status, 2) << arguments[0];
    EXPECT_EQ(r.err, "textfx-render: standard output: No space left on device\n") << arguments[0];
  }
}

// Every long option --help names is in the manual (and so in the man
// page made from it), and every one the manual names is taken.
TEST(RenderCommand, HelpAndManualAgree) {
  std::string help = Render({"--help"}).out;
  std::string manual = ReadFileText(TEXTFX_SOURCE_DIR "/docs/render.md");
  std::string options = manual.substr(manual.find("### Options"));
  options = options.substr(0, options.find("\n### "));
  for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    std::string name = help.substr(at, help.find_first_of(" ,=[]|\n", at) - at);
    EXPECT_NE(options.find("`" + name), std::string::npos) << name << " is not in docs/render.md";
  }
  for (size_t at = options.find("`--"); at != std::string::npos; at = options.find("`--", at + 1)) {
    std::string name = options.substr(at + 1, options.find_first_of(" `", at + 1) - at - 1);
    EXPECT_EQ(Render({name}).err.find("no option"), std::string::npos) << name;
  }
}

TEST(RenderCommand, TextFromArgumentsOrStandardInput) {
  ScratchFolder folder;
  // The arguments joined by spaces; standard input line by line, its final
  // line feed adding no line; "-" for standard input.
  std::string joined = Render({"Hola,", "mundo", "-o", "-"}).out;
  EXPECT_EQ(Render({"-o", "-"}, "Hola, mundo\n").out, joined);
  EXPECT_EQ(Render({"-o", "-", "-"}, "Hola, mundo").out, joined);
  EXPECT_EQ(Render({"-o", "-", "Hola, mundo"}).out, joined);
  std::string lines = Render({"-o", "-", "Hola,\nmundo"}).out;
  EXPECT_EQ(Render({"-o", "-"}, "Hola,\nmundo\n").out, lines);
  EXPECT_EQ(Render({"-o", "-"}, "Hola,\r\nmundo\r\n").out, lines);
  EXPECT_NE(lines, joined);
  // "-" among other words is a word.
  EXPECT_NE(Render({"-o", "-", "a", "-"}).out, Render({"-o", "-", "a"}).out);
  // Without -o and not on a terminal, the PNG goes to standard output.
  ProcessResult piped = Render({"Hola,", "mundo"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, joined);
}

// Every style's PNG, as libpng decodes it, is tfx_draw's canvas in the
// demo's colours, with transparency around the letters; the palette
// holds only the colours used, transparent first.
TEST(RenderCommand, PngIsTheDrawnCanvas) {
  ScratchFolder folder;
  tfx_font* vga = tfx_font_builtin("vga");
  const std::string text = "Hola, mundo";
  for (const StyleCase& style : kStyles) {
    for (int scale : {1, 3}) {
      SCOPED_TRACE(std::string(style.name) + " x" + std::to_string(scale));
      std::string file = folder.File(std::string(style.name) + ".png");
      ProcessResult r = Render({"-s", style.name, "--margin", "2", "--scale", std::to_string(scale), "-o", file, text});
      ASSERT_EQ(r.status, 0) << r.err;
      Decoded d = DecodePng(ReadFileBytes(file));
      unsigned width, height;
      std::vector<uint32_t> expected = Expected(vga, style.style, text, style.colour, 2, scale, &width, &height);
      ASSERT_EQ(d.width, width);
      ASSERT_EQ(d.height, height);
      EXPECT_TRUE(d.argb == expected);
      std::map<uint32_t, int> colours;
      for (uint32_t c : expected) colours[c] = 1;
      EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
      EXPECT_EQ(d.paletteEntries, int(colours.size()));
      EXPECT_EQ(d.transparentEntries, 1);
      int depth = colours.size() <= 2 ? 1 : colours.size() <= 4 ? 2 : colours.size() <= 16 ? 4 : 8;
      EXPECT_EQ(d.bitDepth, depth);
      EXPECT_EQ(d.chunks, (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
    }
  }
  tfx_font_free(vga);
}

// Without --palette the picture is in the demo's palette, which is also
// "demo" and the demo's own file; "vga" is the PC's table.
TEST(RenderCommand, PalettesByName) {
  ScratchFolder folder;
  const std::string text = "Hola, mundo";
  std::string plain = Render({"-o", "-", text}).out;
  EXPECT_EQ(Render({"--palette", "demo", "-o", "-", text}).out, plain);
  EXPECT_EQ(Render({"--palette", TEXTFX_ASSETS "/tex.pal", "-o", "-", text}).out, plain);
  std::string out = folder.File("vga.png");
  ASSERT_EQ(Render({"--palette", "vga", "-o", out, text}).status, 0);
  Decoded d = DecodePng(ReadFileBytes(out));
  tfx_font* vga = tfx_font_builtin("vga");
  unsigned width, height;
  std::vector<uint32_t> expected = Expected(vga, TFX_SHADOWED, text, 24, 0, 1, &width, &height, PcColour);
  tfx_font_free(vga);
  EXPECT_TRUE(d.argb == expected);
}

// Under the text: a background index, the demo's picture in the demo's
// palette, or an indexed PNG in its own palette while the text keeps the
// demo's; each, with --tile, laid from the top-left corner and repeated,
// with nothing transparent left.
TEST(RenderCommand, BackgroundsAndPalettes) {
  ScratchFolder folder;
  tfx_font* vga = tfx_font_builtin("vga");
  const std::string text = "Hola\nmundo";
  tfx_box box = tfx_measure(vga, TFX_ITALIC, text.data(), text.size());
  int margin = 3, w = box.width + 2 * margin, h = box.height + 2 * margin;
  auto expect = [&](const std::vector<uint8_t>& under, int underWidth, int underHeight,
                    const std::function<uint32_t(uint8_t)>& colour) {
    std::vector<uint8_t> canvas(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) canvas[size_t(y) * w + x] = under[size_t(y % underHeight) * underWidth + x % underWidth];
    tfx_draw(canvas.data(), w, h, w, margin - box.x, margin - box.y, vga, TFX_ITALIC, text.data(), text.size(), 25);
    std::vector<uint32_t> argb;
    for (uint8_t index : canvas) argb.push_back(colour(index));
    return argb;
  };
  Bytes picture = ReadFileBytes(TEXTFX_ASSETS "/tex.scr"), palette = ReadFileBytes(TEXTFX_ASSETS "/tex.pal");
  auto demoColour = [&](uint8_t i) {
    return 0xFF000000u | uint32_t{WidenDacComponent(palette[3 * i])} << 16 |
           uint32_t{WidenDacComponent(palette[3 * i + 1])} << 8 | WidenDacComponent(palette[3 * i + 2]);
  };
  std::string out = folder.File("out.png");
  std::vector<std::string> common = {"-s", "italic", "--margin", std::to_string(margin), "-o", out, text};

  std::vector<std::string> args = common;
  args.insert(args.end(), {"--background", "9"});
  ASSERT_EQ(Render(args).status, 0);
  Decoded filled = DecodePng(ReadFileBytes(out));
  EXPECT_TRUE(filled.argb == expect(std::vector<uint8_t>{9}, 1, 1, DefaultColour));
  EXPECT_EQ(filled.transparentEntries, 0);

  args = common;
  args.insert(args.end(), {"--backdrop", TEXTFX_ASSETS "/tex.scr", "--palette", TEXTFX_ASSETS "/tex.pal", "--tile"});
  ASSERT_EQ(Render(args).status, 0);
  Decoded demo = DecodePng(ReadFileBytes(out));
  EXPECT_TRUE(demo.argb == expect(picture, 320, 200, demoColour));

  // A small indexed PNG (the command's own, of a flat line on index 200)
  // as the backdrop, its colours from its own palette.
  std::string tile = folder.File("tile.png");
  ASSERT_EQ(Render({"-s", "flat", "-c", "40", "--background", "200", "-o", tile, "ab"}).status, 0);
  Decoded tileColours = DecodePng(ReadFileBytes(tile));
  args = common;
  args.insert(args.end(), {"--backdrop", tile, "--tile"});
  ASSERT_EQ(Render(args).status, 0);
  Decoded tiled = DecodePng(ReadFileBytes(out));
  ASSERT_EQ(tiled.width, unsigned(w));
  // Where the text draws nothing, the tile's own colours show.
  std::vector<uint8_t> marks(size_t(w) * h, 1);
  tfx_draw(marks.data(), w, h, w, margin - box.x, margin - box.y, vga, TFX_ITALIC, text.data(), text.size(), 0);
  size_t wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (marks[size_t(y) * w + x] != 1) continue;
      uint32_t want = tileColours.argb[size_t(y % tileColours.height) * tileColours.width + x % tileColours.width];
      wrong += tiled.argb[size_t(y) * w + x] != want;
    }
  }
  EXPECT_EQ(wrong, 0u);
  // The text keeps its own colours, the demo's, whatever the tile's palette.
  wrong = 0;
  std::vector<uint8_t> drawn(size_t(w) * h, 1);
  tfx_draw(drawn.data(), w, h, w, margin - box.x, margin - box.y, vga, TFX_ITALIC, text.data(), text.size(), 25);
  for (size_t i = 0; i < drawn.size(); ++i) wrong += marks[i] != 1 && tiled.argb[i] != DefaultColour(drawn[i]);
  EXPECT_EQ(wrong, 0u);
  tfx_font_free(vga);
}

// Debian's Terminus, gzip'd, through the command and through the library
// from the gunzipped bytes.
TEST(RenderCommand, GzippedConsoleFont) {
  gzFile file = gzopen(kTerminus.c_str(), "rb");
  if (!file) GTEST_SKIP() << kTerminus << " is not installed (console-setup-linux)";
  Bytes bytes(1 << 20);
  bytes.resize(size_t(gzread(file, bytes.data(), unsigned(bytes.size()))));
  gzclose(file);
  int error = 0;
  tfx_font* font = tfx_font_load(bytes.data(), bytes.size(), &error);
  ASSERT_NE(font, nullptr) << tfx_error_text(error);
  // -f list gives it with its size, and spleen's largest too.
  std::string list = Render({"-f", "list"}).out;
  EXPECT_NE(list.find("\tPSF\t8x16\t" + kTerminus + "\n"), std::string::npos);
  EXPECT_NE(list.find("spleen-32x64\tPSF\t32x64\t"), std::string::npos);
  ScratchFolder folder;
  std::string out = folder.File("hola.png");
  ProcessResult r = Render({"-s", "shadowed", "-f", kTerminus, "¡Hola!", "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  unsigned width, height;
  std::vector<uint32_t> expected = Expected(font, TFX_SHADOWED, "¡Hola!", 24, 0, 1, &width, &height);
  Decoded d = DecodePng(ReadFileBytes(out));
  EXPECT_EQ(d.width, width);
  EXPECT_EQ(d.height, height);
  EXPECT_TRUE(d.argb == expected);

  // The same font as other gzip files gzip itself makes or takes: two
  // members, bytes after the last (ignored, as gzip -d does), a trailer
  // whose size is wrong (the command's first guess), a cut file and a
  // changed checksum.
  Bytes plain = bytes;
  folder.Write("first", Bytes(plain.begin(), plain.begin() + 1000));
  folder.Write("rest", Bytes(plain.begin() + 1000, plain.end()));
  ASSERT_EQ(system(("cd '" + folder.path() + "' && gzip -n first rest && cat first.gz rest.gz > two.gz").c_str()), 0);
  Bytes two = ReadFileBytes(folder.File("two.gz"));
  Bytes trailing = two;
  trailing.insert(trailing.end(), 300, 0);
  Bytes wrongSize = ReadFileBytes(folder.File("rest.gz")), cut = two, badCheck = two;
  wrongSize[wrongSize.size() - 3] ^= 0x40;
  cut.resize(cut.size() - 100);
  badCheck[badCheck.size() - 6] ^= 1;
  folder.Write("trailing.gz", trailing);
  folder.Write("wrong-size.gz", wrongSize);
  folder.Write("cut.gz", cut);
  folder.Write("bad-check.gz", badCheck);
  const struct {
    const char* file;
    int status;
    const char* inError;
  } shapes[] = {
      {"two.gz", 0, ""},
      {"trailing.gz", 0, ""},
      {"wrong-size.gz", 2, "wrong-size.gz: "},
      {"cut.gz", 2, "cut.gz: "},
      {"bad-check.gz", 2, "bad-check.gz: "},
  };
  for (const auto& shape : shapes) {
    ProcessResult run = Render({"-s", "shadowed", "-f", folder.File(shape.file), "¡Hola!", "-o", out});
    EXPECT_EQ(run.status, shape.status) << shape.file << ": " << run.err;
    EXPECT_NE(run.err.find(shape.inError), std::string::npos) << shape.file << ": " << run.err;
    if (shape.status == 0) {
      EXPECT_TRUE(DecodePng(ReadFileBytes(out)).argb == expected) << shape.file;
    }
  }
  tfx_font_free(font);
}

// -f by a console font's name, an X font's name or a fontconfig pattern,
// at --size or the pattern's pixelsize: the picture the library draws with
// the font file they name, proportional fonts set by their advances.
TEST(RenderCommand, FontsByNameAndSize) {
  const struct {
    std::vector<std::string> options;
    const char* file;
    int pixels;  // for tfx_font_load_sized
  } cases[] = {
      {{"-f", "Lat15-Terminus16"}, "/usr/share/consolefonts/Lat15-Terminus16.psf.gz", 0},
      {{"-f", "75dpi/helvR12-ISO8859-1"}, "/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz", 0},
      {{"-f", "/usr/share/fonts/X11/100dpi/timR24-ISO8859-1.pcf.gz"}, "/usr/share/fonts/X11/100dpi/timR24-ISO8859-1.pcf.gz", 0},
      {{"-f", "DejaVu Sans", "--size", "24"}, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24},
      {{"-f", "DejaVu Sans"}, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16},
      {{"-f", "Terminus:pixelsize=24"}, "/usr/share/fonts/truetype/terminus/TerminusTTF-4.46.0.ttf", 24},
      {{"-f", "Liberation Serif:style=Italic", "--size", "20"}, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", 20},
  };
  const std::string text = "Illinois minimum WWW";
  ScratchFolder folder;
  const std::string out = folder.File("text.png");
  int checked = 0;
  for (const auto& c : cases) {
    const Bytes file = ReadFileBytes(c.file);
    if (file.empty()) continue;
    Bytes bytes = file;
    if (std::string(c.file).size() > 3 && std::string(c.file).substr(std::string(c.file).size() - 3) == ".gz") {
      gzFile packed = gzopen(c.file, "rb");
      bytes.assign(8 << 20, 0);
      bytes.resize(size_t(gzread(packed, bytes.data(), unsigned(bytes.size()))));
      gzclose(packed);
    }
    int error = 0;
    std::unique_ptr<tfx_font, void (*)(tfx_font*)> owned(tfx_font_load_sized(bytes.data(), bytes.size(), c.pixels, &error),
                                                        tfx_font_free);
    const tfx_font* font = owned.get();
    ASSERT_NE(font, nullptr) << c.file << ": " << tfx_error_text(error);
    std::vector<std::string> arguments = {"-s", "shadowed", text, "-o", out};
    arguments.insert(arguments.begin(), c.options.begin(), c.options.end());
    ProcessResult r = Render(arguments);
    ASSERT_EQ(r.status, 0) << c.options[1] << ": " << r.err;
    unsigned width, height;
    const std::vector<uint32_t> expected = Expected(font, TFX_SHADOWED, text, 24, 0, 1, &width, &height);
    const Decoded d = DecodePng(ReadFileBytes(out));
    EXPECT_EQ(d.width, width) << c.options[1];
    EXPECT_TRUE(d.argb == expected) << c.options[1];
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "none of the fonts: install console-setup-linux, xfonts-75dpi, fonts-dejavu-core";
  // What is not found, or found and refused, is said, with status 2.
  const struct {
    std::vector<std::string> options;
    const char* said;
  } refusals[] = {
      {{"-f", "No Such Family"}, "No Such Family: no such file, console font, X font or fontconfig"},
      {{"-f", "/no/such/font.pcf"}, "/no/such/font.pcf: No such file or directory"},
      {{"-f", "misc/cursor"}, "misc/cursor (/usr/share/fonts/X11/misc/cursor.pcf.gz): the font's character set"},
      {{"-f", "DejaVu Sans", "--size", "0"}, "--size takes a whole number from 1 to 256"},
  };
  for (const auto& refusal : refusals) {
    std::vector<std::string> arguments = refusal.options;
    arguments.insert(arguments.end(), {"x", "-o", out});
    ProcessResult r = Render(arguments);
    EXPECT_NE(r.status, 0) << refusal.options[1];
    EXPECT_NE(r.err.find(refusal.said), std::string::npos) << r.err;
  }
}

// The characters the font lacks are said once, each once; a tab and a
// combining mark the font has are not among them.
TEST(RenderCommand, SaysWhichCharactersAreMissing) {
  ScratchFolder folder;
  const std::string out = folder.File("text.png");
  const struct {
    std::vector<std::string> arguments;
    const char* said;  // null: nothing on standard error
  } cases[] = {
      {{"-f", "vga", "a\u4e2db\u4e2d\u0416"}, "the font has no glyph for U+4E2D \u4e2d, U+0416 \u0416 (drawn as"},
      {{"-f", "vga", "tab\there\nand \u00e9"}, nullptr},
      {{"-f", "/usr/share/fonts/X11/misc/6x13.pcf.gz", "e\u0301\t\u4e2d"}, "no glyph for U+4E2D \u4e2d ("},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", out});
    ProcessResult r = Render(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    if (!c.said) {
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// -f list: every font found, by the name -f takes, with its format, size
// and path, and why one cannot be read.
TEST(RenderCommand, ListsEveryFont) {
  const std::string list = Render({"-f", "list"}).out;
  const struct {
    const char* path;
    const char* line;  // a line of the list, whole
  } lines[] = {
      {"/usr/share/consolefonts/Lat15-Terminus16.psf.gz",
       "Lat15-Terminus16\tPSF\t8x16\t/usr/share/consolefonts/Lat15-Terminus16.psf.gz\n"},
      {"/usr/share/fonts/X11/misc/unifont.pcf.gz", "misc/unifont\tPCF\t16x16\t/usr/share/fonts/X11/misc/unifont.pcf.gz\n"},
      {"/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz",
       "75dpi/helvR12-ISO8859-1\tPCF\t12x14\t/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz\n"},
      {"/usr/share/fonts/X11/misc/cursor.pcf.gz",
       "misc/cursor\tPCF\t-\t/usr/share/fonts/X11/misc/cursor.pcf.gz\tcannot be read: the font's character set"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
       "DejaVu Sans:style=Book\tTrueType\tscalable\t/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n"},
  };
  for (const auto& line : lines) {
    if (ReadFileBytes(line.path).empty()) continue;
    EXPECT_NE(list.find(line.line), std::string::npos) << line.line;
  }
  EXPECT_EQ(list.find("vga\tbuilt in\t8x16\t"), 0u);
}

TEST(RenderCommand, OutputIsWholeOrNothing) {
  ScratchFolder folder;
  std::string out = folder.File("banner.png");
  folder.Write("banner.png", Bytes{'o', 'l', 'd'});
  ProcessResult failed = Render({"-f", folder.File("missing.psf"), "-o", out, "x"});
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(ReadFileBytes(out), (Bytes{'o', 'l', 'd'}));
  ProcessResult done = Render({"-o", out, "x"});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(DecodePng(ReadFileBytes(out)).colourType, PNG_COLOR_TYPE_PALETTE);
  // Nothing is left beside it.
  ProcessResult listing = RunProgram({"/bin/ls", "-A", folder.path()}, Child::Options{}, 10000);
  EXPECT_EQ(listing.out, "banner.png\n");
}

// A signal that ends the run while a large output is written, and the
// file-size limit: the file named keeps what it held, and nothing is left
// beside it.
TEST(RenderCommand, SignalsAndTheSizeLimitLeaveNoUnfinishedFile) {
  const std::string text(1000, 'W');
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ScratchFolder folder;
    folder.Write("big.txt", Bytes{'o', 'l', 'd'});
    Child::Options options;
    options.folder = folder.path();
    Child run({kBinary, "-E", "ansi", "-s", "quad", "--scale", "8", "-w", "2048", "-o", "big.txt", text}, options);
    auto beside = [&] {
      ProcessResult listing = RunProgram({"/bin/ls", "-A", folder.path()}, Child::Options{}, 10000);
      return listing.out;
    };
    // Under way once the file beside it has grown past a megabyte.
    ASSERT_TRUE(WaitUntil([&] {
      const std::string names = beside();
      const size_t at = names.find("big.txt.");
      if (at == std::string::npos) return false;
      struct stat info;
      return stat(folder.File(names.substr(at, names.find('\n', at) - at)).c_str(), &info) == 0 &&
             info.st_size > (1 << 20);
    })) << strsignal(signal) << ": " << beside();
    ASSERT_EQ(kill(run.pid(), signal), 0);
    EXPECT_EQ(run.Wait(15000), 128 + signal) << strsignal(signal);
    EXPECT_EQ(beside(), "big.txt\n") << strsignal(signal);
    EXPECT_EQ(ReadFileBytes(folder.File("big.txt")), (Bytes{'o', 'l', 'd'})) << strsignal(signal);
  }

  ScratchFolder folder, messages;
  folder.Write("keep.png", Bytes{'o', 'l', 'd'});
  Child::Options limited;
  limited.folder = folder.path();
  limited.output = messages.File("err");
  limited.inChild = [] {
    struct rlimit oneKib = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &oneKib);
  };
  Child run({kBinary, "-s", "quad", "--scale", "6", "-o", "keep.png", "Hola, mundo"}, limited);
  EXPECT_EQ(run.Wait(15000), 2);
  EXPECT_NE(ReadFileText(limited.output).find("keep.png: File too large"), std::string::npos)
      << ReadFileText(limited.output);
  EXPECT_EQ(RunProgram({"/bin/ls", "-A", folder.path()}, Child::Options{}, 10000).out, "keep.png\n");
  EXPECT_EQ(ReadFileBytes(folder.File("keep.png")), (Bytes{'o', 'l', 'd'}));
}

void WriteOld(const std::string& path) {
  FILE* file = fopen(path.c_str(), "w");
  ASSERT_TRUE(file) << path;
  fputs("old", file);
  fclose(file);
}

// Where the file beside the output cannot stand in for it, the output is
// written in place, and the file keeps its names, owner and mode: a long
// name, a dangling link, hard links, another owner, a set-group-id bit,
// and (run as nobody) a writable file in a folder nobody may write.
TEST(RenderCommand, OutputKeepsWhatTheFileIs) {
  const bool root = geteuid() == 0;
  const uid_t nobody = 65534;
  struct Case {
    const char* what;
    std::string name;                                  // what -o names
    std::function<void(const std::string& folder)> make;
    bool asNobody;
    bool needsRoot;
  };
  const std::string longName = std::string(251, 'n') + ".png";
  const Case cases[] = {
      {"a name of 255 characters", longName,
       [&](const std::string& f) { WriteOld(f + "/" + longName); }, false, false},
      {"a dangling link", "link.png", [](const std::string& f) { EXPECT_EQ(symlink("made.png", (f + "/link.png").c_str()), 0); },
       false, false},
      {"hard links", "one.png",
       [](const std::string& f) {
         WriteOld(f + "/one.png");
         EXPECT_EQ(link((f + "/one.png").c_str(), (f + "/two.png").c_str()), 0);
       },
       false, false},
      {"another owner", "theirs.png",
       [&](const std::string& f) {
         WriteOld(f + "/theirs.png");
         EXPECT_EQ(chown((f + "/theirs.png").c_str(), nobody, nobody), 0);
       },
       false, true},
      {"a set-group-id bit", "setgid.png",
       [](const std::string& f) {
         WriteOld(f + "/setgid.png");
         chmod((f + "/setgid.png").c_str(), 02664);
       },
       false, false},
      {"a folder nobody may write", "shut/open.png",
       [&](const std::string& f) {
         mkdir((f + "/shut").c_str(), 0755);
         WriteOld(f + "/shut/open.png");
         EXPECT_EQ(chown((f + "/shut/open.png").c_str(), nobody, nobody), 0);
       },
       true, true},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && !root) continue;
    ScratchFolder folder;
    chmod(folder.path().c_str(), 0755);
    c.make(folder.path());
    const std::string target = folder.File(c.name);
    struct stat before = {}, after = {};
    const bool existed = stat(target.c_str(), &before) == 0;
    Child::Options options;
    options.output = folder.File("messages");
    if (c.asNobody) {
      options.inChild = [] {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
      };
    }
    Child run({kBinary, "-o", target, "x"}, options);
    EXPECT_EQ(run.Wait(15000), 0) << c.what << ": " << ReadFileText(options.output);
    ASSERT_EQ(stat(target.c_str(), &after), 0) << c.what;
    EXPECT_EQ(DecodePng(ReadFileBytes(target)).colourType, PNG_COLOR_TYPE_PALETTE) << c.what;
    if (existed) {
      EXPECT_EQ(after.st_uid, before.st_uid) << c.what;
      EXPECT_EQ(after.st_gid, before.st_gid) << c.what;
      EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    }
    struct stat named;
    if (c.name == "link.png") {
      EXPECT_TRUE(lstat(target.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) << "the link stays a link";
      EXPECT_EQ(stat(folder.File("made.png").c_str(), &named), 0) << "its target is made";
    }
    if (c.name == "one.png") {
      EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
      EXPECT_EQ(ReadFileBytes(folder.File("two.png")), ReadFileBytes(target)) << "both names, one file";
    }
    ProcessResult left = RunProgram({"/usr/bin/find", folder.path(), "-name", "*.png.*"}, Child::Options{}, 10000);
    EXPECT_EQ(left.out, "") << c.what << ": nothing beside it";
  }
}

// A pipe, a device or a link named as the output stays what it is: the
// picture goes through it, not over it (renaming a finished file over
// /dev/null, as root, would replace the device with that file).
TEST(RenderCommand, OutputThroughPipesAndLinks) {
  ScratchFolder folder;
  std::string fifo = folder.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ProcessResult piped = RunProgram({"/bin/sh", "-c", "cat \"$1\" > \"$2\" & \"$0\" -o \"$1\" x; s=$?; wait; exit $s",
                                    kBinary, fifo, folder.File("copy")},
                                   Child::Options{}, 30000);
  EXPECT_EQ(piped.status, 0) << piped.err;
  struct stat kind;
  ASSERT_EQ(stat(fifo.c_str(), &kind), 0);
  EXPECT_TRUE(S_ISFIFO(kind.st_mode));
  EXPECT_EQ(DecodePng(ReadFileBytes(folder.File("copy"))).colourType, PNG_COLOR_TYPE_PALETTE);

  folder.Write("real.png", Bytes{'o', 'l', 'd'});
  std::string link = folder.File("link.png");
  ASSERT_EQ(symlink(folder.File("real.png").c_str(), link.c_str()), 0);
  EXPECT_EQ(Render({"-o", link, "x"}).status, 0);
  ASSERT_EQ(lstat(link.c_str(), &kind), 0);
  EXPECT_TRUE(S_ISLNK(kind.st_mode));
  EXPECT_EQ(DecodePng(ReadFileBytes(folder.File("real.png"))).colourType, PNG_COLOR_TYPE_PALETTE);
}

// Wrapping and alignment, compared with the same lines broken by hand.
TEST(RenderCommand, WrapAndAlign) {
  tfx_font* vga = tfx_font_builtin("vga");
  tfx_font* font = vga;
  auto width = [&](const char* text) { return tfx_measure(font, TFX_FLAT, text, strlen(text)).width; };
  auto picture = [&](const std::string& text, uint32_t wrap, uint8_t align) {
    RenderSettings s = {font, TFX_FLAT, 90, align, wrap, 0, 1, -1, nullptr, 0, 0, nullptr};
    RenderPlan plan;
    EXPECT_EQ(PlanRender(&s, text.data(), text.size(), &plan), kRenderOk);
    std::vector<uint64_t> memory(plan.workspaceBytes / 8 + 1);
    IndexedPicture canvas;
    ComposePicture(&s, text.data(), text.size(), memory.data(), &canvas);
    std::string pixels;
    for (uint32_t y = 0; y < canvas.height; ++y) {
      for (uint32_t x = 0; x < canvas.width; ++x) pixels += canvas.pixels[y * canvas.stride + x] == 90 ? '#' : '.';
      pixels += '\n';
    }
    return pixels;
  };
  struct Case {
    const char* text;
    int wrap;
    const char* asLines;
  } cases[] = {
      {"aa bb cc", width("aa bb"), "aa bb\ncc"},
      {"aa bb cc", width("aa bb") - 1, "aa\nbb\ncc"},
      {"aa   bb", width("aa"), "aa\nbb"},
      {"abcdef", width("abc"), "abc\ndef"},
      {"abcdef gh", width("abc"), "abc\ndef\ngh"},
      {"W", 1, "W"},
      {"ñandú ñu", width("ñandú"), "ñandú\nñu"},
      {"aa bb\ncc dd", width("aa bb"), "aa bb\ncc dd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picture(c.text, uint32_t(c.wrap), kAlignLeft), picture(c.asLines, 0, kAlignLeft)) << c.text;
  }
  // Glyphs placed by their own metrics (Debian's Helvetica, whose "j"
  // reaches left past its pen and "f" right past its advance) wrap by
  // their lit pixels too.
  const Bytes helvetica = ReadFileBytes("/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz");
  int error;
  if (tfx_font* proportional = helvetica.empty() ? nullptr : tfx_font_load(helvetica.data(), helvetica.size(), &error)) {
    font = proportional;
    const Case placed[] = {
        {"Wij fj ff", width("Wij fj"), "Wij fj\nff"},
        {"Wij fj ff", width("Wij fj") - 1, "Wij\nfj ff"},
        {"fjfjfj", width("fjf"), "fjf\njfj"},
    };
    for (const Case& c : placed) {
      EXPECT_EQ(picture(c.text, uint32_t(c.wrap), kAlignLeft), picture(c.asLines, 0, kAlignLeft)) << c.text;
    }
    font = vga;
    tfx_font_free(proportional);
  }
  // A line of a large text, which may be all of it, wraps as the same
  // lines broken by hand, with or without spaces to break at (the search
  // for the break measures only what fits, not all that follows).
  auto plan = [&](const std::string& text, uint32_t wrap) {
    RenderSettings s = {vga, TFX_FLAT, 90, kAlignLeft, wrap, 0, 1, -1, nullptr, 0, 0, nullptr};
    RenderPlan p;
    EXPECT_EQ(PlanRender(&s, text.data(), text.size(), &p), kRenderOk);
    return std::make_pair(p.width, p.height);
  };
  for (const char* word : {"ab ", "x"}) {
    std::string line, byHand, piece;
    for (int i = 0; i < 30000; ++i) line += word;
    const int fitting = width(std::string(strlen(word) == 1 ? 80 : 79, 'x').c_str());
    for (int i = 0; i < 30000; ++i) {
      std::string longer = piece + word;
      if (!piece.empty() && width(longer.substr(0, longer.find_last_not_of(' ') + 1).c_str()) > fitting) {
        byHand += piece.substr(0, piece.find_last_not_of(' ') + 1) + "\n";
        longer = word;
      }
      piece = longer;
    }
    byHand += piece;
    EXPECT_EQ(plan(line, uint32_t(fitting)), plan(byHand, 0)) << word;
  }
  // Each line's lit columns within the widest: the same pen on the left,
  // centred rounding left, flush on the right.
  auto columns = [&](const std::string& pixels, int line) {
    int row = 0, first = 1 << 30, last = -1;
    for (size_t i = 0, x = 0; i < pixels.size(); ++i, ++x) {
      if (pixels[i] == '\n') {
        ++row;
        x = size_t(-1);
        continue;
      }
      if (row / 16 == line && pixels[i] == '#') {
        first = std::min(first, int(x));
        last = std::max(last, int(x));
      }
    }
    return std::make_pair(first, last);
  };
  // "|" and "m" light rows 0-15 of their 16-row lines in the vga font, so
  // both lines' rows stay whole in the canvas.
  tfx_box bar = tfx_measure(vga, TFX_FLAT, "|", 1), wide = tfx_measure(vga, TFX_FLAT, "mmmm", 4);
  std::string left = picture("|\nmmmm", 0, kAlignLeft);
  std::string centre = picture("|\nmmmm", 0, kAlignCentre);
  std::string right = picture("|\nmmmm", 0, kAlignRight);
  int shift = std::min(bar.x, wide.x);
  EXPECT_EQ(columns(left, 0).first, bar.x - shift);
  EXPECT_EQ(columns(left, 1).first, wide.x - shift);
  EXPECT_EQ(columns(centre, 0).first, (wide.width - bar.width) / 2);
  EXPECT_EQ(columns(centre, 1).first, 0);
  EXPECT_EQ(columns(right, 0).second, wide.width - 1);
  EXPECT_EQ(columns(right, 1).second, wide.width - 1);
  // The centred styles are their style aligned to the centre.
  EXPECT_EQ(Render({"-s", "centred", "-o", "-", "|\nmmmm"}).out,
            Render({"-s", "shadowed", "-c", "26", "--align", "centre", "-o", "-", "|\nmmmm"}).out);
  tfx_font_free(vga);
}

// A cell of -E ansi text decoded: the colours its SGRs leave and its glyph.
struct TerminalState {
  int64_t foreground = -1, background = -1;  // -1 the terminal's own; else 0xRRGGBB or a colour number
};

// Decodes -E ansi text back to pixels of width x height: each pixel the
// colour of its half of the cell, -1 where the terminal's own background
// shows. Colour numbers (38;5;n, 30-37 ...) are kept as numbers.
std::vector<int64_t> DecodeCells(const std::string& text, unsigned width, unsigned height) {
  std::vector<int64_t> pixels(size_t{width} * height, -2);
  TerminalState state;
  unsigned x = 0, row = 0;
  auto put = [&](int64_t top, int64_t bottom) {
    if (x < width && 2 * row < height) pixels[2 * row * width + x] = top;
    if (x < width && 2 * row + 1 < height) pixels[(2 * row + 1) * width + x] = bottom;
    ++x;
  };
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "\x1b[") == 0) {
      size_t end = text.find('m', i);
      std::vector<int> p;
      std::string body = text.substr(i + 2, end - i - 2);
      for (size_t at = 0; at <= body.size();) {
        size_t semi = body.find(';', at);
        if (semi == std::string::npos) semi = body.size();
        p.push_back(atoi(body.substr(at, semi - at).c_str()));
        at = semi + 1;
      }
      for (size_t k = 0; k < p.size(); ++k) {
        int v = p[k];
        if (v == 0) state = TerminalState{};
        if (v == 39) state.foreground = -1;
        if (v == 49) state.background = -1;
        if ((v == 38 || v == 48) && p[k + 1] == 2) {
          (v == 38 ? state.foreground : state.background) = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
          k += 4;
        } else if ((v == 38 || v == 48) && p[k + 1] == 5) {
          (v == 38 ? state.foreground : state.background) = p[k + 2];
          k += 2;
        } else if (v >= 30 && v <= 37) {
          state.foreground = v - 30;
        } else if (v >= 90 && v <= 97) {
          state.foreground = v - 90 + 8;
        } else if (v >= 40 && v <= 47) {
          state.background = v - 40;
        } else if (v >= 100 && v <= 107) {
          state.background = v - 100 + 8;
        }
      }
      i = end + 1;
    } else if (text.compare(i, 3, "\u2580") == 0) {
      put(state.foreground, state.background);
      i += 3;
    } else if (text.compare(i, 3, "\u2584") == 0) {
      put(state.background, state.foreground);
      i += 3;
    } else if (text.compare(i, 3, "\u2588") == 0) {
      put(state.foreground, state.foreground);
      i += 3;
    } else if (text[i] == ' ') {
      put(state.background, state.background);
      ++i;
    } else if (text[i] == '\n') {
      EXPECT_EQ(state.foreground, -1);
      EXPECT_EQ(state.background, -1);
      while (x < width) put(-1, -1);
      x = 0;
      ++row;
      ++i;
    } else {
      ADD_FAILURE() << "unexpected byte " << int(text[i]) << " at " << i;
      ++i;
    }
  }
  EXPECT_EQ(row, (height + 1) / 2);
  return pixels;
}

TEST(RenderCommand, AnsiTextShowsThePngsPixels) {
  for (const StyleCase& style : kStyles) {
    SCOPED_TRACE(style.name);
    // An odd height too: the bottom half of the last row is the terminal's.
    for (const char* margin : {"0", "1"}) {
      std::string file = Render({"-s", style.name, "--margin", margin, "-o", "-", "Canción, ¿qué?"}).out;
      Decoded png = DecodePng(Bytes(file.begin(), file.end()));
      ProcessResult ansi = Render({"-s", style.name, "--margin", margin, "-E", "ansi", "Canción, ¿qué?"});
      ASSERT_EQ(ansi.status, 0);
      std::vector<int64_t> cells = DecodeCells(ansi.out, png.width, png.height);
      ASSERT_EQ(cells.size(), png.argb.size());
      size_t wrong = 0;
      for (size_t i = 0; i < cells.size(); ++i) {
        uint32_t c = png.argb[i];
        int64_t want = c >> 24 == 0 ? -1 : int64_t(c & 0xFFFFFF);
        if (cells[i] != want && wrong == 0) {
          ADD_FAILURE() << "first at " << i % png.width << "," << i / png.width << ": " << std::hex << cells[i]
                        << " for " << want;
        }
        wrong += cells[i] != want;
      }
      EXPECT_EQ(wrong, 0u);
    }
  }
}

// The text is handed out in pieces as it is made, the same bytes as made
// whole, rows longer than a piece too; so the command, writing it that way,
// needs memory for the picture only, where the text of a picture of dense
// gradients is 17 bytes a pixel (the limit is not for a sanitizer's shadow
// memory).
TEST(RenderCommand, AnsiTextIsWrittenAsItIsMade) {
  tfx_font* vga = tfx_font_builtin("vga");
  RenderSettings s = {vga, TFX_SHADOWED, 24, kAlignLeft, 0, 0, 1, -1, nullptr, 0, 0, nullptr};
  std::vector<uint64_t> workspace;
  auto whole = [&](const std::string& text, AnsiColours colours, IndexedPicture* picture) {
    RenderPlan plan;
    EXPECT_EQ(PlanRender(&s, text.data(), text.size(), &plan), kRenderOk);
    workspace.assign(plan.workspaceBytes / 8 + 1, 0);
    std::string out(plan.ansiMostBytes, 0);
    out.resize(RenderAnsi(&s, text.data(), text.size(), colours, workspace.data(), &out[0], out.size()));
    EXPECT_TRUE(ComposeAnsiPicture(&s, text.data(), text.size(), colours, workspace.data(), picture));
    return out;
  };
  for (AnsiColours colours : {kAnsiTruecolour, kAnsi16, kAnsiNone}) {
    for (const char* text : {"¡Hola!\nmundo", "A line of text whose row of cells is longer than one piece"}) {
      IndexedPicture picture;
      std::string made = whole(text, colours, &picture);
      std::string pieces;
      size_t largest = 0;
      auto append = [](const uint8_t* piece, size_t length, void* to) {
        static_cast<std::string*>(to)->append(reinterpret_cast<const char*>(piece), length);
      };
      StreamAnsi(picture, colours, append, &pieces);
      EXPECT_EQ(pieces, made) << text;
      // Pieces no larger than the encoder's buffer, whatever the width.
      auto largestPiece = [](const uint8_t*, size_t length, void* to) {
        size_t& most = *static_cast<size_t*>(to);
        if (length > most) most = length;
      };
      StreamAnsi(picture, colours, largestPiece, &largest);
      EXPECT_LE(largest, kAnsiPieceBytes);
    }
  }
#if !defined(__SANITIZE_ADDRESS__)
  auto limitData = [] {
    rlimit limit = {32u << 20, 32u << 20};
    setrlimit(RLIMIT_DATA, &limit);
  };
  ScratchFolder folder;
  std::string dense;
  for (int line = 0; line < 20; ++line) {
    for (int i = 0; i < 1000; ++i) dense += "\u2588";
    dense += "\n";
  }
  Child::Options options;
  options.inChild = limitData;
  std::vector<std::string> argv = {kBinary, "-E", "ansi", "-o", folder.File("banner.txt"), dense};
  ProcessResult r = RunProgram(argv, options, 60000);
  ASSERT_EQ(r.status, 0) << r.err;
  IndexedPicture picture;
  std::string expected = whole(dense, kAnsiTruecolour, &picture);
  EXPECT_GT(expected.size(), size_t{40} << 20);
  EXPECT_TRUE(ReadFileText(folder.File("banner.txt")) == expected);
#endif
  tfx_font_free(vga);
}

TEST(RenderCommand, FewerColoursForOlderTerminals) {
  // Colours the 256 and 16 tables hold map to themselves; greys to greys.
  struct Case {
    uint32_t rgb;
    int nearest256, nearest16;
  } cases[] = {
      {0x000000, 16, 0},   {0xFFFFFF, 231, 15}, {0xFF0000, 196, 9},  {0x00FF00, 46, 10},
      {0x0000FF, 21, 4},  {0x808080, 244, 8},  {0x5F87AF, 67, -1},  {0xCD0000, 160, 1},
      {0x121212, 233, 0},  {0xE4E4E4, 254, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestXterm256(c.rgb), c.nearest256) << std::hex << c.rgb;
    if (c.nearest16 >= 0) {
      EXPECT_EQ(NearestXterm16(c.rgb), c.nearest16) << std::hex << c.rgb;
    }
  }
  // The whole picture in 256 and 16 colours: every cell's colour is the
  // nearest of its pixel's.
  std::string out = Render({"-s", "italic", "-o", "-", "Hola"}).out;
  Decoded png = DecodePng(Bytes(out.begin(), out.end()));
  for (const char* colours : {"256", "16"}) {
    ProcessResult ansi = Render({"-s", "italic", "-E", "ansi", "--colors", colours, "Hola"});
    ASSERT_EQ(ansi.status, 0);
    std::vector<int64_t> cells = DecodeCells(ansi.out, png.width, png.height);
    size_t wrong = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      uint32_t c = png.argb[i];
      uint32_t rgb = c & 0xFFFFFF;
      int64_t want = c >> 24 == 0 ? -1 : strcmp(colours, "256") == 0 ? NearestXterm256(rgb) : NearestXterm16(rgb);
      wrong += cells[i] != want;
    }
    EXPECT_EQ(wrong, 0u) << colours;
  }
  // utf8: the same cells without colour.
  ProcessResult plain = Render({"-s", "quad", "-E", "utf8", "I"});
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
  EXPECT_NE(plain.out.find("\u2588"), std::string::npos);
}

// The colours people write, in every style: the PNG and -E ansi agree
// pixel for pixel, and each fill shows the colours it says.
TEST(RenderCommand, ColoursAsPeopleWriteThemInEveryStyle) {
  const struct {
    std::vector<std::string> options;
    std::function<void(const std::map<uint32_t, int>&)> check;  // the opaque colours and their counts
  } fills[] = {
      {{"-c", "red"}, [](const std::map<uint32_t, int>& c) {
         for (const auto& [colour, n] : c) EXPECT_TRUE(colour == 0xFFFF0000 || colour == 0xFF000000) << std::hex << colour;
         EXPECT_EQ(c.count(0xFFFF0000), 1u);
       }},
      {{"-c", "#ff8800", "--shadow", "navy"}, [](const std::map<uint32_t, int>& c) {
         for (const auto& [colour, n] : c) EXPECT_TRUE(colour == 0xFFFF8800 || colour == 0xFF000080) << std::hex << colour;
       }},
      {{"--gradient", "red,yellow,#00f"}, [](const std::map<uint32_t, int>& c) {
         // Red to yellow on the glyphs' upper half, yellow to blue below.
         int upper = 0, lower = 0;
         for (const auto& [colour, n] : c) {
           upper += (colour & 0xFF00FF) == 0xFF0000;
           lower += (colour & 0xFF) > 0x80;
         }
         EXPECT_GT(upper, 2);
         EXPECT_GT(lower, 2);
       }},
      {{"--rainbow"}, [](const std::map<uint32_t, int>& c) {
         // Once round the hues, from red at the text's top-left corner.
         int reds = 0, greens = 0, blues = 0;
         for (const auto& [colour, n] : c) {
           reds += (colour & 0xFF00FF) == 0xFF0000;
           greens += (colour & 0x80FF80) == 0x00FF00;
           blues += (colour & 0x8080FF) == 0x0000FF;
         }
         EXPECT_GT(reds * greens * blues, 0);
         EXPECT_GT(c.size(), 12u);
       }},
      {{"--outline", "white:2", "-c", "0,0,255"}, [](const std::map<uint32_t, int>& c) {
         EXPECT_GT(c.at(0xFFFFFFFF), c.at(0xFF0000FF)) << "more outline than letter";
       }},
      {{"--background", "#204060", "--outline", "yellow"}, [](const std::map<uint32_t, int>& c) {
         EXPECT_GT(c.at(0xFF204060), 0);
         EXPECT_GT(c.at(0xFFFFFF00), 0);
       }},
  };
  const std::string text = "Hola, mundo";
  for (const auto& fill : fills) {
    for (const StyleCase& style : kStyles) {
      std::vector<std::string> args = {"-s", style.name, "--margin", "1"};
      args.insert(args.end(), fill.options.begin(), fill.options.end());
      std::string shown = style.name;
      for (const std::string& option : fill.options) shown += " " + option;
      SCOPED_TRACE(shown);
      std::vector<std::string> png = args, ansi = args;
      png.insert(png.end(), {"-o", "-", text});
      ansi.insert(ansi.end(), {"-E", "ansi", text});
      ProcessResult file = Render(png);
      ASSERT_EQ(file.status, 0) << file.err;
      Decoded d = DecodePng(Bytes(file.out.begin(), file.out.end()));
      ProcessResult cells = Render(ansi);
      ASSERT_EQ(cells.status, 0) << cells.err;
      std::vector<int64_t> decoded = DecodeCells(cells.out, d.width, d.height);
      std::map<uint32_t, int> colours;
      size_t wrong = 0;
      for (size_t i = 0; i < d.argb.size(); ++i) {
        const uint32_t c = d.argb[i];
        if (c >> 24) ++colours[c];
        wrong += decoded[i] != (c >> 24 == 0 ? -1 : int64_t(c & 0xFFFFFF));
      }
      EXPECT_EQ(wrong, 0u);
      fill.check(colours);
    }
  }
}

// A picture of more colours than a palette holds is a truecolour PNG; a
// backdrop of any PNG kind is the picture, the text placed on it.
TEST(RenderCommand, TruecolourAndTextPlacedOnABackdrop) {
  ScratchFolder folder;
  // A long rainbow: more than 256 hues.
  std::string wide(120, 'M');
  ProcessResult rainbow = Render({"--rainbow", "-s", "flat", "-o", "-", wide});
  Decoded r = DecodePng(Bytes(rainbow.out.begin(), rainbow.out.end()));
  EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
  std::map<uint32_t, int> hues;
  for (uint32_t c : r.argb) hues[c]++;
  EXPECT_GT(hues.size(), 256u);

  // An RGB picture of our own, a smooth field of colours, and an RGBA one
  // of the same, half transparent at the left, written by libpng.
  const unsigned W = 150, H = 90;
  auto writePng = [&](const std::string& name, bool alpha) {
    std::string path = folder.File(name);
    FILE* out = fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, W, H, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(W * 4);
    for (unsigned y = 0; y < H; ++y) {
      unsigned n = 0;
      for (unsigned x = 0; x < W; ++x) {
        row[n++] = uint8_t(x * 255 / W);
        row[n++] = uint8_t(y * 255 / H);
        row[n++] = uint8_t((x + y) * 7);
        if (alpha) row[n++] = x < W / 2 ? 128 : 255;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(out);
    return path;
  };
  const std::string photo = writePng("photo.png", false), glass = writePng("glass.png", true);
  Decoded under = DecodePng(ReadFileBytes(photo));
  // The text alone, transparent around it, and its size.
  ProcessResult alone = Render({"-c", "#ff8800", "-o", "-", "Hola"});
  Decoded text = DecodePng(Bytes(alone.out.begin(), alone.out.end()));
  const struct {
    std::vector<std::string> at;
    int x, y;  // where the text's top-left lands
  } places[] = {
      {{"--at", "10,20"}, 10, 20},
      {{"--at", "145,85"}, 145, 85},
      {{}, int(W - text.width) / 2, int(H - text.height) / 2},
      {{"--at", "south-east", "--margin", "3"}, int(W - text.width - 3), int(H - text.height - 3)},
      {{"--at", "north-west"}, 0, 0},
  };
  for (const auto& place : places) {
    std::vector<std::string> args = {"-c", "#ff8800", "--backdrop", photo, "-o", "-"};
    args.insert(args.end(), place.at.begin(), place.at.end());
    args.push_back("Hola");
    ProcessResult run = Render(args);
    ASSERT_EQ(run.status, 0) << run.err;
    Decoded d = DecodePng(Bytes(run.out.begin(), run.out.end()));
    ASSERT_EQ(d.width, W);
    ASSERT_EQ(d.height, H);
    EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_RGB) << "more than 256 colours, all opaque";
    size_t wrong = 0;
    for (unsigned y = 0; y < H; ++y) {
      for (unsigned x = 0; x < W; ++x) {
        const int tx = int(x) - place.x, ty = int(y) - place.y;
        uint32_t want = under.argb[y * W + x];
        if (tx >= 0 && ty >= 0 && tx < int(text.width) && ty < int(text.height) && text.argb[ty * text.width + tx])
          want = text.argb[ty * text.width + tx];
        wrong += d.argb[y * W + x] != want;
      }
    }
    EXPECT_EQ(wrong, 0u) << (place.at.empty() ? "centred" : place.at[1]);
  }
  // The transparency of an RGBA backdrop stays where no text covers it.
  ProcessResult half = Render({"--backdrop", glass, "--at", "100,10", "-o", "-", "A"});
  Decoded h = DecodePng(Bytes(half.out.begin(), half.out.end()));
  EXPECT_EQ(h.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
  EXPECT_EQ(h.argb[0] >> 24, 128u);
  EXPECT_EQ(h.argb[W - 1] >> 24, 255u);
  // Tiling, asked for: the picture is the text's size, the photo repeated.
  ProcessResult tiled = Render({"--backdrop", photo, "--tile", "--margin", "2", "-o", "-", "Hola"});
  Decoded t = DecodePng(Bytes(tiled.out.begin(), tiled.out.end()));
  EXPECT_EQ(t.width, text.width + 4);
  EXPECT_EQ(t.argb[0], under.argb[0]);
}

// A font of 32 rows gets the whole ramp once: the demo's orange, 2 to 24,
// and nothing from past it.
TEST(RenderCommand, TallFontsRunTheWholeRamp) {
  const std::string terminus32 = "/usr/share/consolefonts/Lat15-Terminus32x16.psf.gz";
  if (access(terminus32.c_str(), R_OK) != 0) GTEST_SKIP() << terminus32 << " is not installed (console-setup-linux)";
  ProcessResult run = Render({"-f", terminus32, "-o", "-", "\u2588"});
  ASSERT_EQ(run.status, 0) << run.err;
  Decoded d = DecodePng(Bytes(run.out.begin(), run.out.end()));
  std::map<uint32_t, int> ramp;
  for (int i = 2; i <= 24; ++i) ramp[DefaultColour(uint8_t(i))] = i;
  std::map<int, int> steps;
  for (uint32_t c : d.argb) {
    if (c == 0 || c == DefaultColour(0)) continue;
    ASSERT_EQ(ramp.count(c), 1u) << std::hex << c << " is no colour of the ramp";
    steps[ramp[c]]++;
  }
  EXPECT_EQ(steps.size(), 23u) << "every step of the ramp";
}

// What a run writes to a pseudo-terminal of 100 columns that answers no
// question, with the terminal's size as its environment says.
std::string InTerminal(std::vector<std::string> arguments, int* status, const char* term = "xterm-256color") {
  arguments.insert(arguments.begin(), kBinary);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  winsize size = {30, 100, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", term, 1);
    unsetenv("COLORTERM");
    unsetenv("TMUX");
    unsetenv("STY");
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string out;
  char buffer[65536];
  for (;;) {
    pollfd fd = {master, POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0) break;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, size_t(n));
  }
  close(master);
  waitpid(pid, status, 0);
  *status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  return out;
}

// One colour rule at every depth: -E ansi's text and -E term's cells (in
// a pseudo-terminal) are the same cells, each the rule's colour of the
// PNG's pixel, and -E utf8 lights the same pixels, for pictures of many
// colours.
TEST(RenderCommand, TextAndTerminalCellsAgreeAtEachDepth) {
  const std::vector<std::vector<std::string>> pictures = {
      {"-s", "italic", "--rainbow", "Hola, mundo"},
      {"-s", "bold", "--gradient", "gold,#3060ff,seagreen", "--outline", "white", "Bienvenido"},
      {"-s", "shadowed", "Canci\u00f3n"},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture[1] + " " + picture[2]);
    std::vector<std::string> png = {"-o", "-"};
    png.insert(png.end(), picture.begin(), picture.end());
    std::string file = Render(png).out;
    Decoded d = DecodePng(Bytes(file.begin(), file.end()));
    ASSERT_GT(d.width, 0u);
    for (const char* depth : {"truecolor", "256", "16"}) {
      SCOPED_TRACE(depth);
      std::vector<std::string> args = {"--colors", depth};
      args.insert(args.end(), picture.begin(), picture.end());
      std::vector<std::string> ansi = {"-E", "ansi"};
      ansi.insert(ansi.end(), args.begin(), args.end());
      ProcessResult text = Render(ansi);
      ASSERT_EQ(text.status, 0) << text.err;
      int status;
      std::vector<std::string> term = {"-E", "term"};
      term.insert(term.end(), args.begin(), args.end());
      std::string shown = InTerminal(term, &status);
      ASSERT_EQ(status, 0);
      // The cells after the terminal's questions, without the CRs of CR LF.
      size_t cells = shown.find("\x1b[c");
      ASSERT_NE(cells, std::string::npos);
      std::string drawn;
      for (size_t i = cells + 3; i < shown.size(); ++i)
        if (shown[i] != '\r') drawn += shown[i];
      std::vector<int64_t> fromText = DecodeCells(text.out, d.width, d.height);
      std::vector<int64_t> fromTerminal = DecodeCells(drawn, d.width, d.height);
      size_t wrong = 0, disagree = 0;
      for (size_t i = 0; i < d.argb.size(); ++i) {
        const uint32_t c = d.argb[i], rgb = c & 0xFFFFFF;
        const int64_t want = c >> 24 == 0                 ? -1
                             : strcmp(depth, "256") == 0 ? NearestXterm256(rgb)
                             : strcmp(depth, "16") == 0  ? NearestXterm16(rgb)
                                                         : int64_t(rgb);
        wrong += fromText[i] != want;
        disagree += fromTerminal[i] != fromText[i];
      }
      EXPECT_EQ(wrong, 0u);
      EXPECT_EQ(disagree, 0u);
    }
    // utf8: the same pixels lit, without colour.
    std::vector<std::string> utf8 = {"-E", "utf8"};
    utf8.insert(utf8.end(), picture.begin(), picture.end());
    std::string plain = Render(utf8).out;
    size_t lit = 0, row = 0, x = 0, wrong = 0;
    for (size_t i = 0; i < plain.size();) {
      int top = -1, bottom = -1;
      if (plain.compare(i, 3, "\u2588") == 0) top = bottom = 1, i += 3;
      else if (plain.compare(i, 3, "\u2580") == 0) top = 1, bottom = 0, i += 3;
      else if (plain.compare(i, 3, "\u2584") == 0) top = 0, bottom = 1, i += 3;
      else if (plain[i] == ' ') top = bottom = 0, ++i;
      else if (plain[i] == '\n') {
        // The cells left out after the row's last lit one are unlit.
        for (; x < d.width; ++x)
          for (size_t y = 2 * row; y < 2 * row + 2 && y < d.height; ++y) wrong += d.argb[y * d.width + x] >> 24 != 0;
        ++row, x = 0, ++i;
        continue;
      } else {
        ADD_FAILURE() << "byte " << int(plain[i]);
        break;
      }
      for (int half = 0; half < 2; ++half) {
        const size_t y = 2 * row + half;
        if (y >= d.height || x >= d.width) continue;
        const bool on = (half ? bottom : top) == 1;
        lit += on;
        wrong += on != (d.argb[y * d.width + x] >> 24 != 0);
      }
      ++x;
    }
    EXPECT_GT(lit, 0u);
    EXPECT_EQ(wrong, 0u);
  }
}

// Ctrl-C while the terminal is asked what it draws (echo and line editing
// off, a terminal that never answers): the run ends by the signal, and the
// terminal has its settings back.
TEST(RenderCommand, CtrlCWhileAskingTheTerminalGivesItsSettingsBack) {
  winsize size = {30, 100, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("TMUX");
    unsetenv("STY");
    execl(kBinary.c_str(), kBinary.c_str(), "-E", "term", "hola", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  termios before;
  ASSERT_EQ(tcgetattr(master, &before), 0);
  std::string out;
  char buffer[4096];
  while (out.find("\x1b[c") == std::string::npos) {
    pollfd fd = {master, POLLIN, 0};
    ASSERT_GT(poll(&fd, 1, 10000), 0) << "never asked: " << out;
    ssize_t n = read(master, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    out.append(buffer, size_t(n));
  }
  ASSERT_EQ(kill(pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  termios after;
  ASSERT_EQ(tcgetattr(master, &after), 0);
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON), tcflag_t(ECHO | ICANON));
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  close(master);
}

// On a terminal the picture is drawn (cells where the terminal says
// nothing of kitty or sixel), wrapped at its width, and a PNG is refused.
TEST(RenderCommand, OnATerminal) {
  int status;
  std::string shown = InTerminal({"-s", "quad", "hola"}, &status);
  EXPECT_EQ(status, 0);
  // The questions go out first; each row ends with CR LF, to which the
  // pseudo-terminal's line discipline adds a CR.
  size_t cells = shown.find("\x1b[c");
  ASSERT_NE(cells, std::string::npos) << "no device attributes asked";
  std::string text;
  for (size_t i = cells + 3; i < shown.size(); ++i) {
    if (shown[i] != '\r') text += shown[i];
  }
  shown = text;
  std::string file = Render({"-s", "quad", "-o", "-", "hola"}).out;
  Decoded png = DecodePng(Bytes(file.begin(), file.end()));
  std::vector<int64_t> pixels = DecodeCells(shown, png.width, png.height);
  size_t wrong = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint32_t c = png.argb[i];
    wrong += pixels[i] != (c >> 24 == 0 ? -1 : int64_t(c & 0xFFFFFF));
  }
  EXPECT_EQ(wrong, 0u);

  // 100 columns are 100 pixels across: six quadruple letters a line.
  std::string wrapped = InTerminal({"-s", "quad", "holahola"}, &status);
  EXPECT_EQ(status, 0);
  std::string twoLines = Render({"-s", "quad", "-w", "100", "-o", "-", "holahola"}).out;
  std::string oneLine = Render({"-s", "quad", "-o", "-", "holahola"}).out;
  Decoded wrappedPng = DecodePng(Bytes(twoLines.begin(), twoLines.end()));
  EXPECT_GT(wrappedPng.height, DecodePng(Bytes(oneLine.begin(), oneLine.end())).height);
  EXPECT_EQ(std::count(wrapped.begin(), wrapped.end(), '\n'), long((wrappedPng.height + 1) / 2));
  // The width is the scaled picture's: at twice the size, twice the width
  // wraps the same.
  std::string doubled = Render({"-s", "quad", "-w", "200", "--scale", "2", "-o", "-", "holahola"}).out;
  EXPECT_EQ(DecodePng(Bytes(doubled.begin(), doubled.end())).height, 2 * wrappedPng.height);

  // A picture wider than the terminal (a letter 105 pixels across in 100
  // columns) is cut at the terminal's right edge, not wrapped onto the
  // rows below.
  std::string wide = InTerminal({"-s", "flat", "--scale", "15", "W"}, &status);
  EXPECT_EQ(status, 0);
  size_t wideCells = wide.find("\x1b[c");
  ASSERT_NE(wideCells, std::string::npos);
  std::string wideText;
  for (size_t i = wideCells + 3; i < wide.size(); ++i) {
    if (wide[i] != '\r') wideText += wide[i];
  }
  std::string wideFile = Render({"-s", "flat", "--scale", "15", "-o", "-", "W"}).out;
  Decoded widePng = DecodePng(Bytes(wideFile.begin(), wideFile.end()));
  ASSERT_GT(widePng.width, 100u);
  std::vector<int64_t> widePixels = DecodeCells(wideText, 100, widePng.height);
  size_t wideWrong = 0;
  for (unsigned y = 0; y < widePng.height; ++y) {
    for (unsigned x = 0; x < 100; ++x) {
      uint32_t c = widePng.argb[size_t(y) * widePng.width + x];
      wideWrong += widePixels[size_t(y) * 100 + x] != (c >> 24 == 0 ? -1 : int64_t(c & 0xFFFFFF));
    }
  }
  EXPECT_EQ(wideWrong, 0u);
  // No row of cells is longer than the terminal is wide.
  size_t longest = 0, cellsInRow = 0;
  for (size_t i = 0; i < wideText.size();) {
    if (wideText[i] == '\x1b') {
      size_t end = wideText.find('m', i);
      if (end == std::string::npos) break;
      i = end + 1;
    } else if (wideText[i] == '\n') {
      cellsInRow = 0;
      ++i;
    } else {
      longest = std::max(longest, ++cellsInRow);
      i += (wideText[i] & 0x80) ? 3 : 1;
    }
  }
  EXPECT_LE(longest, 100u);

  // Inside GNU screen, which garbles 24-bit codes, the cells come in 256
  // colours, as the demo's do; asked for, in 24 bits all the same.
  std::string screen = InTerminal({"-s", "flat", "hola"}, &status, "screen");
  EXPECT_EQ(status, 0);
  EXPECT_NE(screen.find("\x1b[38;5;"), std::string::npos);
  EXPECT_EQ(screen.find(";2;"), std::string::npos);
  EXPECT_NE(InTerminal({"-s", "flat", "--colors", "truecolor", "hola"}, &status, "screen").find("\x1b[38;2;"),
            std::string::npos);

  std::string refused = InTerminal({"-E", "png", "hola"}, &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(refused.find("terminal"), std::string::npos);
  EXPECT_EQ(refused.find("PNG\r\n\x1a"), std::string::npos);

  // -s list's pictures stop at the right edge ("centred-italic" is wider
  // than 100 columns), where the terminal would carry them to a new row.
  std::string list = InTerminal({"-s", "list"}, &status);
  EXPECT_EQ(status, 0);
  size_t widest = 0, across = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '\x1b') {
      i = list.find('m', i);
    } else if (list[i] == '\n') {
      widest = std::max(widest, across);
      across = 0;
    } else if ((static_cast<uint8_t>(list[i]) & 0xC0) != 0x80 && list[i] != '\r') {
      ++across;
    }
  }
  EXPECT_EQ(widest, 100u);
  // In the colours the terminal takes: rxvt without COLORTERM says nothing
  // of 24-bit ones.
  EXPECT_NE(list.find("38;2;"), std::string::npos);
  list = InTerminal({"-s", "list"}, &status, "rxvt-unicode-256color");
  EXPECT_NE(list.find("\x1b[38;5;"), std::string::npos);
  EXPECT_EQ(list.find("38;2;"), std::string::npos);
}

// In real terminals under Xvfb (xterm as a VT340 with sixel, kitty with
// its protocol), as a user types it at a prompt: the picture, a block of
// one colour, is drawn at its own size in pixels under the line before it,
// and the next line comes out below it.
class InARealTerminal : public ::testing::TestWithParam<PictureTerminal> {};

TEST_P(InARealTerminal, DrawsThePictureUnderThePrompt) {
  const PictureTerminal& t = GetParam();
  for (const char* tool : {"Xvfb", "xwd", t.command[0].c_str()}) {
    if (FindTool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
  // U+2588 is the vga font's full block: 8x16 pixels of light red (index
  // 12, 0xFF5555), four times larger as asked; then as large as it comes
  // by default, at least two of the terminal's rows (its cell's height as
  // the terminal tells its programs).
  for (const char* scale : {"--scale 4", ""}) {
  SCOPED_TRACE(*scale ? scale : "the default scale");
  XServer server;
  ASSERT_TRUE(server.Start("800x600x24")) << "Xvfb did not start";
  ScratchFolder folder;
  const std::string cell = folder.File("cell");
  std::string script = "printf 'above\\n'; env -u TMUX -u STY '" + kBinary +
                       "' -s flat --palette vga -c 12 " + scale + " '\u2588\u2588'; printf 'below\\n'; "
                       "/usr/bin/python3 -c 'import fcntl, struct, sys, termios; "
                       "print(*struct.unpack(\"HHHH\", fcntl.ioctl(1, termios.TIOCGWINSZ, bytes(8))))' > '" + cell +
                       "'; touch '" + folder.File("done") + "'; sleep 60";
  std::unique_ptr<Child> emulator = StartTerminal(server, t.command, t.environment, folder, {"/bin/sh", "-c", script});
  ASSERT_TRUE(WaitUntil([&] { return !ReadFileBytes(folder.File("done")).empty() || access(folder.File("done").c_str(), F_OK) == 0; }, 30000))
      << ReadFileText(folder.File("emulator.txt"));
  // Sixel's colours are in whole percents: near is the same.
  auto isRed = [](uint32_t c) {
    int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return r > 0xF0 && std::abs(g - 0x55) <= 4 && std::abs(b - 0x55) <= 4;
  };
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  RgbImage shot;
  for (int64_t deadline = NowMilliseconds() + 15000; NowMilliseconds() < deadline; SleepMilliseconds(200)) {
    shot = server.Shot("", folder.File("shot.xwd"));
    left = top = 1 << 30;
    right = bottom = -1;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        if (!isRed(shot.At(x, y))) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    const int side = right - left + 1;
    if (side == bottom - top + 1 && (*scale ? side == 64 : side >= 32 && side % 16 == 0)) break;
  }
  ASSERT_GE(right, 0) << "no picture on the screen";
  const int side = right - left + 1;
  EXPECT_EQ(bottom - top + 1, side);
  if (*scale) {
    EXPECT_EQ(side, 64);
  } else {
    EXPECT_EQ(side % 16, 0) << "a whole scale";
    unsigned rows = 0, columns = 0, width = 0, height = 0;
    std::string sizes = ReadFileText(cell);
    if (sscanf(sizes.c_str(), "%u %u %u %u", &rows, &columns, &width, &height) == 4 && rows > 0 && height > 0) {
      EXPECT_GE(side, int(2 * (height / rows))) << "a line less than two rows tall: " << sizes;
      EXPECT_LT(side - 16, int(2 * (height / rows))) << "larger than two rows need: " << sizes;
    } else {
      EXPECT_GE(side, 32) << sizes;
    }
  }
  // The text's colour: whatever is neither the background (the screen's
  // top-left corner, inside the window's margin) nor the picture.
  uint32_t background = shot.At(right + 8, top + 8);
  int textAbove = 0, textBelow = 0, textBeside = 0, over = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < std::min(shot.width, right + 200); ++x) {
      uint32_t c = shot.At(x, y);
      if (c == background || isRed(c)) continue;
      if (y < top) {
        ++textAbove;
      } else if (y > bottom) {
        ++textBelow;
      } else if (x > right + 2) {
        ++textBeside;
      } else if (x >= left && x <= right) {
        ++over;
      }
    }
  }
  EXPECT_GT(textAbove, 0) << "the line before the picture is gone";
  EXPECT_GT(textBelow, 0) << "the line after the picture is not below it";
  EXPECT_EQ(textBeside, 0) << "text right of the picture";
  EXPECT_EQ(over, 0) << "pixels of the picture overwritten";
  if (HasFailure()) ADD_FAILURE() << "the emulator said:\n" << ReadFileText(folder.File("emulator.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(Emulators, InARealTerminal, ::testing::ValuesIn(PictureTerminals()));

// Our deflate streams, as zlib inflates them, against zlib's own level 9.
TEST(RenderCommand, DeflateRoundTripsThroughZlib) {
  std::vector<Bytes> inputs;
  inputs.push_back({});
  inputs.push_back({42});
  inputs.push_back(Bytes(100000, 7));
  // Short enough for the fixed code, with literals of every code length.
  Bytes high;
  for (int i = 0; i < 60; ++i) high.push_back(uint8_t(130 + 2 * i));
  inputs.push_back(high);
  Bytes noise, letters, picture;
  uint32_t seed = 1;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245 + 12345;
    noise.push_back(uint8_t(seed >> 16));
    letters.push_back("abc"[(seed >> 16) % 3]);
  }
  for (int i = 0; i < 400000; ++i) picture.push_back(i % 321 < 100 ? uint8_t(i / 321 % 7) : 0);
  inputs.push_back(noise);
  inputs.push_back(letters);
  inputs.push_back(picture);
  inputs.push_back(DemoPicture());
  static DeflateWorkspace workspace;
  for (const Bytes& input : inputs) {
    Bytes ours(ZlibMostBytes(input.size()));
    size_t size = ZlibCompress(input.data(), input.size(), ours.data(), ours.size(), &workspace);
    ASSERT_GT(size, 0u);
    Bytes back(input.size() + 1);
    uLongf length = back.size();
    ASSERT_EQ(uncompress(back.data(), &length, ours.data(), size), Z_OK);
    back.resize(length);
    EXPECT_TRUE(back == input) << input.size();
    EXPECT_EQ(UpdateAdler32(1, input.data(), input.size()), adler32(1, input.data(), uInt(input.size())));
    EXPECT_EQ(UpdateCrc32(0, input.data(), input.size()), crc32(0, input.data(), uInt(input.size())));
    uLongf theirs = compressBound(input.size());
    Bytes zlibOut(theirs);
    compress2(zlibOut.data(), &theirs, input.data(), input.size(), 9);
    EXPECT_LE(size, theirs + theirs / 100 + 1) << input.size();
    // Too little room is a clean failure.
    EXPECT_EQ(ZlibCompress(input.data(), input.size(), ours.data(), size - 1, &workspace), 0u);
  }
}

// The library's tfx_render_png against the command: the same PNG bytes for
// the same settings, and the command's style names and defaults.
TEST(RenderCommand, LibraryRendersTheCommandsPng) {
  tfx_font* broadway = tfx_font_builtin("broadway");
  const struct {
    std::vector<std::string> arguments;
    const char* style;
    tfx_font* font;
    int colour, align, background;
    uint32_t wrap, margin, scale;
  } cases[] = {
      {{}, "shadowed", nullptr, -1, -1, -2, 0, 0, 1},
      {{"-s", "centred-italic", "-f", "broadway"}, "centred-italic", broadway, -1, -1, -2, 0, 0, 1},
      {{"-s", "quad", "-c", "200", "--margin", "3", "--scale", "2"}, "quad", nullptr, 200, -1, -2, 0, 3, 2},
      {{"-s", "flat", "--background", "7", "-w", "40", "--align", "right"}, "flat", nullptr, -1, TFX_ALIGN_RIGHT, 7, 40, 0, 1},
      {{"-s", "bold-centred", "--background", "0", "--scale", "3"}, "bold-centred", nullptr, -1, -1, 0, 0, 0, 3},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-E", "png", "¡Hola, mundo!\ndos"});
    ProcessResult r = Render(arguments);
    ASSERT_EQ(r.status, 0) << c.style << ": " << r.err;
    tfx_picture picture;
    ASSERT_EQ(tfx_picture_defaults(c.style, &picture), TFX_OK) << c.style;
    picture.font = c.font;
    if (c.colour >= 0) picture.colour = c.colour;
    if (c.align >= 0) picture.align = c.align;
    if (c.background > -2) picture.background = c.background;
    picture.wrap_width = c.wrap;
    picture.margin = c.margin;
    picture.scale = c.scale;
    const std::string text = "¡Hola, mundo!\ndos";
    uint8_t* png = nullptr;
    size_t size = 0;
    ASSERT_EQ(tfx_render_png(&picture, text.data(), text.size(), &png, &size), TFX_OK) << c.style;
    EXPECT_TRUE(std::string(reinterpret_cast<char*>(png), size) == r.out) << c.style;
    free(png);
    // The same picture as indices and a palette, and as the command's
    // terminal text.
    uint8_t* indices = nullptr;
    uint32_t width = 0, height = 0;
    uint8_t rgb[768];
    int transparent = -2;
    ASSERT_EQ(tfx_render_indices(&picture, text.data(), text.size(), &indices, &width, &height, rgb, &transparent),
              TFX_OK);
    Decoded d = DecodePng(Bytes(r.out.begin(), r.out.end()));
    ASSERT_EQ(d.width, width);
    ASSERT_EQ(d.height, height);
    size_t wrong = 0;
    for (size_t i = 0; i < size_t{width} * height; ++i) {
      const uint8_t* p = rgb + 3 * indices[i];
      wrong += d.argb[i] != (indices[i] == transparent ? 0 : 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2]);
    }
    EXPECT_EQ(wrong, 0u) << c.style;
    free(indices);
    arguments[arguments.size() - 2] = "ansi";
    ProcessResult ansi = Render(arguments);
    char* terminalText = nullptr;
    ASSERT_EQ(tfx_render_ansi(&picture, text.data(), text.size(), TFX_ANSI_TRUECOLOUR, &terminalText, &size), TFX_OK);
    EXPECT_EQ(std::string(terminalText, size), ansi.out) << c.style;
    free(terminalText);
  }
  // The names are the command's, and what is no style, colour or scale is
  // refused.
  std::string list = Render({"-s", "list"}).out;
  ASSERT_EQ(tfx_picture_style_count(), 10);
  for (int n = 0; n < tfx_picture_style_count(); ++n) {
    EXPECT_NE(list.find(tfx_picture_style_name(n)), std::string::npos) << tfx_picture_style_name(n);
  }
  EXPECT_EQ(tfx_picture_style_name(10), nullptr);
  tfx_picture picture;
  EXPECT_EQ(tfx_picture_defaults("wobbly", &picture), TFX_ERROR_ARGUMENT);
  ASSERT_EQ(tfx_picture_defaults("shadowed", &picture), TFX_OK);
  uint8_t* png = nullptr;
  size_t size = 0;
  const struct {
    void (*spoil)(tfx_picture*);
  } refusals[] = {
      {[](tfx_picture* p) { p->scale = 0; }},       {[](tfx_picture* p) { p->scale = 65; }},
      {[](tfx_picture* p) { p->colour = 256; }},    {[](tfx_picture* p) { p->align = 3; }},
      {[](tfx_picture* p) { p->background = -2; }}, {[](tfx_picture* p) { p->style = tfx_style(7); }},
      {[](tfx_picture* p) { p->size = 8; }},
  };
  for (const auto& refusal : refusals) {
    tfx_picture spoilt = picture;
    refusal.spoil(&spoilt);
    EXPECT_EQ(tfx_render_png(&spoilt, "a", 1, &png, &size), TFX_ERROR_ARGUMENT);
  }
  EXPECT_EQ(png, nullptr);
  tfx_font_free(broadway);
}

// The same picture through each compressor and filter reads back, through
// libpng, as the same pixels; a file that does not fit is no file.
TEST(RenderCommand, PngWriterCompressorsAndFilters) {
  Bytes pixels = DemoPicture();
  uint8_t rgb[768];
  for (int i = 0; i < 768; ++i) rgb[i] = uint8_t(i * 7);
  // A last row unlike the one above it, which "up" must take from the row
  // as it was, not as it was filtered.
  for (int x = 0; x < 320; ++x) pixels[199 * 320 + x] = uint8_t(x);
  IndexedPicture picture = {pixels.data(), 320, 200, 320, rgb, 8, -1};
  static DeflateWorkspace workspace;
  PngCompressor native;
  ASSERT_TRUE(OpenNativeCompressor(&native));
  for (PngCompressor compressor : {OwnDeflate(&workspace), native}) {
    for (PngFilter filter : {kPngFilterNone, kPngFilterUp}) {
      SCOPED_TRACE(std::string(compressor.context == &workspace ? "own" : "native") + " filter " +
                   std::to_string(filter));
      Bytes scratch(PngScratchBytes(320, 200));
      Bytes file(PngMostBytes(320, 200, compressor));
      size_t size = WritePng(picture, scratch.data(), compressor, file.data(), file.size(), filter);
      ASSERT_GT(size, 0u);
      file.resize(size);
      Decoded d = DecodePng(file);
      ASSERT_EQ(d.argb.size(), 64000u);
      for (size_t i = 0; i < 64000; ++i) {
        const uint8_t* c = rgb + 3 * pixels[i];
        ASSERT_EQ(d.argb[i], 0xFF000000u | uint32_t{c[0]} << 16 | c[1] << 8 | c[2]) << i;
      }
      EXPECT_EQ(WritePng(picture, scratch.data(), compressor, file.data(), size - 1, filter), 0u);
    }
  }
  CloseNativeCompressor(&native);
}

}  // namespace

namespace {

void AppendBytes(const uint8_t* bytes, size_t count, void* context) {
  static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + count);
}

}  // namespace

// Whole deflate streams opened to the next and joined (stored, fixed and
// dynamic blocks, as zlib makes them at its levels 0, 1 and 9) inflate, by
// zlib, to their inputs joined.
TEST(RenderCommand, DeflateStreamsJoin) {
  Bytes joined, expected, noise;
  uint32_t seed = 7;
  for (int i = 0; i < 70000; ++i) {
    seed = seed * 1103515245 + 12345;
    noise.push_back(uint8_t(seed >> 16) & 0x1F);
  }
  const struct {
    int level;
    Bytes input;
  } pieces[] = {{9, Bytes(noise.begin(), noise.begin() + 40000)}, {0, Bytes(70000, 3)}, {1, Bytes{1, 2, 3}},
                {9, noise}, {1, Bytes{}}, {9, Bytes(5000, 9)}};
  for (size_t i = 0; i < std::size(pieces); ++i) {
    z_stream z = {};
    ASSERT_EQ(deflateInit2(&z, pieces[i].level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes raw(deflateBound(&z, pieces[i].input.size()) + 5);
    z.next_in = const_cast<uint8_t*>(pieces[i].input.data());
    z.avail_in = uInt(pieces[i].input.size());
    z.next_out = raw.data();
    z.avail_out = uInt(raw.size() - 5);
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    size_t size = raw.size() - 5 - z.avail_out;
    deflateEnd(&z);
    if (i + 1 < std::size(pieces)) size = OpenDeflateStream(raw.data(), size);
    ASSERT_GT(size, 0u) << i;
    joined.insert(joined.end(), raw.begin(), raw.begin() + size);
    expected.insert(expected.end(), pieces[i].input.begin(), pieces[i].input.end());
  }
  z_stream z = {};
  ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
  Bytes back(expected.size() + 1);
  z.next_in = joined.data();
  z.avail_in = uInt(joined.size());
  z.next_out = back.data();
  z.avail_out = uInt(back.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  back.resize(back.size() - z.avail_out);
  inflateEnd(&z);
  EXPECT_TRUE(back == expected);
  // What is no whole stream is told apart.
  size_t start, end;
  EXPECT_FALSE(FindFinalBlock(joined.data(), joined.size() / 2, &start, &end));
  const uint8_t reserved[] = {0x07};
  EXPECT_FALSE(FindFinalBlock(reserved, 1, &start, &end));
}

// Drawn and encoded a band at a time, the PNG holds the whole picture's
// pixels (over several pieces of the stream) and the terminal text is the
// whole picture's, byte for byte.
TEST(RenderCommand, BandsMakeTheWholePicture) {
  tfx_font* vga = tfx_font_builtin("vga");
  const Bytes backdrop = ReadFileBytes(TEXTFX_ASSETS "/tex.scr");
  std::string page;
  for (int i = 0; i < 1200; ++i) page += std::string(i % 7 ? "Texto en NEGRITA" : "ñandú ñu  y   más") + "\n";
  struct Case {
    const char* name;
    RenderSettings settings;
    std::string text;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, tfx_style style, uint8_t align, uint32_t wrap, uint32_t scale, int background,
                 uint8_t placement, const std::string& text) {
    RenderSettings s = {vga, style, 40, align, wrap, 3, scale, background, nullptr, 0, 0, nullptr};
    if (placement != 255) {
      s.backdrop = backdrop.data();
      s.backdropWidth = 320;
      s.backdropHeight = 200;
      s.placement = placement;
    }
    cases.push_back({name, s, text});
  };
  add("1,200 lines", TFX_SHADOWED, kAlignLeft, 0, 1, -1, 255, page);
  add("centred, wrapped, scaled", TFX_ITALIC, kAlignCentre, 90, 3, -1, 255, page.substr(0, 4000));
  add("quad on a background", TFX_QUAD, kAlignRight, 0, 2, 7, 255, page.substr(0, 900));
  add("on the backdrop, tiled", TFX_BOLD, kAlignLeft, 0, 1, -1, kPlaceTiled, page.substr(0, 3000));
  add("on the backdrop", TFX_MIRRORED, kAlignLeft, 0, 1, -1, kPlaceGravity, "a\nb");
  add("one line", TFX_FLAT, kAlignLeft, 0, 1, -1, 255, "x");
  add("nothing lit", TFX_FLAT, kAlignLeft, 0, 1, -1, 255, " ");
  PngPieceCompressor pieces;
  ASSERT_TRUE(OpenNativePieceCompressor(&pieces));
  PngCompressor whole;
  ASSERT_TRUE(OpenNativeCompressor(&whole));
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.settings.compressor = &whole;
    RenderPlan plan;
    ASSERT_EQ(PlanRender(&c.settings, c.text.data(), c.text.size(), &plan), kRenderOk);
    ASSERT_GT(plan.bandWorkspaceBytes, 0u);
    std::vector<uint64_t> canvas(plan.workspaceBytes / 8 + 1), band(plan.bandWorkspaceBytes / 8 + 1);
    Bytes expected(plan.pngMostBytes);
    expected.resize(RenderPng(&c.settings, c.text.data(), c.text.size(), canvas.data(), expected.data(), expected.size()));
    Bytes streamed;
    ASSERT_TRUE(StreamPng(&c.settings, c.text.data(), c.text.size(), band.data(), pieces, AppendBytes, &streamed));
    Decoded a = DecodePng(streamed), b = DecodePng(expected);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_TRUE(a.argb == b.argb);
    EXPECT_EQ(a.paletteEntries, b.paletteEntries);
    EXPECT_EQ(a.bitDepth, b.bitDepth);
    // A picture of one piece is the very file.
    if ((size_t{plan.width} + 1) * plan.height <= kPngPieceBytes) {
      EXPECT_TRUE(streamed == expected);
    }
    for (AnsiColours colours : {kAnsiTruecolour, kAnsiNone}) {
      std::string text(plan.ansiMostBytes, '\0');
      text.resize(RenderAnsi(&c.settings, c.text.data(), c.text.size(), colours, canvas.data(), text.data(),
                             text.size()));
      Bytes bands;
      ASSERT_TRUE(StreamAnsiPicture(&c.settings, c.text.data(), c.text.size(), colours, band.data(), AppendBytes,
                                    &bands));
      EXPECT_TRUE(std::string(bands.begin(), bands.end()) == text) << int(colours);
    }
  }
  CloseNativePieceCompressor(&pieces);
  CloseNativeCompressor(&whole);
  tfx_font_free(vga);
}
