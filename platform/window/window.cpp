// SPDX-License-Identifier: Zlib
// The demo in a desktop window, through SDL2: graphics mode is a window that
// shows the 320x200 picture at 4:3, text mode is the controlling terminal
// (when there is one), keys come from the window with their PC meaning.

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/backend.h"
#include "machine/settings.h"
#include "encoders/dac.h"
#include "posix/posix_host.h"
#include "tty/console.h"
#include "geometry.h"
#include "gpu.h"
#include "interrupts.h"
#include "key_map.h"
#include "sdl_library.h"

namespace {

// The VGA's mode 13h refreshes at 70 Hz, at its own pace whatever the
// program does; a retrace wait that vsync doesn't pace lasts to the next
// tick of a clock of that period on SDL's ticks.
const uint32_t kRetraceMilliseconds = 14;
// How long the wait for a key that is looked at but not taken (Idle)
// sleeps at most; a wait that takes a key sleeps until an event comes.
const int kIdleMilliseconds = 50;
const int kUntilAnEvent = -1;

// Zero is the state before Open, so that it takes no room in the file.
struct WindowState {
  SdlFunctions sdl = {};
  bool loaded = false;   // every entry of sdl is usable
  bool started = false;  // SDL's video is up
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;    // the last frame in RGB, 320x200
  SDL_Texture* prescaled = nullptr;  // picture enlarged by whole factors; null until needed
  Size prescale = {0, 0};
  bool shown = false;
  bool redrawDue = false;
  uint64_t lastPresent = 0;  // sdl.GetTicks64() of the last present
  // The key-down before a text input event: text gets its scan code and is
  // judged by its modifiers.
  uint8_t textScanCode = 0;
  uint16_t textModifiers = 0;
  bool hasTerminal = false;
  int terminal = 0;  // the controlling terminal, write only, where hasTerminal
  uint32_t pixels[kVideoBytes] = {};
};
WindowState state;
const SdlFunctions& sdl = state.sdl;

bool IsSet(const char* name) { return Setting(name) != nullptr; }

// Why the window cannot open, said where TEXTFX_PLATFORM asked for it; when
// selection is trying each backend in turn, no SDL is no news.
void SayUnavailable(const char* reason) {
  const char* wanted = Setting("TEXTFX_PLATFORM");
  if (wanted && strcmp(wanted, "window") == 0) SayOnStderr("textfx: window: %s\n", reason);
}

// Ctrl-Break by SIGINT, in the thread that takes it: an SDL_QUIT event, so
// a wait that sleeps in SDL wakes for it at once, and needs no timeout to
// look for it.
void PushQuit() {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  sdl.PushEvent(&quit);
}

void DestroyTextures() {
  if (state.prescaled) sdl.DestroyTexture(state.prescaled);
  if (state.picture) sdl.DestroyTexture(state.picture);
  state.prescaled = nullptr;
  state.picture = nullptr;
}

bool CreatePictureTexture() {
  state.picture = sdl.CreateTexture(state.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight);
  if (!state.picture) return false;
  sdl.SetTextureScaleMode(state.picture, SDL_ScaleModeNearest);
  return true;
}

void UploadPicture() {
  ConvertPicture(Machine().video, Machine().colourTable, kArgbWords, state.pixels);
  if (state.picture)
    sdl.UpdateTexture(state.picture, nullptr, state.pixels, kPictureWidth * sizeof state.pixels[0]);
}

// The picture enlarged by whole factors for an area of the window; null
// where the renderer can't draw into a texture, and then the picture is
// scaled straight into the window.
SDL_Texture* PrescaledFor(Area area) {
  SDL_RendererInfo info;
  if (sdl.GetRendererInfo(state.renderer, &info) != 0) return nullptr;
  if (!(info.flags & SDL_RENDERER_TARGETTEXTURE)) return nullptr;
  Size factors = PrescaleFactors(area, info.max_texture_width, info.max_texture_height);
  if (state.prescaled && factors.width == state.prescale.width &&
      factors.height == state.prescale.height)
    return state.prescaled;
  if (state.prescaled) sdl.DestroyTexture(state.prescaled);
  state.prescaled =
      sdl.CreateTexture(state.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                        kPictureWidth * factors.width, kPictureHeight * factors.height);
  if (!state.prescaled) return nullptr;
  sdl.SetTextureScaleMode(state.prescaled, SDL_ScaleModeLinear);
  state.prescale = factors;
  return state.prescaled;
}

// Draws the last frame into the window and presents it; where the driver
// syncs to vsync, the present returns at the retrace.
void Redraw() {
  state.redrawDue = false;
  if (!state.shown || !state.picture) return;
  int width = 0;
  int height = 0;
  sdl.GetRendererOutputSize(state.renderer, &width, &height);
  Area area = LetterboxArea(width, height);
  SDL_Rect destination = {area.x, area.y, area.width, area.height};
  SDL_Texture* prescaled = PrescaledFor(area);
  SDL_Texture* source = state.picture;
  if (prescaled && sdl.SetRenderTarget(state.renderer, prescaled) == 0) {
    sdl.RenderCopy(state.renderer, state.picture, nullptr, nullptr);
    sdl.SetRenderTarget(state.renderer, nullptr);
    source = prescaled;
  }
  sdl.SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
  sdl.RenderClear(state.renderer);
  sdl.RenderCopy(state.renderer, source, nullptr, &destination);
  sdl.RenderPresent(state.renderer);
  state.lastPresent = sdl.GetTicks64();
}

void HandleKeyDown(const SDL_Keysym& symbol) {
  KeyEntry key = {0, 0};
  KeyDownMeaning meaning = TranslateKeyDown(symbol.scancode, symbol.sym, symbol.mod, &key);
  state.textScanCode = meaning == kCharacterFollows ? key.scanCode : 0;
  state.textModifiers = symbol.mod;
  if (meaning == kKey) QueueKey(key);
  if (meaning == kCtrlBreak) PressCtrlBreak();
}

void HandleText(const char* text) {
  KeyEntry keys[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  size_t count = TranslateText(text, state.textModifiers, state.textScanCode, keys,
                               SDL_TEXTINPUTEVENT_TEXT_SIZE);
  for (size_t i = 0; i < count; ++i) QueueKey(keys[i]);
  state.textScanCode = 0;
  state.textModifiers = 0;
}

void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      HandleKeyDown(event.key.keysym);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      break;
    case SDL_QUIT:
      PressCtrlBreak();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) PressCtrlBreak();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED)
        state.redrawDue = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      DestroyTextures();
      if (CreatePictureTexture()) UploadPicture();
      state.redrawDue = true;
      break;
    default:
      break;
  }
}

