#include "app/ScreenSaverApp.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "gfx/Direct3D.h"
#include "platform/CodePage.h"
#include "platform/ProcessRole.h"
#include "settings/LocalizationTable.h"
#include "settings/RegistrySettings.h"
#include "settings/SettingsDefaults.h"

namespace app {

ScreenSaverApp* CurrentApp = nullptr;

ScreenSaverApp::ScreenSaverApp(platform::MessageBoxSink& sink) : boxes(&sink) {
  settings::LoadDefaultSettings(*boxes);
  settings::ApplyNamedDefaults(*boxes);
  // The base version on purpose: a derived object does not exist yet.
  ScreenSaverApp::ResetExtraSettings();
  settings = settings::DefaultSettings;
  CurrentApp = this;
  enumeration.log = &log;
  registryPath = platform::DefaultRegistryPath();
}

ScreenSaverApp::~ScreenSaverApp() {
  if (CurrentApp == this) CurrentApp = nullptr;
}

intptr_t ScreenSaverApp::SaverWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam) {
  return CurrentApp != nullptr ? CurrentApp->HandleMessage(window, message, wParam, lParam) : 0;
}

intptr_t ScreenSaverApp::DefaultWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                           intptr_t lParam) {
  return windows != nullptr ? windows->DefWindowProc(window, message, wParam, lParam) : 0;
}

RunMode ScreenSaverApp::ParseCommandLine(const char* line) { return ParseRunMode(line, &parentWindow); }

const char* ScreenSaverApp::FirstSwitch(const char* line) {
  const char* p = line != nullptr ? line : "";
  if (*p == '"') {
    ++p;
    while (*p != 0 && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p != 0 && *p != ' ') ++p;
    if (*p == ' ') ++p;
  }
  while (*p != 0 && *p != '/' && *p != '-') ++p;
  return *p != 0 ? p : nullptr;
}

RunMode ScreenSaverApp::ParseRunMode(const char* line, uintptr_t* window) {
  *window = 0;
  const char* p = FirstSwitch(line);
  if (p == nullptr) return RunMode::Config;
  ++p;
  char c = *p;
  if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  auto readNumber = [&] {
    const char* q = p;
    while (*q != 0 && (*q < '0' || *q > '9')) ++q;
    if (*q == 0) return;
    // A number too large for a window id saturates instead of overflowing.
    errno = 0;
    const unsigned long long v = std::strtoull(q, nullptr, 10);
    *window = errno == ERANGE || v > UINTPTR_MAX ? UINTPTR_MAX : uintptr_t(v);
  };
  switch (c) {
    case 'a':
      readNumber();
      return RunMode::PasswordChange;
    case 'c':
      readNumber();
      return RunMode::Config;
    case 'p':
      readNumber();
      return RunMode::Preview;
    case 't':
      return RunMode::Test;
    default:
      return RunMode::Full;
  }
}

void ScreenSaverApp::Create(void* moduleInstance) {
  settings::LocalizationTable::Load(*resources);
  SetDefaults();
  instance = moduleInstance;
  runMode = ParseCommandLine(commandLine.c_str());
  log.enabled = logEnabled;
  log.boxes = boxes;
  enumeration.boxes = boxes;
  if (runMode == RunMode::Preview || runMode == RunMode::Full || runMode == RunMode::Test) log.Open(saverLogName);
  if (runMode == RunMode::Config) log.Open(configLogName);
  // Decided before the graphics object exists: the rasteriser takes its thread count from its first
  // context, which the enumeration makes.
  smallForeignWindow = ForeignWindowIsSmall();
  if (smallForeignWindow) gfx::PreferSerialSoftwareRasteriser();
  okToRun = gfx::Succeeded(enumeration.Initialize());
  // Two starts at the same moment would both pass the window check below before either has a window.
  // Of the savers that open windows of their own on a display, the first to take its instance role
  // runs and holds it for life; a later one ends here as if it had found the first one's window.
  const bool ownWindows = (runMode == RunMode::Full && foreignWindow == 0) || runMode == RunMode::Test;
  if (okToRun && ownWindows && windows != nullptr) {
    const std::string display = windows->DisplayName();
    if (!display.empty() && platform::TakeProcessRole("instance-" + display) == platform::RoleResult::TakenByAnother)
      okToRun = false;
  }
  // A saver window of another start, or the configuration dialog, makes this one end at once.
  if (windows != nullptr && windows->FindWindow(kSaverClassName, "")) okToRun = false;
  // The dialog's caption reaches the desktop as UTF-8.
  if (windows != nullptr && !settings::ConfigurationTitle.empty() &&
      windows->FindWindow("", platform::ToUtf8(settings::ConfigurationTitle, platform::CodePage::Windows1252)))
    okToRun = false;
  if (!okToRun) return;
  CheckCapabilities();
  EnumerateMonitors();
  if (runMode == RunMode::Preview || runMode == RunMode::Full || runMode == RunMode::Test) {
    if (gfx::Failed(CreateSaverWindows())) log.Write("Cannot create Saver Window!");
    log.Write("Create Saver Window complete");
  }
  if (runMode != RunMode::Preview) return;
  // Without a preview window nothing would ever end the wait below: the preview has nothing to show.
  if (mainWindow == 0) {
    okToRun = false;
    return;
  }
  previewWaiting = 1;
  windows->PostMessage(mainWindow, platform::wm::User, 0, 0);
  while (previewWaiting == 1) {
    platform::Message message;
    if (windows->GetMessage(&message, mainWindow) == 0) {
      windows->PostQuitMessage(0);
      break;
    }
    windows->DispatchMessage(message);
  }
}

