// SPDX-License-Identifier: Zlib
#include "lists.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "compose.h"
#include "failures.h"
#include "fonts.h"
#include "input_files.h"
#include "output_file.h"
#include "terminal_output.h"

// Prints two listings on standard output. The one of fonts is left whole to ListEveryFont. The one
// of styles walks kStyleNames and, on a terminal, also takes each name through the plan, compose
// and encode steps, with the name itself as the text to draw.
void ListFonts() { ListEveryFont(); }

void ListStyles() {
  bool terminal = isatty(1);
  tfx_font* font = terminal ? LoadFont("vga", 0) : nullptr;
  for (const StyleName& entry : kStyleNames) {
    printf("%s\n", entry.name);
    if (!terminal) continue;
    RenderSettings settings = {font, entry.style, entry.colour, entry.centred ? kAlignCentre : kAlignLeft, 0, 0, 1,
                               -1, nullptr, 0, 0, nullptr};
    RenderPlan plan;
    // A style that cannot be planned keeps its name in the list and goes without a picture.
    if (PlanRender(&settings, entry.name, strlen(entry.name), &plan) != kRenderOk) continue;
    void* workspace = Allocate(plan.workspaceBytes);
    IndexedPicture picture;
    AnsiColours colours = static_cast<AnsiColours>(TerminalColours());
    ComposeAnsiPicture(&settings, entry.name, strlen(entry.name), colours, workspace, &picture);
    // Cut at the terminal's edge: a wider line would wrap there, one row
    // of cells over the next.
    uint32_t columns = TerminalWidth(kDrawCells);
    if (columns > 0 && picture.width > columns) picture.width = columns;
    char* text = static_cast<char*>(Allocate(AnsiMostBytes(picture.width, picture.height)));
    size_t size = EncodeAnsi(picture, colours, text, AnsiMostBytes(picture.width, picture.height));
    // The names wait in stdio's buffer while WriteAll is given the descriptor itself, so without
    // this flush a picture could come out ahead of its name.
    fflush(stdout);
    WriteAll(1, text, size);
    free(text);
    free(workspace);
  }
  tfx_font_free(font);
}
