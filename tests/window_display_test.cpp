// SPDX-License-Identifier: Zlib
// The window platform as a user meets it: the real program in a window under
// Xvfb, driven with xdotool and photographed with xwd, and under SDL's
// offscreen driver, which saves every presented frame, where there is no X.

#include <SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#ifdef TEXTFX_TEST_X11
#include <X11/Xlib.h>
#endif

#include "fixtures.h"
#include "x_display.h"
#include "window/geometry.h"

namespace {

// What all the threads of a process have had of the processor so far, as
// the scheduler counts it: seconds (to the nanosecond) and the times a
// thread was given it, each wake-up one. Seconds are -1 where it doesn't
// count.
struct ProcessorUsage {
  double seconds = -1;
  long long runs = 0;
};
ProcessorUsage UsageOf(pid_t pid) {
  std::error_code error;
  ProcessorUsage usage;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
  if (error) return usage;
  usage.seconds = 0;
  for (const auto& task : tasks) {
    double nanoseconds = 0, waited = 0;
    long long runs = 0;
    FILE* stat = fopen((task.path().string() + "/schedstat").c_str(), "r");
    if (!stat) continue;  // a thread that has just ended
    int fields = fscanf(stat, "%lf %lf %lld", &nanoseconds, &waited, &runs);
    fclose(stat);
    if (fields != 3) return ProcessorUsage();
    usage.seconds += nanoseconds / 1e9;
    usage.runs += runs;
  }
  return usage;
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool WaitForFile(const std::string& path, int milliseconds) {
  int64_t deadline = NowMilliseconds() + milliseconds;
  while (!FileExists(path)) {
    if (NowMilliseconds() > deadline) return false;
    SleepMilliseconds(20);
  }
  return true;
}

bool LoadBmp(const std::string& path, RgbImage* image) {
  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  if (!loaded) return false;
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!surface) return false;
  image->width = surface->w;
  image->height = surface->h;
  image->pixels.resize(static_cast<size_t>(surface->w) * surface->h);
  for (int y = 0; y < surface->h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      image->pixels[static_cast<size_t>(y) * surface->w + x] = row[x] & 0xFFFFFF;
  }
  SDL_FreeSurface(surface);
  return true;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (difference > 2 || difference < -2) return false;
  }
  return true;
}

// The pixels of the captured screen whose colour differs in the shot,
// sampled where the centre of each picture pixel lands in the 4:3 area:
// there the linear filter has only that pixel's colour to blend. The
// bands beside the area must be black.
int MismatchesAt4To3(const RgbImage& shot, const IndexedPng& screen) {
  if (screen.width != 320 || screen.height != 200 || screen.palette.size() < 768) return -1;
  Area area = LetterboxArea(shot.width, shot.height);
  int mismatches = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t* rgb = &screen.palette[3 * screen.pixels[static_cast<size_t>(y) * 320 + x]];
      uint32_t expected = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
      int sx = area.x + (2 * x + 1) * area.width / 640;
      int sy = area.y + (2 * y + 1) * area.height / 400;
      if (!Near(shot.At(sx, sy), expected)) ++mismatches;
    }
  }
  if (area.x > 0 && shot.At(area.x / 2, shot.height / 2) != 0) ++mismatches;
  if (area.y > 0 && shot.At(shot.width / 2, area.y / 2) != 0) ++mismatches;
  return mismatches;
}

bool IsUniform(const RgbImage& image, uint32_t colour) {
  return !image.pixels.empty() && std::all_of(image.pixels.begin(), image.pixels.end(),
                                              [&](uint32_t p) { return p == colour; });
}

uint32_t WidenedColour(const Bytes& palette, int entry) {
  uint32_t colour = 0;
  for (int c = 0; c < 3; ++c) {
    uint8_t six = palette[3 * entry + c] & 0x3F;
    colour = colour << 8 | static_cast<uint8_t>(six << 2 | six >> 4);
  }
  return colour;
}

int CountScreens(const ScratchFolder& folder) {
  int count = 0;
  while (FileExists(folder.File("screen-" + std::to_string(count + 1) + ".png"))) ++count;
  return count;
}

