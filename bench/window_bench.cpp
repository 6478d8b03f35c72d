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
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace {

const int kTimeoutMilliseconds = 10000;

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// This process's environment with the extra entries in place of their names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> all(extra);
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& x : extra) replaced |= x.compare(0, name.size(), name) == 0;
    if (!replaced) all.push_back(entry);
  }
  return all;
}

pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment,
            int output = -1) {
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output >= 0)
    posix_spawn_file_actions_adddup2(&actions, output, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Its own process group, so that what it starts ends with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed) {
    fprintf(stderr, "window_bench: cannot start %s: %s\n", argv[0], strerror(failed));
    exit(1);
  }
  return pid;
}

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
                EnvironmentWith({}), fds[1]);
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
  pid_t pid = Spawn(program, EnvironmentWith(environment));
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--bare-window") == 0) return BareWindow();
  int rounds = argc > 1 ? atoi(argv[1]) : 30;
  // The programs run in the folder of the data files.
  std::vector<std::string> programs;
  for (int i = 2; i < argc; ++i) {
    char* path = realpath(argv[i], nullptr);
    programs.push_back(path ? path : argv[i]);
    free(path);
  }
  if (programs.empty()) programs.push_back(TEXTFX_BINARY);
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
  std::vector<size_t> order(cases.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = 0; round < rounds + 1; ++round) {
    std::rotate(order.begin(), order.begin() + 1, order.end());
    if (round % 2) std::reverse(order.begin(), order.end());
    for (size_t i : order) {
      Times times;
      if (!Measure(display, cases[i].program, cases[i].environment, &times)) {
        fprintf(stderr, "window_bench: %s showed no picture in %d ms\n", cases[i].name.c_str(),
                kTimeoutMilliseconds);
        return 1;
      }
      if (round >= 1) samples[i].push_back(times);  // the first round warms the caches
    }
  }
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
