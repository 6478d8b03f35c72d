// SPDX-License-Identifier: Zlib
#include "fonts.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#if defined(TEXTFX_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>

#include "posix/shared_library.h"
#endif

#include "failures.h"
#include "input_files.h"

namespace {

const char kConsoleFolder[] = "/usr/share/consolefonts";
const char kXFolder[] = "/usr/share/fonts/X11";
const char* const kConsoleEndings[] = {".psf.gz", ".psfu.gz", ".psf", ".psfu", ".gz", ""};
const char* const kXEndings[] = {".pcf.gz", ".pcf", ".bdf.gz", ".bdf"};

bool IsFile(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool EndsWith(const char* text, const char* ending) {
  const size_t length = strlen(text), end = strlen(ending);
  return length >= end && strcmp(text + length - end, ending) == 0;
}

// The font in the file at path, or null with the reason in *reason (the
// library's words, or the file's error).
tfx_font* ReadFont(const char* path, int pixels, const char** reason) {
  Bytes bytes;
  if (!ReadFile(path, kFontFile, &bytes, reason)) return nullptr;
  int error = 0;
  tfx_font* font = tfx_font_load_sized(bytes.data, bytes.size, pixels, &error);
  if (!font && error == TFX_ERROR_SIZE) {
    // The sizes a bitmap font has, said where its size is refused.
    static char said[160];
    int sizes[16];
    const int count = tfx_font_sizes(bytes.data, bytes.size, sizes, 16);
    int at = snprintf(said, sizeof said, "no %d-pixel size; it has", pixels);
    for (int i = 0; i < count && i < 16 && at < static_cast<int>(sizeof said); ++i)
      at += snprintf(said + at, sizeof said - at, "%s %d", i ? "," : "", sizes[i]);
    if (count == 0) snprintf(said, sizeof said, "%s", tfx_error_text(error));
    *reason = said;
  } else if (!font) {
    *reason = tfx_error_text(error);
  }
  free(bytes.data);
  return font;
}

[[noreturn]] void Unreadable(const char* name, const char* path, const char* reason) {
  if (strcmp(name, path) == 0) BadFile("%s: %s", name, reason);
  BadFile("%s (%s): %s", name, path, reason);
}

tfx_font* LoadPath(const char* name, const char* path, int pixels) {
  const char* reason;
  tfx_font* font = ReadFont(path, pixels, &reason);
  if (!font) Unreadable(name, path, reason);
  return font;
}

// The file name names in folder with one of the endings, into path.
bool FindIn(const char* folder, const char* name, const char* const* endings, size_t count, char* path,
            size_t size) {
  if (strstr(name, "..")) return false;
  for (size_t i = 0; i < count; ++i) {
    snprintf(path, size, "%s/%s%s", folder, name, endings[i]);
    if (IsFile(path)) return true;
  }
  return false;
}

#if defined(TEXTFX_HAVE_FONTCONFIG)

// fontconfig, mapped at run time by the runs that look a name up or list
// the fonts: a run given a file or a console font never maps it (nor the
// libraries it brings, expat and FreeType), and starts as fast as before.
#define TEXTFX_FONTCONFIG_FUNCTIONS(F)                                                                 \
  F(Init) F(NameParse) F(PatternGetDouble) F(PatternGetString) F(PatternGetBool) F(PatternDestroy)  \
  F(PatternCreate) F(PatternDel) F(PatternAddString) F(ConfigSubstitute) F(DefaultSubstitute)        \
  F(FontMatch) F(ObjectSetBuild) F(ObjectSetDestroy) F(FontList) F(FontSetDestroy) F(Fini)

// fontconfig's Fcname is reached as fc->name.
struct FontconfigFunctions {
#define TEXTFX_FONTCONFIG_ENTRY(name) decltype(&::Fc##name) name;
  TEXTFX_FONTCONFIG_FUNCTIONS(TEXTFX_FONTCONFIG_ENTRY)
#undef TEXTFX_FONTCONFIG_ENTRY
};

const FontconfigFunctions* fc;

// Maps libfontconfig.so.1 once and initialises it; false where it cannot
// be mapped, or fontconfig finds no configuration.
bool HaveFontconfig() {
  static bool tried = false;
  static FontconfigFunctions table;
  if (!tried) {
    tried = true;
    static const char* const kNames[] = {
#define TEXTFX_FONTCONFIG_NAME(name) #name,
        TEXTFX_FONTCONFIG_FUNCTIONS(TEXTFX_FONTCONFIG_NAME)
#undef TEXTFX_FONTCONFIG_NAME
    };
    char error[256];
    if (LoadLibraryTable("libfontconfig.so.1", "Fc", kNames, &table, error, sizeof error) && table.Init()) fc = &table;
  }
  return fc != nullptr;
}

// The generic families fontconfig stands a font in for; any other family
// must be the font's own, not the nearest it found.
bool IsGeneric(const char* family) {
  static const char* const kGeneric[] = {"monospace", "mono", "sans-serif", "sans", "serif", "system-ui",
                                         "cursive",   "fantasy", "emoji", "math", "fixed"};
  for (const char* generic : kGeneric)
    if (strcasecmp(family, generic) == 0) return true;
  return false;
}

bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* value;
  for (int i = 0; fc->PatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (strcasecmp(reinterpret_cast<const char*>(value), family) == 0) return true;
  return false;
}

// A family of the fonts fontconfig knows that starts with the word family
// ("Terminus (TTF)" for "Terminus"), into found.
bool FamilyStartingWith(const char* family, char* found, size_t size) {
  FcPattern* all = fc->PatternCreate();
  FcObjectSet* fields = fc->ObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = fc->FontList(nullptr, all, fields);
  fc->ObjectSetDestroy(fields);
  fc->PatternDestroy(all);
  if (!fonts) return false;
  const size_t length = strlen(family);
  bool any = false;
  for (int i = 0; i < fonts->nfont && !any; ++i) {
    FcChar8* value;
    for (int k = 0; !any && fc->PatternGetString(fonts->fonts[i], FC_FAMILY, k, &value) == FcResultMatch; ++k) {
      const char* name = reinterpret_cast<const char*>(value);
      if (strncasecmp(name, family, length) == 0 && (name[length] == ' ' || name[length] == '-')) {
        snprintf(found, size, "%s", name);
        any = true;
      }
    }
  }
  fc->FontSetDestroy(fonts);
  return any;
}

// fontconfig's best match for the pattern, its family replaced by family
// where that is given; null where the pattern is none.
FcPattern* Match(const char* name, const char* family) {
  FcPattern* pattern = fc->NameParse(reinterpret_cast<const FcChar8*>(name));
  if (!pattern) return nullptr;
  if (family) {
    fc->PatternDel(pattern, FC_FAMILY);
    fc->PatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  }
  fc->ConfigSubstitute(nullptr, pattern, FcMatchPattern);
  fc->DefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = fc->FontMatch(nullptr, pattern, &result);
  fc->PatternDestroy(pattern);
  return match;
}

// The file fontconfig matches the pattern with, into path, and the
// pattern's pixelsize where it gives one; false where the pattern is none,
// or names a family no font has (fontconfig's nearest then in nearest). A
// family is matched whole, else as the first word of one ("Terminus" for
// "Terminus (TTF)").
bool MatchPattern(const char* name, char* path, size_t size, int* pixels, char* nearest, size_t nearestSize) {
  *nearest = 0;
  FcPattern* pattern = fc->NameParse(reinterpret_cast<const FcChar8*>(name));
  if (!pattern) return false;
  double pixelSize;
  if (fc->PatternGetDouble(pattern, FC_PIXEL_SIZE, 0, &pixelSize) == FcResultMatch && *pixels == 0) {
    *pixels = static_cast<int>(pixelSize + 0.5);
  }
  FcChar8* wanted = nullptr;
  char family[256] = "";
  if (fc->PatternGetString(pattern, FC_FAMILY, 0, &wanted) == FcResultMatch)
    snprintf(family, sizeof family, "%s", reinterpret_cast<const char*>(wanted));
  fc->PatternDestroy(pattern);
  FcPattern* match = Match(name, nullptr);
  if (!match) return false;
  char longer[256];
  if (*family && !IsGeneric(family) && !HasFamily(match, family)) {
    FcChar8* other = nullptr;
    if (fc->PatternGetString(match, FC_FAMILY, 0, &other) == FcResultMatch)
      snprintf(nearest, nearestSize, "%s", reinterpret_cast<const char*>(other));
    fc->PatternDestroy(match);
    match = FamilyStartingWith(family, longer, sizeof longer) ? Match(name, longer) : nullptr;
    if (!match) return false;
    if (!HasFamily(match, longer)) {
      fc->PatternDestroy(match);
      return false;
    }
  }
  FcChar8* file = nullptr;
  const bool found = fc->PatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (found) snprintf(path, size, "%s", reinterpret_cast<const char*>(file));
  fc->PatternDestroy(match);
  return found;
}

#endif

// One line of -f list: the font at path by its name, read to tell its
// format and size, or why it cannot be.
void ListFont(const char* name, const char* format, const char* path) {
  const char* reason;
  tfx_font* font = ReadFont(path, 0, &reason);
  if (!font) {
    printf("%s\t%s\t-\t%s\tcannot be read: %s\n", name, format, path, reason);
    return;
  }
  printf("%s\t%s\t%dx%d\t%s\n", name, format, tfx_font_width(font), tfx_font_height(font), path);
  tfx_font_free(font);
}

int CompareNames(const void* a, const void* b) { return strcmp(*(char* const*)a, *(char* const*)b); }

// The regular files of folder, sorted, each strdup'd; null-terminated.
char** FilesOf(const char* folder) {
  DIR* directory = opendir(folder);
  if (!directory) return nullptr;
  size_t count = 0, capacity = 64;
  char** names = static_cast<char**>(Allocate(sizeof(char*) * capacity));
  while (dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    if (count + 1 == capacity) {
      capacity *= 2;
      names = static_cast<char**>(realloc(names, sizeof(char*) * capacity));
      if (!names) OutOfMemory();
    }
    names[count++] = strdup(entry->d_name);
  }
  closedir(directory);
  qsort(names, count, sizeof(char*), CompareNames);
  names[count] = nullptr;
  return names;
}

void FreeFiles(char** names) {
  if (!names) return;
  for (char** name = names; *name; ++name) free(*name);
  free(names);
}

// The name a file goes by: without the ending given.
void NameOf(const char* file, const char* const* endings, size_t count, char* name, size_t size) {
  snprintf(name, size, "%s", file);
  for (size_t i = 0; i < count; ++i) {
    if (*endings[i] && EndsWith(name, endings[i])) {
      name[strlen(name) - strlen(endings[i])] = 0;
      return;
    }
  }
}

void ListConsoleFonts() {
  char** files = FilesOf(kConsoleFolder);
  for (char** file = files; file && *file; ++file) {
    if (!strstr(*file, ".psf")) continue;
    char path[1024], name[512];
    snprintf(path, sizeof path, "%s/%s", kConsoleFolder, *file);
    NameOf(*file, kConsoleEndings, 5, name, sizeof name);
    ListFont(name, "PSF", path);
  }
  FreeFiles(files);
}

void ListXFonts() {
  char** folders = FilesOf(kXFolder);
  for (char** folder = folders; folder && *folder; ++folder) {
    char within[1024];
    snprintf(within, sizeof within, "%s/%s", kXFolder, *folder);
    char** files = FilesOf(within);
    for (char** file = files; file && *file; ++file) {
      const bool pcf = strstr(*file, ".pcf") != nullptr, bdf = strstr(*file, ".bdf") != nullptr;
      if (!pcf && !bdf) continue;
      char path[2048], name[1024], base[512];
      snprintf(path, sizeof path, "%s/%s", within, *file);
      NameOf(*file, kXEndings, 4, base, sizeof base);
      snprintf(name, sizeof name, "%s/%s", *folder, base);
      ListFont(name, pcf ? "PCF" : "BDF", path);
    }
    FreeFiles(files);
  }
  FreeFiles(folders);
}

#if defined(TEXTFX_HAVE_FONTCONFIG)

// fontconfig's fonts but those listed already (console and X fonts), by
// the pattern that names each, "Family:style=Style".
void ListFontconfigFonts() {
  if (!HaveFontconfig()) return;
  FcPattern* all = fc->PatternCreate();
  FcObjectSet* fields = fc->ObjectSetBuild(FC_FILE, FC_FAMILY, FC_STYLE, FC_FONTFORMAT, FC_SCALABLE, FC_PIXEL_SIZE,
                                         nullptr);
  FcFontSet* fonts = fc->FontList(nullptr, all, fields);
  fc->ObjectSetDestroy(fields);
  fc->PatternDestroy(all);
  if (!fonts) return;
  char** lines = static_cast<char**>(Allocate(sizeof(char*) * (fonts->nfont + 1)));
  int count = 0;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8 *file, *family, *style = nullptr, *format = nullptr;
    if (fc->PatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        fc->PatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) {
      continue;
    }
    const char* path = reinterpret_cast<const char*>(file);
    if (strncmp(path, kXFolder, strlen(kXFolder)) == 0 || strncmp(path, kConsoleFolder, strlen(kConsoleFolder)) == 0)
      continue;
    fc->PatternGetString(font, FC_STYLE, 0, &style);
    fc->PatternGetString(font, FC_FONTFORMAT, 0, &format);
    FcBool scalable = FcFalse;
    fc->PatternGetBool(font, FC_SCALABLE, 0, &scalable);
    double pixels = 0;
    fc->PatternGetDouble(font, FC_PIXEL_SIZE, 0, &pixels);
    char size[32];
    if (scalable)
      snprintf(size, sizeof size, "scalable");
    else
      snprintf(size, sizeof size, "%d px", static_cast<int>(pixels + 0.5));
    char line[2048];
    int at = snprintf(line, sizeof line, "%s%s%s\t%s\t%s\t%s", reinterpret_cast<const char*>(family),
                      style ? ":style=" : "", style ? reinterpret_cast<const char*>(style) : "",
                      format ? reinterpret_cast<const char*>(format) : "?", size, path);
    if (!tfx_have_freetype() && at < static_cast<int>(sizeof line))
      snprintf(line + at, sizeof line - at, "\tcannot be read: this build of textfx has no FreeType");
    lines[count++] = strdup(line);
  }
  fc->FontSetDestroy(fonts);
  fc->Fini();
  qsort(lines, count, sizeof(char*), CompareNames);
  for (int i = 0; i < count; ++i) {
    puts(lines[i]);
    free(lines[i]);
  }
  free(lines);
}

#endif

}  // namespace

