// The demo in a desktop window, through SDL2: graphics mode is a window that
// shows the 320x200 picture at 4:3, text mode is the controlling terminal
// (when there is one), keys come from the window with their PC meaning.

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "../backend.h"
#include "../tty_console.h"
#include "geometry.h"
#include "key_map.h"
#include "rgb_frame.h"

namespace {

// The VGA's mode 13h refreshes at 70 Hz; a retrace wait that vsync doesn't
// pace is made to last until that long after the last present.
const uint32_t kRetraceMilliseconds = 14;
// How long one sleep at a key wait lasts at most; a SIGINT that lands just
// before the sleep is seen after it.
const int kKeyWaitMilliseconds = 50;
const int kIdleMilliseconds = 50;

struct WindowState {
  bool started = false;  // SDL's video is up
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;    // the last frame in RGB, 320x200
  SDL_Texture* prescaled = nullptr;  // picture enlarged by whole factors; null until needed
  Size prescale = {0, 0};
  bool shown = false;
  bool redrawDue = false;
  uint64_t lastPresent = 0;  // SDL_GetTicks64() of the last present
  // The key-down before a text input event: text gets its scan code and is
  // judged by its modifiers.
  uint8_t textScanCode = 0;
  uint16_t textModifiers = 0;
  int terminal = -1;  // the controlling terminal, write only; -1 without one
  bool interruptHooked = false;
  struct sigaction previousInterrupt = {};
  uint32_t pixels[kVideoBytes] = {};
};
WindowState state;

bool IsSet(const char* name) {
  const char* value = getenv(name);
  return value && *value;
}

void OnInterrupt(int) { BreakRequested = 1; }

void DestroyTextures() {
  if (state.prescaled) SDL_DestroyTexture(state.prescaled);
  if (state.picture) SDL_DestroyTexture(state.picture);
  state.prescaled = nullptr;
  state.picture = nullptr;
}

bool CreatePictureTexture() {
  state.picture = SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight);
  if (!state.picture) return false;
  SDL_SetTextureScaleMode(state.picture, SDL_ScaleModeNearest);
  return true;
}

void UploadPicture() {
  ConvertToRgb(Machine().video, Machine().colourTable, state.pixels);
  if (state.picture)
    SDL_UpdateTexture(state.picture, nullptr, state.pixels, kPictureWidth * sizeof state.pixels[0]);
}

// The picture enlarged by whole factors for an area of the window; null
// where the renderer can't draw into a texture, and then the picture is
// scaled straight into the window.
SDL_Texture* PrescaledFor(Area area) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(state.renderer, &info) != 0) return nullptr;
  if (!(info.flags & SDL_RENDERER_TARGETTEXTURE)) return nullptr;
  Size factors = PrescaleFactors(area, info.max_texture_width, info.max_texture_height);
  if (state.prescaled && factors.width == state.prescale.width &&
      factors.height == state.prescale.height)
    return state.prescaled;
  if (state.prescaled) SDL_DestroyTexture(state.prescaled);
  state.prescaled =
      SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                        kPictureWidth * factors.width, kPictureHeight * factors.height);
  if (!state.prescaled) return nullptr;
  SDL_SetTextureScaleMode(state.prescaled, SDL_ScaleModeLinear);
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
  SDL_GetRendererOutputSize(state.renderer, &width, &height);
  Area area = LetterboxArea(width, height);
  SDL_Rect destination = {area.x, area.y, area.width, area.height};
  SDL_Texture* prescaled = PrescaledFor(area);
  SDL_Texture* source = state.picture;
  if (prescaled && SDL_SetRenderTarget(state.renderer, prescaled) == 0) {
    SDL_RenderCopy(state.renderer, state.picture, nullptr, nullptr);
    SDL_SetRenderTarget(state.renderer, nullptr);
    source = prescaled;
  }
  SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
  SDL_RenderClear(state.renderer);
  SDL_RenderCopy(state.renderer, source, nullptr, &destination);
  SDL_RenderPresent(state.renderer);
  state.lastPresent = SDL_GetTicks64();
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
// for it, and acts on a SIGINT that came meanwhile.
void PullInput() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  if (state.redrawDue) Redraw();
  DeliverPendingBreak();
}

