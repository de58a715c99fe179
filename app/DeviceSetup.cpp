// The device of the running modes: creation with its safe-mode retry, gamma, and the ordered release.
#include "app/ScreenSaverApp.h"

#include <algorithm>

#include "media/BufferPool.h"
#include "media/TextureTable.h"

namespace app {

gfx::GammaRamp GammaRampFor(uint8_t g) {
  gfx::GammaRamp ramp;
  for (int i = 0; i < 256; ++i) {
    uint32_t v = 0;
    if (g <= 100) {
      const uint32_t k = 2u * g + 56u;
      v = k * uint32_t(i);
    } else {
      const int k = int(256.0 - (g - 100) * 1.5);
      v = uint32_t(65355 - k * (255 - i));
    }
    ramp.red[size_t(i)] = ramp.green[size_t(i)] = ramp.blue[size_t(i)] = uint16_t(v);
  }
  return ramp;
}

int ScreenSaverApp::SetUpDevice(platform::WindowHandle window) {
  gfx::Direct3D* d3d = enumeration.direct3D;
  if (d3d == nullptr) return 2;
  gfx::DisplayMode desktop;
  const gfx::HResult modeResult = d3d->GetAdapterDisplayMode(gfx::kAdapterDefault, &desktop);
  if (gfx::Failed(modeResult) && settings.UseDesktopSettings != 0) {
    log.Write("Cant get Desktop DisplayMode!");
    return 1;
  }
  const DeviceInfo& info = enumeration.CurrentDevice();
  presentParams = {};
  gfx::PresentParameters& pp = presentParams;
  // A small foreign window is drawn at its own size: a full display mode scaled down into it costs a
  // full frame for a small picture. Its size is no display mode, so its device is a windowed one: a
  // full-screen device there is refused and ends in the safe 640 x 480 16-bit mode below.
  if (settings.UseDesktopSettings != 0 || smallForeignWindow) {
    platform::Rect client;
    if (windows != nullptr) windows->GetClientRect(window, &client);
    pp.BackBufferWidth = uint32_t(std::max(0, client.Width()));
    pp.BackBufferHeight = uint32_t(std::max(0, client.Height()));
    pp.BackBufferFormat = desktop.Format == gfx::Format::R8G8B8 ? gfx::Format::R5G6B5 : desktop.Format;
  } else {
    const DisplayModeEntry& mode = info.modes[size_t(info.currentMode)];
    pp.BackBufferWidth = mode.width;
    pp.BackBufferHeight = mode.height;
    pp.BackBufferFormat = mode.format;
  }
  pp.BackBufferCount = 1;
  pp.MultiSampleType = info.multiSampleType;
  pp.SwapEffect = gfx::SwapEffect::Discard;
  pp.Windowed = smallForeignWindow ? 1 : 0;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = info.depthFormat;
  pp.FullScreen_RefreshRateInHz = 0;
  if (gfx::Failed(d3d->CheckDepthStencilMatch(0, gfx::DeviceType::Hal, pp.BackBufferFormat, pp.BackBufferFormat,
                                              pp.AutoDepthStencilFormat)))
    pp.AutoDepthStencilFormat = gfx::Format::D16;
  if (gfx::Failed(d3d->CheckDeviceMultiSampleType(0, gfx::DeviceType::Hal, pp.BackBufferFormat, 0, pp.MultiSampleType)))
    pp.MultiSampleType = gfx::MultiSampleType::None;
  // Bit 0x40 of the device caps (not the transform-and-light bit) decides, together with shader support.
  const uint32_t flags = (info.caps.DevCaps & gfx::DevCaps::TlVertexSystemMemory) != 0 &&
                                 info.caps.VertexShaderVersion >= gfx::VertexShaderVersion(1, 0)
                             ? gfx::Create::HardwareVertexProcessing
                             : gfx::Create::SoftwareVertexProcessing;
  SDL_Window* focus = windows != nullptr ? windows->SdlWindow(window) : nullptr;
  device = nullptr;
  if (gfx::Failed(d3d->CreateDevice(0, gfx::DeviceType::Hal, focus, flags, &pp, &device))) {
    device = nullptr;
    log.Write("Cant create HAL D3D_Device, try use safe mode.");
    pp.MultiSampleType = gfx::MultiSampleType::None;
    pp.AutoDepthStencilFormat = gfx::Format::D16;
    pp.BackBufferFormat = gfx::Format::R5G6B5;
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    if (gfx::Failed(d3d->CreateDevice(0, gfx::DeviceType::Hal, focus, gfx::Create::SoftwareVertexProcessing, &pp,
                                      &device))) {
      device = nullptr;
      log.Write("Cant create any HAL D3D_Device!");
      return 2;
    }
  }
  pools.textures.boxes = boxes;
  pools.AttachDevice(d3d, device, pp.BackBufferFormat, window);
  const gfx::GammaRamp ramp = GammaRampFor(settings.GammControl);
  device->SetGammaRamp(gfx::kGammaCalibrate, &ramp);
  log.Write("Create D3D_Device Complete");
  SetupDeviceState(device);
  log.Write("Init D3D_Device Complete");
  ShowLoadingScreen(device);
  return 0;
}

void ScreenSaverApp::ShutDown() {
  StopSound();
  if (device != nullptr) {
    gfx::GammaRamp ramp;
    device->GetGammaRamp(&ramp);
    for (int i = 0; i < 256; ++i)
      ramp.red[size_t(i)] = ramp.green[size_t(i)] = ramp.blue[size_t(i)] = uint16_t(256 * i);
    device->SetGammaRamp(gfx::kGammaCalibrate, &ramp);
  }
  pools.textures.ReleaseTextures();
  ShutdownScene();
  // The buffers hold the device too; they go with it rather than outliving it.
  pools.buffers.ReleaseBuffers();
  gfx::SafeRelease(device);
  gfx::SafeRelease(enumeration.direct3D);
  if (windows != nullptr) windows->KillTimer(mainWindow, kFrameRateTimer);
  if (passwordModule && passwords != nullptr) passwords->FreeVerifyLibrary();
  passwordModule = false;
  verifyPassword = nullptr;
  quitRequested = true;
  log.Close();
}

}  // namespace app
