/*
 * Translates SDL's display list into device records and maps a rectangle to the first attached
 * device it overlaps. The lookup goes through the virtual Device call, so it works for any source.
 */
#include "platform/Displays.h"

#include <SDL.h>

#include <string>

namespace platform {

uintptr_t DisplaySource::MonitorFromRect(const Rect& rect) {
  DisplayDevice d;
  for (int i = 0; Device(i, &d); ++i) {
    if ((d.flags & DisplayFlags::AttachedToDesktop) == 0) continue;
    const int32_t right = d.x + int32_t(d.width), bottom = d.y + int32_t(d.height);
    // Strict comparisons: rectangles that only share an edge do not overlap. With a display at x
    // 0, width 1920, a rectangle whose left is 1920 misses it.
    if (rect.left < right && rect.right > d.x && rect.top < bottom && rect.bottom > d.y)
      return uintptr_t(i) + 1;
  }
  return 0;
}

bool SdlDisplaySource::Device(int index, DisplayDevice* device) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || index < 0 || index >= SDL_GetNumVideoDisplays()) return false;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(index, &bounds) != 0) return false;
  *device = {};
  device->name = "DISPLAY" + std::to_string(index + 1);
  device->flags = DisplayFlags::AttachedToDesktop;
  if (bounds.x == 0 && bounds.y == 0) device->flags |= DisplayFlags::PrimaryDevice;
  device->x = bounds.x;
  device->y = bounds.y;
  device->width = uint32_t(bounds.w);
  device->height = uint32_t(bounds.h);
  return true;
}

}  // namespace platform