// Takes every event that is waiting, then redraws once if the window asked
// for it.
void PullInput() {
  SDL_Event event;
  while (sdl.PollEvent(&event)) HandleEvent(event);
  if (state.redrawDue) Redraw();
}

// Sleeps until an event comes or milliseconds pass (kUntilAnEvent: no
// limit), then pulls input. SDL has looked for events just before it slept,
// so a sleep that ends with none needs no second look.
void WaitForInput(int milliseconds) {
  SDL_Event event;
  if (sdl.WaitEventTimeout(&event, milliseconds)) {
    HandleEvent(event);
    PullInput();
    return;
  }
  if (state.redrawDue) Redraw();
}

// Shows rows first to last of the text screen on the terminal, then the
// cursor; without a terminal the text goes nowhere.
uint8_t ShowTextOnTerminal(uint8_t first, uint8_t last) {
  return state.hasTerminal ? ShowTextRows(state.terminal, first, last) : 0;
}

// Gives the desktop back as the run ends: the window goes, and the process
// ends right after, which takes back the rest of SDL. SDL_Quit is left out
// on purpose. On X11, SDL wakes its own waits with a message to the window,
// sent over a second connection; one still queued when the window goes
// comes back as an error, which SDL_Quit, closing that connection, would
// read, and Xlib answers an error by ending the process with status 1.
void Close() {
  // The thread that takes SIGINT goes first, so nothing pushes events now.
  // SIGINT stays held (and so pending, doing nothing) until the process
  // ends: a second Ctrl-C just after the first must not end the run with
  // 130 while it is ending with 255.
  StopInterruptTaker();
  DestroyTextures();
  if (state.renderer) sdl.DestroyRenderer(state.renderer);
  if (state.window) sdl.DestroyWindow(state.window);
  state.renderer = nullptr;
  state.window = nullptr;
  state.shown = false;
  if (state.hasTerminal) close(state.terminal);
  state.hasTerminal = false;
}

// Undoes an Open that failed half-way, when selection goes on to the next
// backend; nothing has waited in SDL yet, so no wake-up is on its way.
void CloseAndQuit() {
  Close();
  ReleaseInterrupts();
  if (state.started) sdl.Quit();
  state.started = false;
}

