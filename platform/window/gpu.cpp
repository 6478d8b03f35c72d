// SPDX-License-Identifier: Zlib
#include "gpu.h"

#include <SDL_syswm.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "posix/shared_library.h"

namespace {

// Opening for reading and writing also tests this process's permissions, which the mere presence
// of the node would not show.
bool CanOpen(const char* path) {
  int device = open(path, O_RDWR | O_CLOEXEC);
  if (device < 0) return false;
  close(device);
  return true;
}

// Tries the NVIDIA node first, then the render nodes in /dev/dri until one opens. A node that
// exists but can't be opened doesn't count.
bool GpuDeviceOpens() {
  if (CanOpen("/dev/nvidia0")) return true;
  DIR* folder = opendir("/dev/dri");
  if (!folder) return false;
  bool found = false;
  char path[300];
  while (dirent* entry = readdir(folder)) {
    if (strncmp(entry->d_name, "renderD", 7) != 0) continue;
    snprintf(path, sizeof path, "/dev/dri/%s", entry->d_name);
    found = CanOpen(path);
    if (found) break;
  }
  closedir(folder);
  return found;
}

// Reached here rather than through the window's table of SDL functions:
// SDL_syswm.h brings Xlib's macros (None, Status ...) with it.
struct SdlWindowSystem {
  // GpuDrawsInto lists the names in the order of these fields; keep the two in step.
  decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&::SDL_GetWindowWMInfo) GetWindowWMInfo;
};
struct Xlib {
  decltype(&::XQueryExtension) QueryExtension;
};

// A GPU that opens on this machine doesn't show that the X server draws with it, as the display
// may be remote. One of the direct rendering extensions on the window's own display is taken as
// the sign.
bool XServerRendersDirectly(const SdlWindowSystem& sdl, SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of the structure the caller has, so it must be set
  // before the call.
  SDL_VERSION(&info.version);
  if (!sdl.GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // SDL has mapped libX11 already.
  static const char* const kNames[] = {"QueryExtension"};
  Xlib x = {};
  char error[300];
  if (!LoadLibraryTable("libX11.so.6", "X", kNames, &x, error, sizeof error)) return false;
  static const char* const kDirectRendering[] = {"DRI3", "DRI2", "NV-GLX"};
  for (const char* extension : kDirectRendering) {
    int opcode = 0, event = 0, firstError = 0;
    if (x.QueryExtension(info.info.x11.display, extension, &opcode, &event, &firstError))
      return true;
  }
  return false;
}

}  // namespace

// Any failed lookup along the way answers false. Under Wayland a GPU device that opens is enough,
// X11 also has to pass the extension check, and every other video driver gives false.
bool GpuDrawsInto(SDL_Window* window) {
  static const char* const kNames[] = {"GetCurrentVideoDriver", "GetWindowWMInfo"};
  SdlWindowSystem sdl = {};
  char error[300];
  if (!LoadLibraryTable("libSDL2-2.0.so.0", "SDL_", kNames, &sdl, error, sizeof error)) return false;
  const char* driver = sdl.GetCurrentVideoDriver();
  if (!driver || !GpuDeviceOpens()) return false;
  if (strcmp(driver, "x11") == 0) return XServerRendersDirectly(sdl, window);
  return strcmp(driver, "wayland") == 0;
}