// A zombie: ended, not yet waited for.
bool ProcessEnded(pid_t pid) {
  std::string stat = ReadFileText("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
}

// SIGINT, then again every millisecond until the run has ended (5 s at
// most), as a user who presses Ctrl-C more than once.
void InterruptUntilEnded(pid_t pid) {
  kill(pid, SIGINT);
  for (int sent = 0; sent < 5000 && !ProcessEnded(pid); ++sent) {
    SleepMilliseconds(1);
    kill(pid, SIGINT);
  }
}

struct SignalCase {
  const char* name;
  int signal;
  int status;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class OffscreenRun : public ::testing::TestWithParam<SignalCase> {};

// SIGINT is Ctrl-Break, acted on at the key wait; SIGTERM ends the run as
// it would any program, since SDL's own handlers are off.
TEST_P(OffscreenRun, ShowsEachPresentAndEndsOnSignal) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  Child::Options options = DetachedIn(folder, "output.txt");
  options.environment = {{"TEXTFX_PLATFORM", "window"},
                         {"TEXTFX_CAPTURE", folder.path()},
                         {"DISPLAY", ""},
                         {"WAYLAND_DISPLAY", ""},
                         {"SDL_VIDEODRIVER", "offscreen"},
                         {"SDL_RENDER_DRIVER", "software"},
                         {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                         {"SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1"}};
  Child textfx({TEXTFX_BINARY}, options);
  ASSERT_TRUE(WaitForFile(folder.File("screen-1.png"), 30000))
      << ReadFileText(folder.File("output.txt"));
  kill(textfx.pid(), GetParam().signal);
  ASSERT_EQ(textfx.Wait(30000), GetParam().status) << ReadFileText(folder.File("output.txt"));
  if (GetParam().signal != SIGINT) return;

  std::vector<std::string> frames;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    std::string name = entry.path().filename().string();
    if (name.rfind("SDL_window", 0) == 0) frames.push_back(entry.path().string());
  }
  std::sort(frames.begin(), frames.end());
  ASSERT_GE(frames.size(), 3u);
  RgbImage first, beforeLast, last;
  ASSERT_TRUE(LoadBmp(frames.front(), &first));
  ASSERT_TRUE(LoadBmp(frames[frames.size() - 2], &beforeLast));
  ASSERT_TRUE(LoadBmp(frames.back(), &last));
  // The offscreen driver's screen is 1024x768.
  EXPECT_EQ(last.width, 960);
  EXPECT_EQ(last.height, 720);
  EXPECT_TRUE(IsUniform(first, 0x000000)) << "graphics mode opens with every pixel at index 0";
  EXPECT_TRUE(IsUniform(beforeLast, WidenedColour(DemoPalette(), 0)))
      << "the colour table write shows before the picture does";
  EXPECT_EQ(MismatchesAt4To3(last, ReadIndexedPng(folder.File("screen-1.png"))), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, OffscreenRun,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, 255},
                                           SignalCase{"Terminate", SIGTERM, 128 + SIGTERM}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

enum SdlLibrary { kSystemSdl, kNotALibrary, kStubSdl };

struct UnavailableCase {
  const char* name;
  const char* display;
  const char* videoDriver;
  SdlLibrary library;
  const char* reason;  // on stderr when the window is asked for
};
void PrintTo(const UnavailableCase& c, std::ostream* os) { *os << c.name; }

class WindowUnavailable : public ::testing::TestWithParam<UnavailableCase> {
 protected:
  // The case's setting, beside TEXTFX_PLATFORM. The stub is an SDL that
  // loads but lacks what the window calls (window_stub_sdl.cpp).
  Environment Setting(const ScratchFolder& folder) const {
    Environment environment = {{"DISPLAY", GetParam().display},
                               {"WAYLAND_DISPLAY", ""},
                               {"SDL_VIDEODRIVER", GetParam().videoDriver},
                               {"TEXTFX_CAPTURE", folder.path()}};
    if (GetParam().library == kNotALibrary) {
      folder.Write("libSDL2-2.0.so.0", Bytes{'n', 'o', 't', '\n'});
      environment.push_back({"LD_LIBRARY_PATH", folder.path()});
    }
    if (GetParam().library == kStubSdl)
      environment.push_back({"LD_LIBRARY_PATH", TEXTFX_STUB_SDL_FOLDER});
    return environment;
  }
};

TEST_P(WindowUnavailable, IsSaidBeforeAnythingIsDrawnWhenAskedFor) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  Environment environment = Setting(folder);
  environment.push_back({"TEXTFX_PLATFORM", "window"});
  ProcessResult run = RunTextfx(folder.path(), environment);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("textfx: window: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the window platform cannot run here"), std::string::npos) << run.err;
  EXPECT_EQ(CountScreens(folder), 0);
}

