// SPDX-License-Identifier: Zlib
#include "lists.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "compose.h"
#include "failures.h"
#include "input_files.h"
#include "output_file.h"
#include "terminal_output.h"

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
    if (!ReadFile(path, kFontFile, &bytes, &reason)) continue;
    int error;
    tfx_font* font = tfx_font_load(bytes.data, bytes.size, &error);
    free(bytes.data);
    if (!font) continue;
    printf("%s\t%dx%d\n", path, tfx_font_width(font), tfx_font_height(font));
    tfx_font_free(font);
  }
  free(names);
}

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
