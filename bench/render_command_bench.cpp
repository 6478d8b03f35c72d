// SPDX-License-Identifier: Zlib
// textfx-render as a whole process beside the programs people use for the
// same job, on the same text and font: a banner ("Hola, mundo" in Spleen's
// 16-pixel PCF font) as a PNG file, made by textfx-render, by netpbm's
// `pbmtext -font F.bdf | pnmtopng` (the BDF made from the PCF by
// pcf2bdf) and by ImageMagick's `convert -font F.pcf.gz label:...`; the
// same banner from larger fonts (X's 9x18, Unifont); a page of 10,000 lines
// (the demo's ten sample lines, a thousand times) as one PNG, against the
// demo's own page drawn in-process, per glyph and per lit font pixel; and
// a line of a megabyte, with and without -w 640.
//
// Each round runs every case once, in an order that turns from round to
// round (one place on, and reversed every other round); the figures are
// medians, the ratios medians of each round's own ratio, also apart for
// the rounds in which textfx-render ran before the other case and those in
// which it ran after (the order biases a round). Peak memory is the
// largest "Maximum resident set size" that /usr/bin/time -v reports in
// five more runs of each case.
//
//   render_command_bench [rounds [OTHER]]   (100 rounds)
//   render_command_bench curve [rounds]
//
// OTHER, another build of textfx-render (an earlier commit's, say), is
// timed on the banner in the same rounds, beside this build's. "curve"
// times the PNG of the first N of the 10,000 lines, N from 1 to 10,000.

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compose.h"
#include "display.h"
#include "font.h"
#include "process_runner.h"
#include "sample_text.h"
#include "sample_page.h"

