// SPDX-License-Identifier: Zlib
// textfx-render: the ten styles for any text, font and colours, as a PNG
// file, as text for a terminal, or drawn in the terminal itself. The
// picture is made by compose.h; this file is the command around it:
// options, files, gzip, the terminal, and the exit status (0 done, 1 a bad
// option or value, 2 a file that cannot be read, parsed or written).

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <libdeflate.h>
#include <setjmp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "compose.h"
#include "run_time_libraries.h"
#include "terminal_output.h"

namespace {

const char kProgram[] = "textfx-render";
const char kUsage[] =
    "usage: textfx-render [-s STYLE] [-f FONT] [-c COLOUR] [--palette demo|vga|FILE] [--background INDEX | --backdrop "
    "FILE] [--align left|centre|right] [-w WIDTH] [--scale N] [--margin N] [-E png|term|ansi|utf8|sixel|kitty] "
    "[--colors 16|256|truecolor] [-o FILE|-] [TEXT...]\n";
const char kHelp[] =
    "Draws TEXT (the arguments joined by spaces; else standard input, one line\n"
    "for each of its lines; '-' reads standard input) in one of textfx's ten\n"
    "bitmap styles, as an indexed PNG, as terminal text, or in the terminal.\n"
    "\n"
    "  -s, --style STYLE     quad, dotted, shadowed (default), italic, centred,\n"
    "                        centred-italic, bold, bold-centred, flat, mirrored;\n"
    "                        'list' shows them\n"
    "  -f, --font FONT       a PSF, BDF, PCF, raw or font.vga file, gzip'd or not,\n"
    "                        or a built-in font: vga (default), broadway; 'list'\n"
    "                        lists them and the console fonts\n"
    "  -c, --colour INDEX    the base colour, a palette index 0-255 (default: the\n"
    "                        style's colour on the demo's sample page)\n"
    "      --palette FILE    768 bytes of 6-bit red, green, blue (default: the\n"
    "                        PC's 256-colour table)\n"
    "      --background INDEX  the colour under the text (default: transparent)\n"
    "      --backdrop FILE   a 320x200 picture of 64000 indices, or an indexed PNG,\n"
    "                        laid under the text from the top-left and repeated\n"
    "      --align WHERE     left (default), centre or right, within the widest line\n"
    "  -w, --width PIXELS    wrap lines wider than PIXELS, at spaces where possible\n"
    "      --scale N         enlarge N times (1-64)\n"
    "      --margin N        N transparent (or background) pixels on every side\n"
    "  -E, --encoding WHAT   png (default unless standard output is a terminal),\n"
    "                        term (the default there), ansi, utf8, sixel, kitty\n"
    "      --colors COLOURS  for ansi and term's cells: truecolor (default; term: 256\n"
    "                        where the terminal takes no more), 256 or 16\n"
    "  -o, --output FILE     write FILE (whole, or not at all); '-' for standard output\n"
    "  -h, --help            show this help\n"
    "  -V, --version         show the version\n"
    "\n"
    "Exit status: 0 done, 1 a bad option or value, 2 a file that cannot be read,\n"
    "parsed or written.\n";

enum Encoding { kEncodingDefault, kEncodePng, kEncodeTerm, kEncodeAnsi, kEncodeUtf8, kEncodeSixel, kEncodeKitty };

struct Options {
  const StyleName* style;
  const char* font;
  int colour;  // -1 for the style's own
  const char* palette;
  int background;
  const char* backdrop;
  int align;  // -1 for the style's own
  uint32_t wrapWidth;
  bool wrapGiven;
  uint32_t scale;
  uint32_t margin;
  Encoding encoding;
  AnsiColours colours;
  bool coloursGiven;  // else term's cells take what the terminal shows
  const char* output;
};

void Message(const char* format, va_list arguments) {
  fprintf(stderr, "%s: ", kProgram);
  vfprintf(stderr, format, arguments);
  fputc('\n', stderr);
}

// A bad option or value: the message and the usage line, status 1.
[[noreturn]] void BadUsage(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Message(format, arguments);
  va_end(arguments);
  fputs(kUsage, stderr);
  exit(1);
}

// A file that cannot be read, parsed or written: status 2.
[[noreturn]] void BadFile(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Message(format, arguments);
  va_end(arguments);
  exit(2);
}

[[noreturn]] void OutOfMemory() {
  fprintf(stderr, "%s: out of memory\n", kProgram);
  exit(2);
}

void* Allocate(size_t bytes) {
  void* block = malloc(bytes > 0 ? bytes : 1);
  if (!block) OutOfMemory();
  return block;
}

// A whole number in min..max, or a bad usage naming the option.
uint32_t Number(const char* option, const char* text, uint32_t min, uint32_t max) {
  char* end;
  errno = 0;
  unsigned long value = strtoul(text, &end, 10);
  if (*text < '0' || *text > '9' || *end != 0 || errno != 0 || value < min || value > max) {
    BadUsage("%s takes a whole number from %u to %u, not '%s'", option, min, max, text);
  }
  return static_cast<uint32_t>(value);
}

struct Word {
  const char* name;
  int value;
};

const Word kAligns[] = {{"left", kAlignLeft}, {"centre", kAlignCentre}, {"center", kAlignCentre}, {"right", kAlignRight}};
const Word kEncodings[] = {{"png", kEncodePng},   {"term", kEncodeTerm},   {"ansi", kEncodeAnsi},
                           {"utf8", kEncodeUtf8}, {"sixel", kEncodeSixel}, {"kitty", kEncodeKitty}};
const Word kColourDepths[] = {
    {"truecolor", kAnsiTruecolour}, {"truecolour", kAnsiTruecolour}, {"256", kAnsi256}, {"16", kAnsi16}};

// The value of the word text among words, or a bad usage that says what
// the option takes.
template <size_t count>
int Choice(const Word (&words)[count], const char* text, const char* takes) {
  for (const Word& word : words) {
    if (strcmp(text, word.name) == 0) return word.value;
  }
  BadUsage("%s, not '%s'", takes, text);
}

struct Bytes {
  uint8_t* data;
  size_t size;
};

void Append(Bytes& bytes, size_t& capacity, const void* more, size_t count) {
  if (bytes.size + count > capacity) {
    while (bytes.size + count > capacity) capacity = capacity ? 2 * capacity : 65536;
    bytes.data = static_cast<uint8_t*>(realloc(bytes.data, capacity));
    if (!bytes.data) OutOfMemory();
  }
  memcpy(bytes.data + bytes.size, more, count);
  bytes.size += count;
}

// Room for at least more bytes past the end of bytes, doubling.
void Reserve(Bytes& bytes, size_t& capacity, size_t more) {
  if (capacity - bytes.size >= more) return;
  while (capacity - bytes.size < more) capacity = capacity ? 2 * capacity : 65536;
  bytes.data = static_cast<uint8_t*>(realloc(bytes.data, capacity));
  if (!bytes.data) OutOfMemory();
}

// Reads to the end straight into the buffer: a regular file in one read of
// its size (and one more that finds the end), anything else in growing
// steps.
bool ReadDescriptor(int fd, Bytes* bytes) {
  size_t capacity = 0;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    Reserve(*bytes, capacity, static_cast<size_t>(info.st_size) + 1);
  }
  for (;;) {
    Reserve(*bytes, capacity, 1);
    ssize_t n = read(fd, bytes->data + bytes->size, capacity - bytes->size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes->size += static_cast<size_t>(n);
  }
}

// The size a gzip file's trailer gives, a first guess of its unpacked size:
// exact for one member (below 4 GB), and not trusted past 64 MB.
size_t StatedSize(const Bytes& packed) {
  if (packed.size < 18) return 0;
  const uint8_t* end = packed.data + packed.size;
  const uint32_t stated = end[-4] | end[-3] << 8 | end[-2] << 16 | uint32_t{end[-1]} << 24;
  return stated < (64u << 20) ? stated : 64u << 20;
}

// Whether another gzip member starts at next, before end; anything else
// after a member is ignored, as gzip -d ignores it.
bool MemberAt(const uint8_t* next, const uint8_t* end) {
  return end - next >= 2 && next[0] == 0x1F && next[1] == 0x8B;
}

// Unpacks gzip data, every member of it, with libdeflate, which unpacks a
// whole member at once into a buffer that holds it (retried, twice as
// large, where one does not). False with the reason.
bool Gunzip(const Bytes& packed, Bytes* unpacked, const char** reason) {
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (!decompressor) {
    *reason = "out of memory";
    return false;
  }
  // With the byte more that a guess of the exact size needs to be taken
  // as enough.
  size_t capacity = 0;
  Reserve(*unpacked, capacity, StatedSize(packed) + 1);
  const uint8_t* at = packed.data;
  const uint8_t* end = packed.data + packed.size;
  bool ok = true;
  while (ok) {
    size_t used = 0, made = 0;
    libdeflate_result result =
        libdeflate_gzip_decompress_ex(decompressor, at, static_cast<size_t>(end - at), unpacked->data + unpacked->size,
                                      capacity - unpacked->size, &used, &made);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
      Reserve(*unpacked, capacity, capacity - unpacked->size + 1);
    } else if (result != LIBDEFLATE_SUCCESS) {
      *reason = "damaged or cut gzip data";
      ok = false;
    } else {
      unpacked->size += made;
      at += used;
      if (!MemberAt(at, end)) break;
    }
  }
  libdeflate_free_decompressor(decompressor);
  return ok;
}