// Started from a desktop launcher, with no terminal, the run goes on
// headless and says nothing of the window.
TEST_P(WindowUnavailable, LeavesSelectionToTheNextBackend) {
  ScratchFolder folder;
  folder.WriteDemoFiles();
  Child::Options options = DetachedIn(folder, "output.txt");
  options.environment = Setting(folder);
  options.environment.push_back({"TEXTFX_KEYS", "a b c"});
  Child textfx({TEXTFX_BINARY}, options);
  EXPECT_EQ(textfx.Wait(30000), 0);
  EXPECT_EQ(CountScreens(folder), 3);
  EXPECT_EQ(ReadFileText(folder.File("output.txt")).find("textfx:"), std::string::npos)
      << ReadFileText(folder.File("output.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WindowUnavailable,
    ::testing::Values(
        UnavailableCase{"NoDisplay", "", "", kSystemSdl, "no display"},
        UnavailableCase{"NoSuchDriver", "", "nonesuch", kSystemSdl, "nonesuch not available"},
        // A display number no server of a test takes.
        UnavailableCase{"DisplayDoesNotAnswer", ":65000", "", kSystemSdl,
                        "x11,wayland not available"},
        UnavailableCase{"SdlIsNotALibrary", "", "offscreen", kNotALibrary,
                        "/libSDL2-2.0.so.0: "},
        UnavailableCase{"SdlLacksFunctions", "", "offscreen", kStubSdl,
                        "/libSDL2-2.0.so.0: undefined symbol: SDL_"}),
    [](const ::testing::TestParamInfo<UnavailableCase>& info) {
      return std::string(info.param.name);
    });

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
      if (FindTool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    ASSERT_TRUE(server_.Start("1280x1024x24")) << "Xvfb did not start";
    folder_.WriteDemoFiles();
  }

  // Starts the program without a controlling terminal, as from a desktop
  // launcher, and finds its window.
  void Start(const Environment& extra = {}) {
    Child::Options options = DetachedIn(folder_, "output.txt");
    options.environment = {{"DISPLAY", server_.display()},
                           {"TEXTFX_PLATFORM", "window"},
                           {"TEXTFX_CAPTURE", folder_.path()}};
    options.environment.insert(options.environment.end(), extra.begin(), extra.end());
    textfx_.reset(new Child({TEXTFX_BINARY}, options));
    ProcessResult found =
        server_.Run({FindTool("xdotool"), "search", "--sync", "--name", "^textfx$"}, 30000);
    ASSERT_EQ(found.status, 0) << ReadFileText(folder_.File("output.txt"));
    window_ = found.out.substr(0, found.out.find('\n'));
    ASSERT_FALSE(window_.empty());
    ASSERT_EQ(server_.Run({FindTool("xdotool"), "windowfocus", "--sync", window_}, 10000).status,
              0);
  }

  void Press(const std::string& key) {
    ASSERT_EQ(server_.Run({FindTool("xdotool"), "key", key}, 10000).status, 0) << key;
  }

  RgbImage Shot() { return server_.Shot(window_, folder_.File("shot.xwd")); }

  // Waits until screen-N has been captured and the window shows it; the
  // picture reaches the window just after the capture.
  int MismatchesWithScreen(int n) {
    std::string screen = folder_.File("screen-" + std::to_string(n) + ".png");
    if (!WaitForFile(screen, 30000)) return -1;
    IndexedPng expected = ReadIndexedPng(screen);
    int mismatches = -1;
    for (int64_t deadline = NowMilliseconds() + 10000; NowMilliseconds() < deadline;) {
      RgbImage shot = Shot();
      if (shot.width > 0) mismatches = MismatchesAt4To3(shot, expected);
      if (mismatches == 0) break;
      SleepMilliseconds(100);
    }
    return mismatches;
  }

  void CloseWindow() {
#ifdef TEXTFX_TEST_X11
    Display* display = XOpenDisplay(server_.display().c_str());
    ASSERT_NE(display, nullptr);
    Window window = static_cast<Window>(std::stoul(window_));
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XCloseDisplay(display);
#else
    GTEST_SKIP() << "built without Xlib";
#endif
  }

  // What a wait costs over 5 s, for the record: figures, not pass marks. A
  // wait that sleeps until an event comes shows no wake-ups.
  void ReportWaitCost(const char* wait) {
    const int kSeconds = 5;
    ProcessorUsage before = UsageOf(textfx_->pid());
    SleepMilliseconds(kSeconds * 1000);
    ProcessorUsage after = UsageOf(textfx_->pid());
    if (before.seconds < 0 || after.seconds < 0) return;
    double percent = (after.seconds - before.seconds) / kSeconds * 100.0;
    long long wakeUps = after.runs - before.runs;
    printf("at the %s, over %d s: %.2f %% of a core, %lld wake-ups\n", wait, kSeconds, percent,
           wakeUps);
    RecordProperty(std::string(wait) + "_cpu_percent", std::to_string(percent));
    RecordProperty(std::string(wait) + "_wake_ups", std::to_string(wakeUps));
  }

  XServer server_;
  ScratchFolder folder_;
  std::unique_ptr<Child> textfx_;
  std::string window_;
};

TEST_F(WindowRun, ShowsEachScreenCrispAt4To3AndEndsWith0AfterThreeKeys) {
  Start();
  RgbImage shot = Shot();
  EXPECT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.height, 960);
  EXPECT_EQ(MismatchesWithScreen(1), 0);
  ReportWaitCost("first_wait");
  Press("a");
  EXPECT_EQ(MismatchesWithScreen(2), 0);
  ReportWaitCost("second_wait");
  Press("b");
  EXPECT_EQ(MismatchesWithScreen(3), 0);
  ReportWaitCost("last_wait");
  Press("c");
  EXPECT_EQ(textfx_->Wait(30000), 0) << ReadFileText(folder_.File("output.txt"));
  EXPECT_EQ(ReadFileText(folder_.File("console.txt")).substr(0, 3), ":)\n");
  // Without a terminal the farewell goes nowhere.
  EXPECT_EQ(ReadFileText(folder_.File("output.txt")), "");
}