// Sleeps until an event comes or milliseconds pass, then pulls input. SDL
// has looked for events just before it slept, so a sleep that ends with
// none needs no second look.
void WaitForInput(int milliseconds) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, milliseconds)) {
    HandleEvent(event);
    PullInput();
    return;
  }
  if (state.redrawDue) Redraw();
  DeliverPendingBreak();
}

// Shows rows first to last of the text screen on the terminal, then the
// cursor; without a terminal the text goes nowhere.
uint8_t ShowTextOnTerminal(uint8_t first, uint8_t last) {
  return state.terminal < 0 ? 0 : ShowTextRows(state.terminal, first, last);
}

void Close() {
  DestroyTextures();
  if (state.renderer) SDL_DestroyRenderer(state.renderer);
  if (state.window) SDL_DestroyWindow(state.window);
  state.renderer = nullptr;
  state.window = nullptr;
  state.shown = false;
  if (state.started) SDL_Quit();
  state.started = false;
  if (state.interruptHooked) sigaction(SIGINT, &state.previousInterrupt, nullptr);
  state.interruptHooked = false;
  if (state.terminal >= 0) close(state.terminal);
  state.terminal = -1;
}

Size FirstWindowSize() {
  SDL_Rect screen;
  if (SDL_GetDisplayUsableBounds(0, &screen) != 0 && SDL_GetDisplayBounds(0, &screen) != 0)
    return InitialWindowSize(0, 0);
  return InitialWindowSize(screen.w, screen.h);
}

OpenResult Open() {
  // SDL_VIDEODRIVER names a driver that needs no display (offscreen, dummy).
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER"))
    return kUnavailable;
  // SIGINT is Ctrl-Break here, and SIGTERM keeps its default of ending the run.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return kUnavailable;
  state.started = true;
  Size size = FirstWindowSize();
  state.window = SDL_CreateWindow(
      "textfx", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (state.window) {
    state.renderer = SDL_CreateRenderer(
        state.window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!state.renderer)
      state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!state.renderer || !CreatePictureTexture()) {
    Close();
    return kUnavailable;
  }
  SDL_SetWindowMinimumSize(state.window, kPictureWidth, kPictureWidth * 3 / 4);
  SDL_StartTextInput();
  state.terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  struct sigaction interrupt = {};
  interrupt.sa_handler = OnInterrupt;
  sigemptyset(&interrupt.sa_mask);
  state.interruptHooked = sigaction(SIGINT, &interrupt, &state.previousInterrupt) == 0;
  return kOpened;
}

void SwitchVideoMode(uint8_t mode) {
  if (mode == kGraphicsMode) {
    UploadPicture();
    SDL_ShowWindow(state.window);
    SDL_RaiseWindow(state.window);
    state.shown = true;
    Redraw();
    return;
  }
  SDL_HideWindow(state.window);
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
  uint64_t since = SDL_GetTicks64() - previous;
  if (since < kRetraceMilliseconds) SDL_Delay(static_cast<uint32_t>(kRetraceMilliseconds - since));
}

void TakeKey(KeyEntry* key) {
  PullInput();
  while (!TakeQueuedKey(key)) WaitForInput(kKeyWaitMilliseconds);
}

bool PeekKey(KeyEntry* key) {
  PullInput();
  return PeekQueuedKey(key);
}

void Idle() { WaitForInput(kIdleMilliseconds); }

uint8_t TextChanged(uint8_t firstRow, uint8_t lastRow) { return ShowTextOnTerminal(firstRow, lastRow); }

void CursorMoved() {
  if (state.terminal >= 0) ShowTextCursor(state.terminal);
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