// The whole of a file, gunzipped when it is gzip. False with the reason
// (errno's or libdeflate's) in *reason.
bool ReadFile(const char* path, Bytes* bytes, const char** reason) {
  *bytes = {nullptr, 0};
  int fd = open(path, O_RDONLY);
  bool ok = fd >= 0 && ReadDescriptor(fd, bytes);
  *reason = strerror(errno);
  if (fd >= 0) close(fd);
  if (!ok || bytes->size < 2 || bytes->data[0] != 0x1F || bytes->data[1] != 0x8B) return ok;
  Bytes packed = *bytes;
  *bytes = {nullptr, 0};
  ok = Gunzip(packed, bytes, reason);
  free(packed.data);
  if (!ok) {
    free(bytes->data);
    *bytes = {nullptr, 0};
  }
  return ok;
}

Bytes ReadStandardInput() {
  Bytes bytes = {nullptr, 0};
  if (!ReadDescriptor(0, &bytes)) BadFile("standard input: %s", strerror(errno));
  return bytes;
}

tfx_font* LoadFont(const char* name) {
  if (strcmp(name, "vga") == 0 || strcmp(name, "broadway") == 0) {
    tfx_font* font = tfx_font_builtin(name);
    if (!font) OutOfMemory();
    return font;
  }
  Bytes bytes;
  const char* reason;
  if (!ReadFile(name, &bytes, &reason)) BadFile("%s: %s", name, reason);
  int error = 0;
  tfx_font* font = tfx_font_load(bytes.data, bytes.size, &error);
  free(bytes.data);
  if (!font) BadFile("%s: %s", name, tfx_error_text(error));
  return font;
}