namespace {

const char kFont[] = "/usr/share/fonts/X11/misc/spleen-8x16.pcf.gz";
const char kBanner[] = "Hola, mundo";
// The sample page's ten lines, as driver/sample_page.cpp draws them.
// One process of a pipeline: its arguments, and where its standard input
// and output come from (a file name, or "" for the pipe or /dev/null).
struct Stage {
  std::vector<std::string> argv;
  std::string input, output;
};

struct Case {
  const char* name;
  std::vector<Stage> stages;
};

// Runs the stages joined by pipes, to the end of the last; milliseconds.
double Run(const std::vector<Stage>& stages) {
  const std::vector<std::string> environment = EnvironmentWith({});
  double start = Now();
  std::vector<pid_t> pids;
  int previous = -1;
  for (size_t i = 0; i < stages.size(); ++i) {
    const Stage& s = stages[i];
    int pipeFds[2] = {-1, -1};
    if (i + 1 < stages.size() && pipe2(pipeFds, O_CLOEXEC) != 0) exit(1);
    Streams streams;
    if (previous >= 0) {
      streams.input = previous;
    } else if (!s.input.empty()) {
      streams.input = open(s.input.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (pipeFds[1] >= 0) {
      streams.output = pipeFds[1];
    } else if (!s.output.empty()) {
      streams.output = open(s.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    pids.push_back(Spawn(s.argv, environment, streams));
    if (streams.input >= 0) close(streams.input);
    if (streams.output >= 0) close(streams.output);
    previous = pipeFds[0];
  }
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  return Now() - start;
}

// The largest resident set of any one process of the case, in MB; -1
// without /usr/bin/time.
double PeakMegabytes(const Case& c) {
  if (access("/usr/bin/time", X_OK) != 0) return -1;
  long peak = -1;
  for (int run = 0; run < 5; ++run) {
    std::vector<Stage> timed = c.stages;
    std::vector<std::string> reports;
    for (size_t i = 0; i < timed.size(); ++i) {
      reports.push_back("/tmp/render_command_bench." + std::to_string(getpid()) + "." + std::to_string(i));
      timed[i].argv = Timed(timed[i].argv, reports.back());
    }
    Run(timed);
    for (const std::string& report : reports) {
      peak = std::max(peak, PeakKilobytes(report));
      unlink(report.c_str());
    }
  }
  return peak < 0 ? -1 : peak / 1024.0;
}

long FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
}

// Lit pixels of an ASCII text in an 8x16 table of 16 bytes a glyph.
long LitPixels(const uint8_t* table, const char* text) {
  long lit = 0;
  for (const char* c = text; *c; ++c) {
    for (int r = 0; r < 16; ++r) lit += __builtin_popcount(table[16 * uint8_t(*c) + r]);
  }
  return lit;
}

// The demo page drawn in-process with font.vga, as the demo draws it:
// microseconds a page.
double DemoPageMicroseconds(const std::vector<uint8_t>& vga) {
  CurrentFont = Font{vga.data() + 18, 4096};
  std::vector<uint8_t> frame(kFrameBytes, 7);
  FrameBuffer = frame.data();
  int pages = 20000;
  double start = Now();
  for (int i = 0; i < pages; ++i) {
    DrawSamplePage();
    asm volatile("" : : "r"(frame.data()) : "memory");
  }
  double microseconds = (Now() - start) * 1e3 / pages;
  FrameBuffer = nullptr;
  return microseconds;
}

// The page's canvas made in-process (layout and tfx_draw, no PNG):
// milliseconds.
double ComposeMilliseconds(const std::string& text) {
  RenderSettings s = {tfx_font_builtin("vga"), TFX_SHADOWED, 24, kAlignLeft, 0, 0, 1, -1, nullptr, 0, 0, nullptr};
  RenderPlan plan;
  PlanRender(&s, text.data(), text.size(), &plan);
  std::vector<uint64_t> workspace(plan.workspaceBytes / 8 + 1);
  IndexedPicture canvas;
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    double start = Now();
    ComposePicture(&s, text.data(), text.size(), workspace.data(), &canvas);
    times.push_back(Now() - start);
  }
  tfx_font_free(const_cast<tfx_font*>(s.font));
  return Median(times);
}

// tfx_draw alone over the page's lines, each into the same strip of
// canvas (no layout, no fill): milliseconds.
double DrawMilliseconds(const std::string& text) {
  tfx_font* vga = tfx_font_builtin("vga");
  std::vector<uint8_t> strip(320 * 17);
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    double start = Now();
    size_t from = 0;
    for (size_t at = 0; at <= text.size(); ++at) {
      if (at < text.size() && text[at] != '\n') continue;
      tfx_draw(strip.data(), 320, 17, 320, 0, 0, vga, TFX_SHADOWED, text.data() + from, at - from, 24);
      from = at + 1;
    }
    times.push_back(Now() - start);
  }
  tfx_font_free(vga);
  return Median(times);
}

// The text written to a file of the folder; its name.
std::string WriteText(const std::string& dir, const char* name, const std::string& text) {
  std::string path = dir + "/" + name;
  FILE* file = fopen(path.c_str(), "w");
  fputs(text.c_str(), file);
  fclose(file);
  return path;
}

// One line of a megabyte: the sample lines' words in an order of a fixed
// pseudo-random sequence, as a text runs (repeating the lines as they are
// would make the unwrapped picture repeat within deflate's window, and
// compress far better than any wrapping of it).
std::string LongLine() {
  std::vector<std::string> words;
  for (const char* sample : kSampleLines) {
    for (const char* at = sample; *at;) {
      const char* end = strchr(at, ' ');
      if (!end) end = at + strlen(at);
      words.emplace_back(at, end);
      at = *end ? end + 1 : end;
    }
  }
  std::string line;
  uint32_t seed = 1;
  while (line.size() < 1000000) {
    seed = seed * 1103515245 + 12345;
    line += words[(seed >> 16) % words.size()];
    line += ' ';
  }
  line.resize(1000000);
  return line;
}

// The time of textfx-render's PNG of the first N of the 10,000 lines, whole
// processes, for N from 1 to 10,000: it should grow with N, never step down.
int Curve(int rounds, const std::string& dir) {
  const int counts[] = {1, 2, 5, 10, 20, 50, 100, 200, 220, 221, 500, 1000, 2000, 5000, 10000};
  std::vector<Case> cases;
  std::vector<std::string> names;
  for (int n : counts) names.push_back(std::to_string(n) + " lines");
  for (size_t i = 0; i < std::size(counts); ++i) {
    std::string file = WriteText(dir, ("lines" + std::to_string(counts[i])).c_str(), SampleLines(counts[i]));
    cases.push_back({names[i].c_str(), {{{TEXTFX_RENDER_BINARY, "-o", dir + "/curve.png"}, file, ""}}});
  }
  std::vector<std::vector<double>> samples(cases.size());
  InTurn(cases.size(), rounds + 1, [&](size_t i, int round) {
    double milliseconds = Run(cases[i].stages);
    if (round >= 1) samples[i].push_back(milliseconds);
    return true;
  });
  printf("%d rounds\n\n| lines | median | ms a 1,000 lines |\n|---|---|---|\n", rounds);
  for (size_t i = 0; i < cases.size(); ++i) {
    double median = Median(samples[i]);
    printf("| %d | %.2f ms | %.2f |\n", counts[i], median, median * 1000 / counts[i]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool curve = argc > 1 && strcmp(argv[1], "curve") == 0;
  if (curve) --argc, ++argv;
  int rounds = argc > 1 ? atoi(argv[1]) : 100;
  const char* other = argc > 2 ? argv[2] : nullptr;
  if (rounds < 1 || argc > 3 || (other && access(other, X_OK) != 0) || (curve && other)) {
    fprintf(stderr, "usage: render_command_bench [rounds [OTHER-textfx-render]]\n"
                    "       render_command_bench curve [rounds]\n");
    return 1;
  }
  char folder[] = "/tmp/render_command_bench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  std::string dir = folder;
  std::error_code ignored;
  if (curve) {
    int status = Curve(rounds, dir);
    std::filesystem::remove_all(dir, ignored);
    return status;
  }
  // Exit status 77 (skipped, to the test that runs this once) when the
  // programs it compares with are not installed.
  for (const char* tool : {"pcf2bdf", "pbmtext", "pnmtopng"}) {
    if (system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0) {
      fprintf(stderr, "%s is missing (pcf2bdf, netpbm): skipped\n", tool);
      std::filesystem::remove_all(dir, ignored);
      return 77;
    }
  }
  if (access("/usr/bin/convert", X_OK) != 0 || access(kFont, R_OK) != 0) {
    fprintf(stderr, "/usr/bin/convert (imagemagick) or %s (fonts-spleen) is missing: skipped\n", kFont);
    std::filesystem::remove_all(dir, ignored);
    return 77;
  }
  std::string bdf = dir + "/spleen-8x16.bdf", pcf = dir + "/spleen-8x16.pcf";
  if (system(("gzip -dc " + std::string(kFont) + " > " + pcf + " && pcf2bdf -o " + bdf + " " + pcf).c_str()) != 0) {
    fprintf(stderr, "%s could not be made into a BDF\n", kFont);
    return 1;
  }
  std::string page = SampleLines(10000);
  std::string pageFile = WriteText(dir, "page.txt", page);
  std::string lineFile = WriteText(dir, "line.txt", LongLine());

  const std::string render = TEXTFX_RENDER_BINARY;
  std::vector<Case> cases = {
      {"/bin/true", {{{"/bin/true"}, "", ""}}},
      {"textfx-render, shadowed", {{{render, "-f", kFont, "-o", dir + "/shadowed.png", kBanner}, "", ""}}},
      {"textfx-render -s flat", {{{render, "-s", "flat", "-f", kFont, "-o", dir + "/flat.png", kBanner}, "", ""}}},
      {"pbmtext | pnmtopng", {{{"pbmtext", "-font", bdf, kBanner}, "", ""}, {{"pnmtopng"}, "", dir + "/netpbm.png"}}},
      // FreeType draws a bitmap font only at its own size: 16 pixels, at 72
      // dots an inch 16 points.
      {"convert label:",
       {{{"/usr/bin/convert", "-density", "72", "-pointsize", "16", "-font", kFont, std::string("label:") + kBanner,
          dir + "/magick.png"},
         "",
         ""}}},
  };
  // The same banner in larger fonts, from the font's whole file: X's 9x18
  // (xfonts-base) and Unifont (its 57,000 glyphs, xfonts-unifont).
  const char* const kOtherFonts[][2] = {{"textfx-render, 9x18.pcf.gz", "/usr/share/fonts/X11/misc/9x18.pcf.gz"},
                                        {"textfx-render, unifont.pcf.gz", "/usr/share/fonts/X11/misc/unifont.pcf.gz"}};
  for (const auto& font : kOtherFonts) {
    if (access(font[1], R_OK) == 0) {
      cases.push_back({font[0], {{{render, "-f", font[1], "-o", dir + "/font.png", kBanner}, "", ""}}});
    }
  }
  if (other) cases.push_back({"OTHER, shadowed", {{{other, "-f", kFont, "-o", dir + "/other.png", kBanner}, "", ""}}});
  // Each of these takes long: a tenth of the rounds is enough.
  const size_t firstSlow = cases.size();
  cases.push_back({"textfx-render, 10,000 lines", {{{render, "-o", dir + "/page.png"}, pageFile, ""}}});
  cases.push_back({"textfx-render, a 1 MB line", {{{render, "-o", dir + "/line.png"}, lineFile, ""}}});
  cases.push_back({"textfx-render, a 1 MB line -w 640", {{{render, "-w", "640", "-o", dir + "/wrapped.png"}, lineFile, ""}}});

  std::vector<std::vector<double>> samples(cases.size());
  // Where each case ran in its round, for the ratios of the rounds in which
  // textfx-render ran before a peer and of those in which it ran after.
  std::vector<std::vector<int>> places(cases.size());
  int place = 0, lastRound = -1;
  InTurn(cases.size(), rounds + 2, [&](size_t i, int round) {
    if (round != lastRound) place = 0, lastRound = round;
    ++place;
    if (i >= firstSlow && (round < 2 || (round - 2) % 10 != 0)) return true;
    double milliseconds = Run(cases[i].stages);
    if (round >= 2) {
      samples[i].push_back(milliseconds);
      places[i].push_back(place);
    }
    return true;
  });
  printf("%d rounds\n\n| run | median | x textfx-render | textfx-render \u00f7 it | when textfx-render ran first "
         "| when it ran after | peak memory |\n|---|---|---|---|---|---|---|\n", rounds);
  for (size_t i = 0; i < firstSlow; ++i) {
    std::vector<double> ours[2], theirs[2];
    for (size_t k = 0; k < samples[i].size(); ++k) {
      int after = places[1][k] > places[i][k];
      theirs[after].push_back(samples[i][k]);
      ours[after].push_back(samples[1][k]);
    }
    auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
      return a.empty() ? std::string("-") : std::to_string(MedianRatio(a, b)).substr(0, 5);
    };
    printf("| %s | %.2f ms | %.3f | %.3f | %s | %s | %.2f MB |\n", cases[i].name, Median(samples[i]),
           MedianRatio(samples[i], samples[1]), MedianRatio(samples[1], samples[i]), ratio(ours[0], theirs[0]).c_str(),
           ratio(ours[1], theirs[1]).c_str(), PeakMegabytes(cases[i]));
  }
  printf("\n| PNG (\"%s\", Spleen 8x16) | bytes |\n|---|---|\n", kBanner);
  printf("| textfx-render, shadowed | %ld |\n", FileSize(dir + "/shadowed.png"));
  printf("| textfx-render -s flat | %ld |\n", FileSize(dir + "/flat.png"));
  printf("| pbmtext \\| pnmtopng | %ld |\n", FileSize(dir + "/netpbm.png"));
  printf("| convert label: | %ld |\n", FileSize(dir + "/magick.png"));
  if (other) printf("\nOTHER: %s\n", other);

  const size_t line = firstSlow + 1, wrapped = firstSlow + 2;
  printf("\n| a 1 MB line | median | x without -w | peak memory |\n|---|---|---|---|\n");
  printf("| without -w | %.1f ms | 1 | %.1f MB |\n", Median(samples[line]), PeakMegabytes(cases[line]));
  printf("| -w 640 | %.1f ms | %.3f | %.1f MB |\n", Median(samples[wrapped]),
         MedianRatio(samples[wrapped], samples[line]), PeakMegabytes(cases[wrapped]));

  std::vector<uint8_t> vga = ReadAll(TEXTFX_ASSETS "/font.vga");
  long pageGlyphs = 0, pageLit = 0;
  for (const char* sample : kSampleLines) {
    pageGlyphs += long(strlen(sample));
    pageLit += LitPixels(vga.data() + 18, sample);
  }
  double demo = DemoPageMicroseconds(vga);
  double whole = Median(samples[firstSlow]);
  double compose = ComposeMilliseconds(page);
  double draw = DrawMilliseconds(page);
  long glyphs = pageGlyphs * 1000, lit = pageLit * 1000;
  printf("\n| 10,000 lines, font.vga, shadowed | time | ns a glyph | ns a lit pixel | peak memory |\n"
         "|---|---|---|---|---|\n");
  printf("| demo page, in-process (%ld glyphs) | %.2f us | %.1f | %.2f | |\n", pageGlyphs, demo,
         demo * 1e3 / double(pageGlyphs), demo * 1e3 / double(pageLit));
  printf("| tfx_draw alone, in-process | %.1f ms | %.1f | %.2f | |\n", draw, draw * 1e6 / double(glyphs),
         draw * 1e6 / double(lit));
  printf("| textfx-render's canvas, in-process | %.1f ms | %.1f | %.2f | |\n", compose, compose * 1e6 / double(glyphs),
         compose * 1e6 / double(lit));
  printf("| textfx-render to PNG, whole process | %.1f ms | %.1f | %.2f | %.1f MB |\n", whole,
         whole * 1e6 / double(glyphs), whole * 1e6 / double(lit), PeakMegabytes(cases[firstSlow]));
  printf("| PNG size | %ld bytes | | | |\n", FileSize(dir + "/page.png"));
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