// Xvfb gives no direct rendering, so the only GL there is Mesa's software
// one, which costs more to start than the whole first screen. And with no
// session bus, none is started: libdbus would run the dbus-launch it finds
// first on PATH, here one that leaves a mark.
TEST_F(WindowRun, UnderXvfbMapsNoGlAndStartsNoSessionBus) {
  std::string tools = folder_.File("tools");
  ASSERT_EQ(mkdir(tools.c_str(), 0755), 0);
  std::string launcher = tools + "/dbus-launch";
  std::string script = "#!/bin/sh\ntouch '" + folder_.File("bus-launched") + "'\nexit 1\n";
  folder_.Write("tools/dbus-launch", Bytes(script.begin(), script.end()));
  ASSERT_EQ(chmod(launcher.c_str(), 0755), 0);
  const char* path = getenv("PATH");
  Start({{"PATH", tools + ":" + (path ? path : "/usr/bin:/bin")},
         {"DBUS_SESSION_BUS_ADDRESS", ""},
         {"XDG_RUNTIME_DIR", folder_.path()}});
  ASSERT_EQ(MismatchesWithScreen(1), 0);
  std::string maps = ReadFileText("/proc/" + std::to_string(textfx_->pid()) + "/maps");
  ASSERT_NE(maps.find("libSDL2"), std::string::npos);
  for (const char* library : {"libGL", "libEGL", "swrast_dri", "libLLVM"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped";
  EXPECT_FALSE(std::filesystem::exists(folder_.File("bus-launched")));
}

// Without a compositor the X server keeps no copy of the window: whatever
// shows after a resize or a remap is what the program drew again.
TEST_F(WindowRun, ResizedOrRemappedWindowIsRedrawnLetterboxed) {
  Start();
  ASSERT_EQ(MismatchesWithScreen(1), 0);
  ASSERT_EQ(
      server_.Run({FindTool("xdotool"), "windowsize", "--sync", window_, "1000", "500"}, 10000)
          .status,
      0);
  EXPECT_EQ(Shot().width, 1000);
  EXPECT_EQ(MismatchesWithScreen(1), 0);
  ASSERT_EQ(server_.Run({FindTool("xdotool"), "windowunmap", "--sync", window_}, 10000).status, 0);
  ASSERT_EQ(server_.Run({FindTool("xdotool"), "windowmap", "--sync", window_}, 10000).status, 0);
  EXPECT_EQ(MismatchesWithScreen(1), 0);
}

struct EndingCase {
  const char* name;
  // "close": the window's close button; "interrupt": SIGINT, as Ctrl-C in
  // the terminal gives it; "interrupts": SIGINT every millisecond until
  // the run ends
  std::vector<std::string> keys;
  int status;
  int screens;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class WindowEnding : public WindowRun, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(WindowEnding, CountsKeysAsThePcDoes) {
  Start();
  ASSERT_TRUE(WaitForFile(folder_.File("screen-1.png"), 30000));
  for (const std::string& key : GetParam().keys) {
    if (key == "close")
      CloseWindow();
    else if (key == "interrupt")
      kill(textfx_->pid(), SIGINT);
    else if (key == "interrupts")
      InterruptUntilEnded(textfx_->pid());
    else
      Press(key);
  }
  EXPECT_EQ(textfx_->Wait(30000), GetParam().status) << ReadFileText(folder_.File("output.txt"));
  EXPECT_EQ(CountScreens(folder_), GetParam().screens);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WindowEnding,
    ::testing::Values(EndingCase{"CtrlPauseIsCtrlBreak", {"ctrl+Pause"}, 255, 1},
                      EndingCase{"CloseButtonIsCtrlBreak", {"close"}, 255, 1},
                      EndingCase{"InterruptIsCtrlBreak", {"interrupt"}, 255, 1},
                      EndingCase{"InterruptsOneAfterAnotherEndAsOne", {"interrupts"}, 255, 1},
                      EndingCase{"CtrlCIsAnOrdinaryKey", {"ctrl+c", "Return", "Tab"}, 0, 3},
                      EndingCase{"ExtendedKeyCountsTwice", {"Escape", "F1"}, 0, 3}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