// A built-in palette by name, else a palette file.
void LoadPalette(const char* name, uint8_t* rgb) {
  if (tfx_palette_builtin(name, rgb)) return;
  Bytes bytes;
  const char* reason;
  if (!ReadFile(name, &bytes, &reason)) BadFile("%s: %s (the built-in palettes are demo and vga)", name, reason);
  if (!tfx_palette_load(bytes.data, bytes.size, rgb)) {
    size_t bad = 0;
    while (bad < bytes.size && bytes.data[bad] <= 63) ++bad;
    if (bytes.size != 768) {
      BadFile("%s: %zu bytes, where a palette is exactly 768 (256 entries of 6-bit red, green, blue)", name,
              bytes.size);
    }
    BadFile("%s: byte %zu is %u, where a palette holds 6-bit values (0 to 63)", name, bad, bytes.data[bad]);
  }
  free(bytes.data);
}

struct Backdrop {
  uint8_t* pixels;
  uint32_t width, height;
  bool hasPalette;
  uint8_t rgb[768];
};

const PngReadFunctions* gPng;
const char* gPngError;

struct PngSource {
  const Bytes* bytes;
  size_t at;
};

void ReadPngBytes(png_structp png, png_bytep data, png_size_t count) {
  PngSource* source = static_cast<PngSource*>(gPng->get_io_ptr(png));
  if (count > source->bytes->size - source->at) gPng->error(png, "the file ends inside the picture");
  memcpy(data, source->bytes->data + source->at, count);
  source->at += count;
}

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  gPngError = message;
  gPng->longjmp(png, 1);
  abort();
}
void PngWarning(png_structp, png_const_charp) {}

