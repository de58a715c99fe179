// HeadlessDevice: a real graphics device for tests, rendered by Mesa's llvmpipe without a display.
//
// Create() initialises SDL's video on the offscreen driver (unless SDL_VIDEODRIVER names another,
// e.g. x11 under Xvfb), makes a window of the window size and a windowed device whose back buffer
// has the back-buffer size (Present scales between them). The object owns the window, the factory
// and the device and releases them in that reverse order. Keep the sizes small (320 x 240 or less):
// fill rate on llvmpipe is the limit.
//
//   auto headless = testsupport::HeadlessDevice::Create({.width = 160, .height = 120});
//   ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
//   gfx::Device* device = headless->device();
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "gfx/Direct3D.h"

namespace testsupport {

struct HeadlessOptions {
  uint32_t width = 160;  // back buffer
  uint32_t height = 120;
  uint32_t windowWidth = 0;  // 0: as the back buffer
  uint32_t windowHeight = 0;
  gfx::Format format = gfx::Format::X8R8G8B8;
  gfx::Format depthFormat = gfx::Format::D24X8;  // Unknown: no depth buffer
  gfx::MultiSampleType multiSample = gfx::MultiSampleType::None;
};

class HeadlessDevice {
 public:
  // Null on failure; LastError() tells why.
  static std::unique_ptr<HeadlessDevice> Create(const HeadlessOptions& options = {});
  static const std::string& LastError();
  ~HeadlessDevice();

  gfx::Device* device() const { return device_; }
  gfx::Direct3D* direct3D() const { return direct3D_; }
  SDL_Window* window() const { return window_; }
  const gfx::PresentParameters& params() const { return params_; }

 private:
  HeadlessDevice() = default;
  SDL_Window* window_ = nullptr;
  gfx::Direct3D* direct3D_ = nullptr;
  gfx::Device* device_ = nullptr;
  gfx::PresentParameters params_;
};

// Initialises SDL's video once per process (offscreen unless SDL_VIDEODRIVER says otherwise).
bool InitTestVideo(std::string* error);

}  // namespace testsupport
