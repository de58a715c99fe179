// Displays: the display devices of the desktop, in the shape the saver's monitor enumeration reads.
//
// A DisplaySource answers device by device, index 0, 1, ... until it returns false. The SDL source
// reports every SDL display as attached, with its desktop rectangle; the display whose rectangle starts
// at the desktop origin is the primary one (the origin is where the primary display lives, so a
// primary display's rectangle is (0, 0) and its size). Tests script their own devices.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Window.h"

namespace platform {

namespace DisplayFlags {
constexpr uint32_t AttachedToDesktop = 0x1;
constexpr uint32_t PrimaryDevice = 0x4;
constexpr uint32_t MirroringDriver = 0x8;
}  // namespace DisplayFlags

struct DisplayDevice {
  std::string name;
  uint32_t flags = 0;
  // Current settings of an attached device: position on the desktop and size in pixels.
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
};

class DisplaySource {
 public:
  virtual ~DisplaySource() = default;
  virtual bool Device(int index, DisplayDevice* device) = 0;
  // The monitor handle of a rectangle: nonzero when a device covers it (1 + the device's index).
  virtual uintptr_t MonitorFromRect(const Rect& rect);
};

// SDL's displays (SDL's video must be initialised; none otherwise).
class SdlDisplaySource final : public DisplaySource {
 public:
  bool Device(int index, DisplayDevice* device) override;
};

}  // namespace platform