// An indexed PNG (or a grey one of 8 bits or fewer, whose levels are the
// indices): its pixels as one index a byte, and its palette.
bool ReadIndexedPng(const Bytes& bytes, Backdrop* backdrop, const char** reason) {
  static char loaderError[256];
  const PngReadFunctions* png = gPng = PngReader(loaderError, sizeof loaderError);
  if (!png) {
    *reason = loaderError;
    return false;
  }
  png_structp reader = png->create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = reader ? png->create_info_struct(reader) : nullptr;
  if (!info) {
    *reason = "out of memory";
    png->destroy_read_struct(&reader, nullptr, nullptr);
    return false;
  }
  PngSource source = {&bytes, 0};
  uint8_t** volatile rows = nullptr;
  if (setjmp(*png->set_longjmp_fn(reader, longjmp, sizeof(jmp_buf)))) {
    *reason = gPngError;
    free(rows);
    png->destroy_read_struct(&reader, &info, nullptr);
    return false;
  }
  png->set_read_fn(reader, &source, ReadPngBytes);
  png->read_info(reader, info);
  int type = png->get_color_type(reader, info);
  int depth = png->get_bit_depth(reader, info);
  if (type != PNG_COLOR_TYPE_PALETTE && !(type == PNG_COLOR_TYPE_GRAY && depth <= 8)) {
    png->error(reader, "not an indexed picture (a PNG of palette indices)");
  }
  png->set_packing(reader);
  png->read_update_info(reader, info);
  backdrop->width = png->get_image_width(reader, info);
  backdrop->height = png->get_image_height(reader, info);
  if (uint64_t{backdrop->width} * backdrop->height > (uint64_t{1} << 28)) png->error(reader, "too large a picture");
  backdrop->pixels = static_cast<uint8_t*>(Allocate(size_t{backdrop->width} * backdrop->height));
  rows = static_cast<uint8_t**>(Allocate(sizeof(uint8_t*) * backdrop->height));
  for (uint32_t y = 0; y < backdrop->height; ++y) rows[y] = backdrop->pixels + size_t{y} * backdrop->width;
  png->read_image(reader, rows);
  png_colorp colours;
  int count = 0;
  png->get_PLTE(reader, info, &colours, &count);
  // The text's colours may lie past a short palette's end: there they are
  // the demo's, as without a backdrop, not black.
  tfx_palette_builtin("demo", backdrop->rgb);
  for (int i = 0; i < count && i < 256; ++i) {
    backdrop->rgb[3 * i] = colours[i].red;
    backdrop->rgb[3 * i + 1] = colours[i].green;
    backdrop->rgb[3 * i + 2] = colours[i].blue;
  }
  backdrop->hasPalette = count > 0;
  free(rows);
  png->destroy_read_struct(&reader, &info, nullptr);
  return true;
}