tfx_font* LoadNamedFont(const char* name, int pixels) {
  if (strcmp(name, "vga") == 0 || strcmp(name, "broadway") == 0) {
    tfx_font* font = tfx_font_builtin(name);
    if (!font) OutOfMemory();
    return font;
  }
  char path[4096];
  if (IsFile(name) || strchr(name, '/') == name) return LoadPath(name, name, pixels);
  if (FindIn(kConsoleFolder, name, kConsoleEndings, 6, path, sizeof path)) return LoadPath(name, path, pixels);
  if (FindIn(kXFolder, name, kXEndings, 4, path, sizeof path)) return LoadPath(name, path, pixels);
#if defined(TEXTFX_HAVE_FONTCONFIG)
  char nearest[256];
  if (HaveFontconfig()) {
    const bool found = MatchPattern(name, path, sizeof path, &pixels, nearest, sizeof nearest);
    // Its caches go with it: a run asks it one question.
    fc->Fini();
    if (found) return LoadPath(name, path, pixels);
  }
  if (*nearest) {
    BadFile("%s: no such file, console font, X font or fontconfig family (fontconfig's nearest is '%s'; see -f list)",
            name, nearest);
  }
  BadFile("%s: no such file, console font, X font or fontconfig font (see -f list)", name);
#else
  BadFile("%s: no such file, console font or X font (see -f list; fontconfig's names need a build with "
          "libfontconfig-dev)",
          name);
#endif
}