// SDL's video start asks the session bus for the screen saver and input
// methods. With no bus address set and no bus at the user's standard socket,
// libdbus would try to start a bus through dbus-launch, which, where it is
// installed, leaves a bus running past the run; an address of a kind libdbus
// does not know makes it give up at once instead.
void LeaveTheSessionBusAlone() {
  if (IsSet("DBUS_SESSION_BUS_ADDRESS")) return;
  if (const char* runtime = Setting("XDG_RUNTIME_DIR")) {
    char socket[300];
    struct stat status;
    snprintf(socket, sizeof socket, "%s/bus", runtime);
    if (stat(socket, &status) == 0 && S_ISSOCK(status.st_mode)) return;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// The GPU's renderer where a GPU draws, else SDL's software one, which
// writes into the window's own framebuffer (shared memory on X11); an
// SDL_RENDER_DRIVER the user set decides instead.
SDL_Renderer* CreateRenderer() {
  if (IsSet("SDL_RENDER_DRIVER") || GpuDrawsInto(state.window)) {
    SDL_Renderer* renderer = sdl.CreateRenderer(
        state.window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (renderer) return renderer;
  }
  // Without this, SDL would start a GL context to judge whether the window's
  // framebuffer is better kept in a GL texture.
  sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return sdl.CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
}

Size FirstWindowSize() {
  SDL_Rect screen;
  if (sdl.GetDisplayUsableBounds(0, &screen) != 0 && sdl.GetDisplayBounds(0, &screen) != 0)
    return InitialWindowSize(0, 0);
  return InitialWindowSize(screen.w, screen.h);
}

OpenResult Open() {
  // SDL_VIDEODRIVER names a driver that needs no display (offscreen, dummy).
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER")) {
    SayUnavailable("no display (DISPLAY and WAYLAND_DISPLAY are unset)");
    return kUnavailable;
  }
  char reason[300];
  if (!state.loaded) state.loaded = LoadSdl(&state.sdl, reason, sizeof reason);
  if (!state.loaded) {
    SayUnavailable(reason);
    return kUnavailable;
  }
  // SIGINT is Ctrl-Break here, and SIGTERM keeps its default of ending the run.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl.SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The display the variables name, and no other: where it doesn't answer,
  // SDL would fall back on its offscreen driver, which shows nothing.
  if (!IsSet("SDL_VIDEODRIVER"))
    sdl.SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_OVERRIDE);
  LeaveTheSessionBusAlone();
  HoldInterrupts(PushQuit);
  if (sdl.Init(SDL_INIT_VIDEO) != 0) {
    SayUnavailable(sdl.GetError());
    ReleaseInterrupts();
    return kUnavailable;
  }
  state.started = true;
  Size size = FirstWindowSize();
  state.window = sdl.CreateWindow(
      "textfx", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (state.window) state.renderer = CreateRenderer();
  if (!state.renderer || !CreatePictureTexture()) {
    SayUnavailable(sdl.GetError());
    CloseAndQuit();
    return kUnavailable;
  }
  sdl.SetWindowMinimumSize(state.window, kPictureWidth, kPictureWidth * 3 / 4);
  sdl.StartTextInput();
  state.terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  state.hasTerminal = state.terminal >= 0;
  return kOpened;
}

void SwitchVideoMode(uint8_t mode) {
  if (mode == kGraphicsMode) {
    UploadPicture();
    sdl.ShowWindow(state.window);
    sdl.RaiseWindow(state.window);
    state.shown = true;
    Redraw();
    return;
  }
  sdl.HideWindow(state.window);
  state.shown = false;
  ShowTextOnTerminal(0, kTextRows - 1);
}

void PresentVideo() {
  UploadPicture();
  Redraw();
}

void ColourTableChanged() {
  if (Machine().videoMode != kGraphicsMode) return;
  UploadPicture();
  Redraw();
}

void AwaitRetrace() {
  uint64_t previous = state.lastPresent;
  if (state.shown) Redraw();
  uint64_t now = sdl.GetTicks64();
  // A present that waited for vsync has met a retrace already.
  if (now - previous >= kRetraceMilliseconds) return;
  sdl.Delay(static_cast<uint32_t>(kRetraceMilliseconds - now % kRetraceMilliseconds));
}

void TakeKey(KeyEntry* key) {
  PullInput();
  while (!TakeQueuedKey(key)) WaitForInput(kUntilAnEvent);
}

bool PeekKey(KeyEntry* key) {
  PullInput();
  return PeekQueuedKey(key);
}

void Idle() { WaitForInput(kIdleMilliseconds); }

uint8_t TextChanged(uint8_t firstRow, uint8_t lastRow) {
  return ShowTextOnTerminal(firstRow, lastRow);
}

void CursorMoved() {
  if (state.hasTerminal) ShowTextCursor(state.terminal);
}

}  // namespace

const PlatformTable WindowPlatform = {
    .name = "window",
    .Open = Open,
    .Close = Close,
    .SetVideoMode = SwitchVideoMode,
    .PresentVideo = PresentVideo,
    .WaitVerticalRetrace = AwaitRetrace,
    .ColourTableChanged = ColourTableChanged,
    .TakeKey = TakeKey,
    .PeekKey = PeekKey,
    .Idle = Idle,
    .TextChanged = TextChanged,
    .CursorMoved = CursorMoved,
    .host = &PosixHost,
};