void LoadBackdrop(const char* name, Backdrop* backdrop) {
  Bytes bytes;
  const char* reason;
  if (!ReadFile(name, &bytes, &reason)) BadFile("%s: %s", name, reason);
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size >= 8 && memcmp(bytes.data, kPngSignature, 8) == 0) {
    if (!ReadIndexedPng(bytes, backdrop, &reason)) BadFile("%s: %s", name, reason);
  } else if (bytes.size >= 64000) {
    backdrop->width = 320;
    backdrop->height = 200;
    backdrop->pixels = static_cast<uint8_t*>(Allocate(64000));
    memcpy(backdrop->pixels, bytes.data, 64000);
    backdrop->hasPalette = false;
  } else {
    BadFile("%s: neither a PNG nor a 64000-byte picture (%zu bytes)", name, bytes.size);
  }
  free(bytes.data);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const uint8_t* at = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Where the output goes: standard output, a device or a pipe written as
// it is (renaming over one would replace it with a file), or a file beside
// a regular file's name that is renamed over it once complete. A link's
// target is the file written, so the link stays.
struct Output {
  const char* name;     // as the messages give it
  int fd;
  char* temporary;      // the file beside it, or null when written in place
  const char* replaced; // what the temporary file is renamed over
  char* resolved;
};

Output OpenOutput(const char* name) {
  Output out = {"standard output", 1, nullptr, nullptr, nullptr};
  if (!name || strcmp(name, "-") == 0) return out;
  out.name = name;
  struct stat target;
  bool exists = stat(name, &target) == 0;
  if (exists && !S_ISREG(target.st_mode)) {
    out.fd = open(name, O_WRONLY | O_NOCTTY);
    if (out.fd < 0) BadFile("%s: %s", name, strerror(errno));
    return out;
  }
  const char* path = name;
  struct stat link;
  if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
    out.resolved = realpath(name, nullptr);
    if (!out.resolved) BadFile("%s: %s", name, strerror(errno));
    path = out.resolved;
  }
  size_t length = strlen(path);
  out.temporary = static_cast<char*>(Allocate(length + 8));
  memcpy(out.temporary, path, length);
  memcpy(out.temporary + length, ".XXXXXX", 8);
  out.replaced = path;
  out.fd = mkstemp(out.temporary);
  if (out.fd < 0) BadFile("%s: %s", name, strerror(errno));
  // A file written over keeps its permissions; a new one gets the umask's.
  mode_t mask = umask(0);
  umask(mask);
  mode_t mode = exists ? target.st_mode & 0777 : 0666 & ~mask;
  if (fchmod(out.fd, mode) != 0) {
    int error = errno;
    unlink(out.temporary);
    BadFile("%s: %s", name, strerror(error));
  }
  return out;
}

[[noreturn]] void OutputFailed(Output& out, int error) {
  if (out.temporary) unlink(out.temporary);
  BadFile("%s: %s", out.name, strerror(error));
}

void WriteOutput(Output& out, const void* data, size_t size) {
  if (!WriteAll(out.fd, data, size)) OutputFailed(out, errno);
}

void CloseOutput(Output& out) {
  if (out.fd != 1 && close(out.fd) != 0) OutputFailed(out, errno);
  if (out.temporary && rename(out.temporary, out.replaced) != 0) OutputFailed(out, errno);
  free(out.temporary);
  free(out.resolved);
}

void Deliver(const char* name, const void* data, size_t size) {
  Output out = OpenOutput(name);
  WriteOutput(out, data, size);
  CloseOutput(out);
}

bool WriteOutputPiece(void* context, const char* text, size_t length) {
  WriteOutput(*static_cast<Output*>(context), text, length);
  return true;
}

