/*
 * Builds the test device in stages (video, window, factory, device), each needing the one before.
 * A stage that fails leaves its reason in one process-wide string and returns null. The unique_ptr
 * then destroys the half-built object, so the destructor also runs while later members are still
 * null.
 */
#include "tests/support/HeadlessDevice.h"

#include <cstdlib>

namespace testsupport {

namespace {
std::string& ErrorText() {
  static std::string text;
  return text;
}
}  // namespace

bool InitTestVideo(std::string* error) {
  // Video that is already running keeps its driver; the hint below no longer matters then.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // The tests' devices run on the driver's threads as the program's do.
  gfx::PreferSubmissionThread();
  // Must precede the init call, which is where SDL picks its driver.
  if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("SDL video: ") + SDL_GetError();
    return false;
  }
  return true;
}

const std::string& HeadlessDevice::LastError() { return ErrorText(); }

std::unique_ptr<HeadlessDevice> HeadlessDevice::Create(const HeadlessOptions& o) {
  std::string& error = ErrorText();
  // Drops the text of an earlier failure, so after a success LastError() is empty.
  error.clear();
  if (!InitTestVideo(&error)) return nullptr;
  // The constructor is private, which rules out make_unique.
  std::unique_ptr<HeadlessDevice> h(new HeadlessDevice);
  // Each axis falls back alone: windowWidth 320 with windowHeight 0 over a 160 x 120 back buffer
  // gives a 320 x 120 window.
  const int ww = int(o.windowWidth ? o.windowWidth : o.width);
  const int wh = int(o.windowHeight ? o.windowHeight : o.height);
  h->window_ = SDL_CreateWindow("glenmoor test", 0, 0, ww, wh, SDL_WINDOW_OPENGL);
  if (!h->window_) {
    error = std::string("window: ") + SDL_GetError();
    return nullptr;
  }
  h->direct3D_ = gfx::CreateDirect3D(gfx::kSdkVersion);
  if (!h->direct3D_) {
    error = "no GL 3.3 context";
    return nullptr;
  }
  gfx::PresentParameters& p = h->params_;
  p.BackBufferWidth = o.width;
  p.BackBufferHeight = o.height;
  p.BackBufferFormat = o.format;
  p.BackBufferCount = 1;
  p.MultiSampleType = o.multiSample;
  p.SwapEffect = gfx::SwapEffect::Discard;
  p.Windowed = 1;
  p.EnableAutoDepthStencil = o.depthFormat != gfx::Format::Unknown;
  p.AutoDepthStencilFormat = o.depthFormat;
  p.FullScreen_PresentationInterval = gfx::PresentInterval::Immediate;
  const gfx::HResult hr = h->direct3D_->CreateDevice(0, gfx::DeviceType::Hal, h->window_,
                                                     gfx::Create::HardwareVertexProcessing, &p,
                                                     &h->device_);
  if (gfx::Failed(hr)) {
    char text[64];
    std::snprintf(text, sizeof text, "CreateDevice failed: 0x%08x", unsigned(hr));
    error = text;
    return nullptr;
  }
  return h;
}

// SDL's video stays initialised for the next Create().
HeadlessDevice::~HeadlessDevice() {
  gfx::SafeRelease(device_);
  gfx::SafeRelease(direct3D_);
  if (window_) SDL_DestroyWindow(window_);
}

}  // namespace testsupport
