// SPDX-License-Identifier: Zlib
// The window's first frame, under an Xvfb of its own (480x360, so that the
// window opens at 320x240): from the program's start to the map of its
// window, and from the map to the first pixel of the window that is not
// black, which is the backdrop. Beside it, the limit: a bare Xlib client that
// maps a window and fills it, started as a process in the same way. Each
// round runs every case once, in an order that turns from round to round;
// the figures are medians. The watcher reads the window back with
// XGetImage as fast as the server answers, so the times include up to one
// read of 320x240 pixels.
//
//   window_bench [rounds [program ...]]   (30 rounds of the textfx built here)
//
// Each program is a case as it chooses its renderer, and the last one twice
// more: with SDL's OpenGL renderer forced (SDL_RENDER_DRIVER=opengl), and
// with an empty Compose table for X's input method (XCOMPOSEFILE=/dev/null),
// which shows what reading the locale's table costs at SDL's start.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "process_runner.h"

namespace {

const int kTimeoutMilliseconds = 10000;

void End(pid_t pid) {
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// An Xvfb on the display number it picks; ends with the object.
struct Server {
  pid_t pid = 0;
  std::string display;

  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "480x360x24", "-nolisten", "tcp"},
                EnvironmentWith({}), {.output = fds[1], .ownGroup = true});
    close(fds[1]);
    char number[16] = {};
    size_t got = 0;
    while (got < sizeof number - 1) {
      pollfd fd = {fds[0], POLLIN, 0};
      if (poll(&fd, 1, 10000) <= 0) break;
      ssize_t n = read(fds[0], number + got, 1);
      if (n <= 0 || number[got] == '\n') break;
      ++got;
    }
    close(fds[0]);
    number[got] = 0;
    if (!got) return false;
    display = std::string(":") + number;
    return true;
  }
  ~Server() {
    if (pid) End(pid);
  }
};

// A window read back while it is being mapped or unmapped answers BadMatch;
// the read is simply tried again.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

struct Times {
  double map;         // start to map, ms
  double firstFrame;  // map to the first pixel that is not black, ms
};

bool HasColour(XImage* image) {
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      if (XGetPixel(image, x, y) & 0xFFFFFF) return true;
  return false;
}

// Starts the program and watches the screen for its window and its first
// picture; false when none came in time.
bool Measure(Display* display, const std::vector<std::string>& program,
             const std::vector<std::string>& environment, Times* times) {
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, True);
  double start = Now();
  pid_t pid = Spawn(program, EnvironmentWith(environment), {.ownGroup = true});
  Window mapped = 0;
  double mapTime = 0;
  bool done = false;
  while (!done && Now() - start < kTimeoutMilliseconds) {
    if (!mapped) {
      pollfd fd = {ConnectionNumber(display), POLLIN, 0};
      if (!XPending(display)) poll(&fd, 1, 100);
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root && !mapped) {
          mapTime = Now();
          mapped = event.xmap.window;
        }
      }
      continue;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, mapped, &attributes)) break;
    XImage* image = XGetImage(display, mapped, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image) {
      if (HasColour(image)) {
        double now = Now();
        times->map = mapTime - start;
        times->firstFrame = now - mapTime;
        done = true;
      }
      XDestroyImage(image);
    }
  }
  End(pid);
  XSelectInput(display, root, NoEventMask);
  XSync(display, True);
  return done;
}

// The limit: a window mapped and filled with one colour, then left up.
int BareWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0,
                                      BlackPixel(display, DefaultScreen(display)));
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, 0x336699);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose) {
      XFillRectangle(display, window, gc, 0, 0, 320, 240);
      XFlush(display);
    }
  }
}

struct Case {
  std::string name;
  std::vector<std::string> program;
  std::vector<std::string> environment;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--bare-window") == 0) return BareWindow();
  int rounds = argc > 1 ? atoi(argv[1]) : 30;
  // The programs run in the folder of the data files.
  std::vector<std::string> programs = ProgramsFrom(argc, argv, 2, TEXTFX_BINARY);
  if (rounds < 1 || chdir(TEXTFX_ASSETS) != 0) {
    fprintf(stderr, "usage: window_bench [rounds [program ...]]; the data files are in %s\n",
            TEXTFX_ASSETS);
    return 1;
  }
  Server server;
  if (!server.Start()) {
    fprintf(stderr, "window_bench: no Xvfb (package xvfb)\n");
    return 1;
  }
  setenv("DISPLAY", server.display.c_str(), 1);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    fprintf(stderr, "window_bench: cannot reach Xvfb at %s\n", server.display.c_str());
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  self[length] = 0;

  const std::vector<std::string> window = {"TEXTFX_PLATFORM=window"};
  std::vector<Case> cases = {{"bare Xlib map and fill", {self, "--bare-window"}, {}}};
  for (const std::string& program : programs) cases.push_back({program, {program}, window});
  for (const char* setting : {"SDL_RENDER_DRIVER=opengl", "XCOMPOSEFILE=/dev/null"}) {
    std::vector<std::string> environment = window;
    environment.push_back(setting);
    cases.push_back({programs.back() + ", " + setting, {programs.back()}, environment});
  }

  std::vector<std::vector<Times>> samples(cases.size());
  bool shown = InTurn(cases.size(), rounds + 1, [&](size_t i, int round) {
    Times times;
    if (!Measure(display, cases[i].program, cases[i].environment, &times)) {
      fprintf(stderr, "window_bench: %s showed no picture in %d ms\n", cases[i].name.c_str(),
              kTimeoutMilliseconds);
      return false;
    }
    if (round >= 1) samples[i].push_back(times);  // the first round warms the caches
    return true;
  });
  if (!shown) return 1;
  printf("%d rounds, Xvfb 480x360x24\n\n", rounds);
  printf("| run | start to map | map to first colour | start to first colour |\n|---|---|---|---|\n");
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<double> map, first, total;
    for (const Times& t : samples[i]) {
      map.push_back(t.map);
      first.push_back(t.firstFrame);
      total.push_back(t.map + t.firstFrame);
    }
    printf("| %s | %.1f ms | %.1f ms | %.1f ms |\n", cases[i].name.c_str(), Median(map),
           Median(first), Median(total));
  }
  XCloseDisplay(display);
  return 0;
}