void ListFonts() {
  puts("vga\t(built in) the demo's font.vga, 8x16, codepage 437");
  puts("broadway\t(built in) the demo's broadway.fnt, 8x16, codepage 437");
  const char* folder = "/usr/share/consolefonts";
  DIR* directory = opendir(folder);
  if (!directory) return;
  int count = 0, capacity = 0;
  char** names = nullptr;
  while (dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    if (count == capacity) {
      capacity = capacity ? 2 * capacity : 256;
      names = static_cast<char**>(realloc(names, sizeof(char*) * capacity));
      if (!names) OutOfMemory();
    }
    names[count++] = strdup(entry->d_name);
  }
  closedir(directory);
  qsort(names, count, sizeof(char*),
        [](const void* a, const void* b) { return strcmp(*(char* const*)a, *(char* const*)b); });
  // Only the fonts that load, so that every name listed can be given to
  // -f (spleen's 32x64 is too large), each with its cell's size.
  for (int i = 0; i < count; ++i) {
    char path[512];
    snprintf(path, sizeof path, "%s/%s", folder, names[i]);
    free(names[i]);
    Bytes bytes;
    const char* reason;
    if (!ReadFile(path, &bytes, &reason)) continue;
    int error;
    tfx_font* font = tfx_font_load(bytes.data, bytes.size, &error);
    free(bytes.data);
    if (!font) continue;
    printf("%s\t%dx%d\n", path, tfx_font_width(font), tfx_font_height(font));
    tfx_font_free(font);
  }
  free(names);
}

// Each style's name, then (on a terminal) a line of it in its style.
void ListStyles() {
  bool terminal = isatty(1);
  tfx_font* font = terminal ? LoadFont("vga") : nullptr;
  for (const StyleName& entry : kStyleNames) {
    printf("%s\n", entry.name);
    if (!terminal) continue;
    RenderSettings settings = {font, entry.style, entry.colour, entry.centred ? kAlignCentre : kAlignLeft, 0, 0, 1,
                               -1, nullptr, 0, 0, nullptr};
    RenderPlan plan;
    if (PlanRender(&settings, entry.name, strlen(entry.name), &plan) != kRenderOk) continue;
    void* workspace = Allocate(plan.workspaceBytes);
    IndexedCanvas picture;
    AnsiColours colours = static_cast<AnsiColours>(TerminalColours());
    ComposeAnsiPicture(&settings, entry.name, strlen(entry.name), colours, workspace, &picture);
    // Cut at the terminal's edge: a wider line would wrap there, one row
    // of cells over the next.
    uint32_t columns = TerminalWidth(kDrawCells);
    if (columns > 0 && picture.width > columns) picture.width = columns;
    char* text = static_cast<char*>(Allocate(AnsiMostBytes(picture.width, picture.height)));
    size_t size = EncodeAnsi(picture, colours, text, AnsiMostBytes(picture.width, picture.height));
    fflush(stdout);
    WriteAll(1, text, size);
    free(text);
    free(workspace);
  }
  tfx_font_free(font);
}

