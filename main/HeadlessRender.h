// HeadlessRender: full-screen mode without a display, written out as numbered PNG frames.
//
// SDL's offscreen video driver (EGL, llvmpipe) stands in for the screen: one display of the size asked
// for, an adapter whose desktop is that size, and after every frame the presented picture (scaled and
// gamma-corrected as a screen would show it) goes to DIR/frame-0001.png, -0002, ... With a fixed step
// the clock advances exactly that much per frame. After the last frame the saver is asked to close,
// which runs its normal shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ScreenSaverApp.h"
#include "gfx/Direct3D.h"
#include "platform/Clock.h"
#include "platform/Displays.h"

namespace glenmoor {

// One primary display of a given size.
class HeadlessDisplays final : public platform::DisplaySource {
 public:
  HeadlessDisplays(uint32_t width, uint32_t height) : width_(width), height_(height) {}
  bool Device(int index, platform::DisplayDevice* device) override;

 private:
  uint32_t width_, height_;
};

// The adapters of another source with the desktop (and a mode) of the headless display's size.
class HeadlessAdapters final : public gfx::AdapterSource {
 public:
  HeadlessAdapters(const gfx::AdapterSource& inner, uint32_t width, uint32_t height);
  uint32_t AdapterCount() const override { return uint32_t(adapters_.size()); }
  const gfx::AdapterDescription& Adapter(uint32_t ordinal) const override { return adapters_[ordinal]; }

 private:
  std::vector<gfx::AdapterDescription> adapters_;
};

class HeadlessRender final : public app::FrameObserver {
 public:
  HeadlessRender(std::string folder, int frames, uint32_t width, uint32_t height, platform::SteppedClock* clock,
                 uint32_t stepMs);
  void FrameDone(app::ScreenSaverApp& app) override;
  int written() const { return written_; }
  const std::string& error() const { return error_; }

 private:
  std::string folder_;
  int frames_;
  platform::SteppedClock* clock_;
  uint32_t stepMs_;
  std::vector<uint8_t> pixels_;
  int written_ = 0;
  std::string error_;
};

}  // namespace glenmoor