int ScreenSaverApp::Run() {
  // ShutDown releases the Direct3D object when a saver ran; every other way out of a mode (no device,
  // no window to preview in, another saver already running, the dialog) ends here without it.
  struct ReleaseDirect3D {
    DeviceEnumeration& enumeration;
    ~ReleaseDirect3D() { gfx::SafeRelease(enumeration.direct3D); }
  } releaseDirect3D{enumeration};
  if (!okToRun) return 0;
  switch (runMode) {
    case RunMode::Config:
      ShowConfigurationDialog();
      break;
    case RunMode::PasswordChange:
      ChangePassword();
      break;
    case RunMode::Preview:
    case RunMode::Full:
    case RunMode::Test: {
      settings::ReadSettingsFromRegistry(settings, registryPath);
      ReadExtraSettings();
      overrides.ApplyTo(settings);
      enumeration.SelectMode(settings.Width, settings.Height, settings.BitCount, settings.FSAA);
      CopySelectionToSettings();
      // A screen locker starts one saver per monitor; only one of them may be heard. A silent run
      // does not ask, so it never silences another.
      if (runMode != RunMode::Preview && (settings.Music != 0 || settings.SFX != 0) &&
          !platform::AcquireProcessRole("sound")) {
        settings.Music = 0;
        settings.SFX = 0;
      }
      frameRateLimit = settings.FrameRateCap;
      cpuShareLimit = 0;
      if (smallForeignWindow && !overrides.frameRateCap) {
        if (frameRateLimit == 0 || frameRateLimit > smallWindowFrameRate) frameRateLimit = smallWindowFrameRate;
        cpuShareLimit = smallWindowCpuShare;
      }
      RunSaver();
      if (windows != nullptr) windows->DestroyWindow(mainWindow);
      break;
    }
  }
  return 0;
}

void ScreenSaverApp::ChangePassword() {
  if (passwords != nullptr) passwords->ChangePassword(parentWindow);
}

gfx::HResult ScreenSaverApp::SetupDeviceState(gfx::Device* d) {
  using gfx::RenderState;
  using gfx::TextureStageState;
  d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
  d->SetRenderState(RenderState::AlphaRef, 32);
  d->SetRenderState(RenderState::AlphaFunc, gfx::Cmp::GreaterEqual);
  d->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
  d->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TextureArg::Diffuse);
  d->SetTextureStageState(0, TextureStageState::ColorOp, gfx::TextureOp::Modulate);
  d->SetTextureStageState(0, TextureStageState::MinFilter, gfx::TextureFilter::Linear);
  d->SetTextureStageState(0, TextureStageState::MagFilter, gfx::TextureFilter::Linear);
  d->SetTextureStageState(0, TextureStageState::AddressU, gfx::TextureAddress::Wrap);
  d->SetTextureStageState(0, TextureStageState::AddressV, gfx::TextureAddress::Wrap);
  d->SetRenderState(RenderState::DitherEnable, gfx::kTrue);
  d->SetRenderState(RenderState::ZEnable, gfx::kTrue);
  d->SetRenderState(RenderState::Lighting, gfx::kFalse);
  gfx::Material material;
  material.Diffuse = material.Ambient = material.Specular = {1, 1, 1, 1};
  material.Power = 50;
  d->SetMaterial(&material);
  const gfx::Matrix identity;
  d->SetTransform(gfx::TransformState::World, &identity);
  gfx::Matrix projection;
  projection._11 = projection._22 = float(1.0 / std::tan(13.5));
  projection._33 = 1;
  projection._34 = 1;
  projection._43 = 0;
  d->SetTransform(gfx::TransformState::Projection, &projection);
  return 0;
}

gfx::HResult ScreenSaverApp::UpdateFrame(gfx::Device* d, float) {
  // A left-handed look-at from (0, 0, -1) towards the origin with y up: the axes stay put and the
  // eye's distance moves into the translation row.
  gfx::Matrix view;
  view._43 = 1;
  d->SetTransform(gfx::TransformState::View, &view);
  return 0;
}

gfx::HResult ScreenSaverApp::RenderFrame(gfx::Device* d) {
  d->Clear(0, nullptr, gfx::Clear::Target | gfx::Clear::ZBuffer, 0xFF0000FFu, 1.0f, 0);
  d->BeginScene();
  DrawOverlays(d);
  d->EndScene();
  d->Present(nullptr, nullptr, nullptr, nullptr);
  return 0;
}

}  // namespace app