Options ParseOptions(int argc, char** argv) {
  Options o = {};
  o.style = FindStyleName("shadowed");
  o.font = "vga";
  o.colour = -1;
  o.background = -1;
  o.align = -1;
  o.scale = 1;
  o.colours = kAnsiTruecolour;
  bool listStyles = false, listFonts = false;
  enum { kPalette = 256, kBackground, kBackdrop, kAlign, kScale, kMargin, kColours };
  static const option kLong[] = {
      {"style", required_argument, nullptr, 's'},
      {"font", required_argument, nullptr, 'f'},
      {"colour", required_argument, nullptr, 'c'},
      {"color", required_argument, nullptr, 'c'},
      {"palette", required_argument, nullptr, kPalette},
      {"background", required_argument, nullptr, kBackground},
      {"backdrop", required_argument, nullptr, kBackdrop},
      {"align", required_argument, nullptr, kAlign},
      {"width", required_argument, nullptr, 'w'},
      {"scale", required_argument, nullptr, kScale},
      {"margin", required_argument, nullptr, kMargin},
      {"encoding", required_argument, nullptr, 'E'},
      {"colors", required_argument, nullptr, kColours},
      {"colours", required_argument, nullptr, kColours},
      {"output", required_argument, nullptr, 'o'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":s:f:c:w:E:o:hV", kLong, nullptr)) != -1) {
    switch (c) {
      case 's':
        if (strcmp(optarg, "list") == 0) {
          listStyles = true;
        } else if (!(o.style = FindStyleName(optarg))) {
          BadUsage("no style '%s' (see -s list)", optarg);
        }
        break;
      case 'f':
        if (strcmp(optarg, "list") == 0) listFonts = true;
        o.font = optarg;
        break;
      case 'c':
        o.colour = static_cast<int>(Number("--colour", optarg, 0, 255));
        break;
      case kPalette:
        o.palette = optarg;
        break;
      case kBackground:
        o.background = static_cast<int>(Number("--background", optarg, 0, 255));
        break;
      case kBackdrop:
        o.backdrop = optarg;
        break;
      case kAlign:
        o.align = Choice(kAligns, optarg, "--align takes left, centre or right");
        break;
      case 'w':
        o.wrapWidth = Number("--width", optarg, 1, 1u << 24);
        o.wrapGiven = true;
        break;
      case kScale:
        o.scale = Number("--scale", optarg, 1, 64);
        break;
      case kMargin:
        o.margin = Number("--margin", optarg, 0, 1u << 16);
        break;
      case 'E':
        o.encoding = static_cast<Encoding>(Choice(kEncodings, optarg, "-E takes png, term, ansi, utf8, sixel or kitty"));
        break;
      case kColours:
        o.colours = static_cast<AnsiColours>(Choice(kColourDepths, optarg, "--colors takes 16, 256 or truecolor"));
        o.coloursGiven = true;
        break;
      case 'o':
        o.output = optarg;
        break;
      case 'h':
        fputs(kUsage, stdout);
        fputc('\n', stdout);
        fputs(kHelp, stdout);
        exit(0);
      case 'V':
        printf("%s %s\n", kProgram, TEXTFX_VERSION);
        exit(0);
      case ':':
        BadUsage("option '%s' needs a value", argv[optind - 1]);
      default:
        // getopt_long gives a long option's own letter for a value it takes none of.
        if (optopt && strncmp(argv[optind - 1], "--", 2) == 0) {
          const char* name = argv[optind - 1];
          BadUsage("option '%.*s' takes no value", int(strcspn(name, "=")), name);
        }
        if (optopt) BadUsage("no option '-%c'", optopt);
        BadUsage("no option '%s'", argv[optind - 1]);
    }
  }
  if (o.background >= 0 && o.backdrop) BadUsage("--background and --backdrop exclude each other");
  if (listStyles) {
    ListStyles();
    exit(0);
  }
  if (listFonts) {
    ListFonts();
    exit(0);
  }
  return o;
}