void ListEveryFont() {
  puts("vga\tbuilt in\t8x16\tthe demo's font.vga, codepage 437");
  puts("broadway\tbuilt in\t8x16\tthe demo's broadway.fnt, codepage 437");
  ListConsoleFonts();
  ListXFonts();
#if defined(TEXTFX_HAVE_FONTCONFIG)
  ListFontconfigFonts();
#endif
}

void SayMissingCharacters(const tfx_font* font, const char* text, size_t length) {
  uint32_t codes[16];
  const size_t count = tfx_font_missing(font, text, length, codes, 16);
  if (count == 0) return;
  char said[16 * 24 + 32];
  int at = 0;
  for (size_t i = 0; i < count; ++i) {
    // The character itself, as UTF-8, beside its number.
    char utf8[5] = {};
    const uint32_t c = codes[i];
    if (c < 0x80) {
      utf8[0] = static_cast<char>(c < 0x20 ? '?' : c);
    } else if (c < 0x800) {
      utf8[0] = static_cast<char>(0xC0 | c >> 6), utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8[0] = static_cast<char>(0xE0 | c >> 12), utf8[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8[0] = static_cast<char>(0xF0 | c >> 18), utf8[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      utf8[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F)), utf8[3] = static_cast<char>(0x80 | (c & 0x3F));
    }
    at += snprintf(said + at, sizeof said - at, "%sU+%04X %s", i ? ", " : "", c, utf8);
  }
  fprintf(stderr, "%s: the font has no glyph for %s%s (drawn as its replacement, marks left out)\n", kProgram, said,
          count == 16 ? " and more" : "");
}