// The text: the arguments joined by spaces, else standard input (also for
// a lone "-") without its final line feed and without the CR of CR LF.
Bytes GatherText(int argc, char** argv) {
  if (argc == 0 || (argc == 1 && strcmp(argv[0], "-") == 0)) {
    Bytes text = ReadStandardInput();
    // Lines ended CR LF (files from elsewhere) end as LF alone.
    size_t kept = 0;
    for (size_t i = 0; i < text.size; ++i) {
      if (text.data[i] == '\r' && i + 1 < text.size && text.data[i + 1] == '\n') continue;
      text.data[kept++] = text.data[i];
    }
    text.size = kept;
    if (text.size > 0 && text.data[text.size - 1] == '\n') --text.size;
    return text;
  }
  Bytes text = {nullptr, 0};
  size_t capacity = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) Append(text, capacity, " ", 1);
    Append(text, capacity, argv[i], strlen(argv[i]));
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = ParseOptions(argc, argv);
  bool toStandardOutput = !o.output || strcmp(o.output, "-") == 0;
  if (o.encoding == kEncodingDefault) o.encoding = toStandardOutput && isatty(1) ? kEncodeTerm : kEncodePng;
  bool drawn = o.encoding == kEncodeTerm || o.encoding == kEncodeSixel || o.encoding == kEncodeKitty;
  if (o.encoding == kEncodePng && toStandardOutput && isatty(1)) {
    BadUsage("not writing PNG bytes to a terminal: give -o FILE, or -E term to draw it");
  }
  if (drawn && !toStandardOutput) {
    BadUsage("-E term, sixel and kitty draw on the terminal, not into a file (-o %s)", o.output);
  }

  tfx_font* font = LoadFont(o.font);
  static uint8_t palette[768];
  bool paletteGiven = o.palette != nullptr;
  if (paletteGiven) LoadPalette(o.palette, palette);
  Backdrop backdrop = {};
  if (o.backdrop) {
    LoadBackdrop(o.backdrop, &backdrop);
    if (!paletteGiven && backdrop.hasPalette) {
      memcpy(palette, backdrop.rgb, 768);
      paletteGiven = true;
    }
  }

  Bytes text = GatherText(argc - optind, argv + optind);
  RenderSettings settings = {};
  settings.font = font;
  settings.style = o.style->style;
  settings.colour = static_cast<uint8_t>(o.colour >= 0 ? o.colour : o.style->colour);
  settings.align = static_cast<uint8_t>(o.align >= 0 ? o.align : o.style->centred ? kAlignCentre : kAlignLeft);
  TerminalDrawing how = kDrawCells;
  if (drawn) {
    how = ChooseTerminalDrawing(o.encoding == kEncodeSixel   ? kDrawSixel
                                : o.encoding == kEncodeKitty ? kDrawKitty
                                                             : kDrawBest);
  }
  // Both widths are the picture's, after scaling; the layout's are before.
  uint32_t wrap = o.wrapGiven ? o.wrapWidth : drawn ? TerminalWidth(how) : 0;
  settings.wrapWidth = wrap > 0 && wrap < o.scale ? 1 : wrap / o.scale;
  settings.margin = o.margin;
  settings.scale = o.scale;
  settings.background = o.background;
  settings.backdrop = backdrop.pixels;
  settings.backdropWidth = backdrop.width;
  settings.backdropHeight = backdrop.height;
  settings.palette = paletteGiven ? palette : nullptr;

  const char* chars = reinterpret_cast<const char*>(text.data);
  RenderPlan plan;
  if (PlanRender(&settings, chars, text.size, &plan) != kRenderOk) {
    BadUsage("the picture would be too large (more than 2^30 pixels)");
  }
  void* workspace = Allocate(plan.workspaceBytes);
  if (drawn && how != kDrawKitty) {
    IndexedCanvas picture;
    ComposePicture(&settings, chars, text.size, workspace, &picture);
    uint8_t colours = o.coloursGiven ? uint8_t{o.colours} : TerminalColours();
    if (!DrawPicture(picture, how, colours)) BadFile("standard output: %s", strerror(errno));
  } else if (drawn || o.encoding == kEncodePng) {
    uint8_t* file = static_cast<uint8_t*>(Allocate(plan.pngMostBytes));
    size_t size = RenderPng(&settings, chars, text.size, workspace, file, plan.pngMostBytes);
    if (!drawn) {
      Deliver(o.output, file, size);
    } else if (!DrawPngWithKitty(file, size)) {
      BadFile("standard output: %s", strerror(errno));
    }
    free(file);
  } else {
    // The text is written as it is made: a large picture's would be many
    // times the picture's size.
    AnsiColours colours = o.encoding == kEncodeUtf8 ? kAnsiNone : o.colours;
    IndexedCanvas picture;
    ComposeAnsiPicture(&settings, chars, text.size, colours, workspace, &picture);
    Output out = OpenOutput(o.output);
    static char buffer[1 << 16];
    StreamAnsi(picture, colours, buffer, sizeof buffer, WriteOutputPiece, &out);
    CloseOutput(out);
  }
  free(workspace);
  free(backdrop.pixels);
  free(text.data);
  tfx_font_free(font);
  return 0;
}
