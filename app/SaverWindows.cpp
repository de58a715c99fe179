// The saver's windows, its window procedure and the message and frame loop.
#include "app/ScreenSaverApp.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "gfx/Direct3D.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

namespace app {

namespace {

constexpr int kBitmapPreview = 432;

}  // namespace

double FrameInterval(int32_t frameRateLimit, bool presentWaits, uint32_t refreshHz) {
  double interval = frameRateLimit > 0 ? 1000.0 / frameRateLimit : 0.0;
  if (!presentWaits) interval = std::max(interval, 1000.0 / (refreshHz > 0 ? refreshHz : 60));
  return interval;
}

void ScreenSaverApp::EnumerateMonitors() {
  monitorCount = 0;
  if (displays == nullptr) return;
  platform::DisplayDevice d;
  for (int index = 0; monitorCount < int(monitors.size()) && displays->Device(index, &d); ++index) {
    if ((d.flags & platform::DisplayFlags::MirroringDriver) != 0) continue;
    MonitorRecord& m = monitors[size_t(monitorCount)];
    m = {};
    if ((d.flags & platform::DisplayFlags::AttachedToDesktop) != 0) {
      const bool primary = (d.flags & platform::DisplayFlags::PrimaryDevice) != 0;
      m.rect.left = primary ? 0 : d.x;
      m.rect.top = primary ? 0 : d.y;
      m.rect.right = m.rect.left + int32_t(d.width);
      m.rect.bottom = m.rect.top + int32_t(d.height);
      m.monitor = displays->MonitorFromRect(m.rect);
    }
    ++monitorCount;
  }
}

bool IsSmallWindow(int32_t width, int32_t height, platform::DisplaySource* displays, const platform::Rect& root) {
  namespace df = platform::DisplayFlags;
  int64_t screen = 0;
  platform::DisplayDevice d;
  for (int index = 0; displays != nullptr && displays->Device(index, &d); ++index) {
    if ((d.flags & df::AttachedToDesktop) == 0 || (d.flags & df::MirroringDriver) != 0) continue;
    const int64_t area = int64_t(d.width) * d.height;
    if (area > 0 && (screen == 0 || area < screen)) screen = area;
  }
  if (screen == 0) screen = int64_t(root.Width()) * root.Height();
  return 2 * int64_t(width) * height < screen;
}

bool ScreenSaverApp::ForeignWindowIsSmall() const {
  platform::Rect window, root;
  if (foreignWindow == 0 || windows == nullptr || !windows->NativeClientRect(foreignWindow, &window)) return false;
  if (!windows->NativeClientRect(windows->NativeRootWindow(), &root)) root = {};
  return IsSmallWindow(window.Width(), window.Height(), displays, root);
}

gfx::HResult ScreenSaverApp::CreateSaverWindows() {
  if (windows == nullptr) return gfx::E_FAIL;
  windows->RegisterClass(kSaverClassName, SaverWindowProc);
  platform::CreateParams params;
  params.className = kSaverClassName;
  params.title = kSaverClassName;
  switch (runMode) {
    case RunMode::Preview: {
      params.style = platform::ws::Child | platform::ws::Visible;
      if (parentWindow == 0 || !windows->NativeClientRect(parentWindow, &params.rect)) break;
      platform::AdjustWindowRect(&params.rect, params.style);
      params.nativeParent = parentWindow;
      mainWindow = windows->CreateWindow(params);
      break;
    }
    case RunMode::Full: {
      mainWindow = 0;
      if (foreignWindow != 0) {
        // Started by a screen locker: its window is the one screen we draw on.
        // A number that names no window is refused before SDL is asked to wrap it.
        if (!windows->NativeClientRect(foreignWindow, &params.rect)) return gfx::E_FAIL;
        params.adopt = gfx::AdoptForeignWindow(foreignWindow);
        params.adoptNative = foreignWindow;
        if (params.adopt == nullptr) return gfx::E_FAIL;
        mainWindow = windows->CreateWindow(params);
        if (mainWindow == 0) return gfx::E_FAIL;
        if (monitorCount > 0) monitors[0].window = mainWindow;
        break;
      }
      params.style = platform::ws::Popup | platform::ws::Visible;
      params.exStyle = platform::ws::ExTopmost;
      for (int i = 0; i < monitorCount; ++i) {
        MonitorRecord& m = monitors[size_t(i)];
        if (m.monitor == 0) continue;
        params.rect = m.rect;
        params.owner = mainWindow;
        m.window = windows->CreateWindow(params);
        if (m.window == 0) return gfx::E_FAIL;
        if (mainWindow == 0) mainWindow = m.window;
      }
      break;
    }
    case RunMode::Test: {
      params.style = platform::ws::Visible | platform::ws::Caption | platform::ws::SysMenu |
                     platform::ws::MinimizeBox;
      params.rect = {50, 50, 650, 450};
      platform::AdjustWindowRect(&params.rect, params.style);
      mainWindow = windows->CreateWindow(params);
      break;
    }
    default:
      break;
  }
  if (mainWindow == 0) return gfx::E_FAIL;
  // Only the full-screen saver keeps the pointer hidden; the test window's pointer comes back as it moves.
  if (runMode == RunMode::Full) windows->ShowCursor(false);
  return 0;
}

void ScreenSaverApp::RunSaver() {
  isWin9x = passwords != nullptr && passwords->IsWin9x() ? 1 : 0;
  if (runMode == RunMode::Full && isWin9x != 0) {
    uint32_t usePassword = 0;
    if (passwords->ReadUsePassword(&usePassword) && usePassword != 0 && passwords->LoadVerifyLibrary()) {
      passwordModule = true;
      verifyPassword = passwords->VerifyEntryPoint();
    }
  }
  if (runMode != RunMode::Preview) {
    // A signal that came while the windows were made is answered before the device is.
    if (!AnswerWaitingMessages()) return;
    const int result = SetUpDevice(mainWindow);
    if (result == 1) {
      platform::ShowMessageBox(*boxes, mainWindow, "Cant get Desktop DisplayMode.", "Error!",
                               platform::MessageBoxFlags::IconError);
      return;
    }
    if (result == 2) {
      platform::ShowMessageBox(*boxes, mainWindow, "Could not find any compatible Direct3D\ndevices.", "Error!",
                               platform::MessageBoxFlags::IconError);
      return;
    }
    // Loading takes seconds on a slow machine, and input and signals are answered during it (here
    // and wherever the scene asks); a saver told to end stops loading and ends before its sound starts.
    loading = true;
    if (AnswerWaitingMessages()) LoadDigitGlyphs(device);
    if (AnswerWaitingMessages()) LoadSceneData(device);
    if (AnswerWaitingMessages()) PostLoad(device);
    if (AnswerWaitingMessages()) InitSound();
    loading = false;
    if (quitRequested) {
      if (shutDownWhenLoaded) ShutDown();
      return;
    }
    log.Write("All Data Was Loaded.");
  }
  windows->SetTimer(mainWindow, kFrameRateTimer, 1000);
  quitRequested = false;
  lastFrameTime = clock->TimeGetTime();
  // With a frame-rate limit, frames start on a grid of the frame interval (whole milliseconds on the
  // clock and the fraction carried); a frame more than an interval late starts the grid again. The
  // distance to the next frame is taken in the clock's own 32 bits, so the grid survives its wrap.
  gfx::Caps caps;
  const bool presentWaits = device != nullptr && gfx::Succeeded(device->GetDeviceCaps(&caps)) &&
                            (caps.PresentationIntervals & gfx::PresentIntervalCaps::One) != 0;
  gfx::DisplayMode desktop;
  const uint32_t refresh = enumeration.direct3D != nullptr &&
                                   gfx::Succeeded(enumeration.direct3D->GetAdapterDisplayMode(gfx::kAdapterDefault, &desktop))
                               ? desktop.RefreshRate
                               : 0;
  const double interval =
      pacedToDisplay && clock->SleepPassesTime() ? FrameInterval(frameRateLimit, presentWaits, refresh) : 0.0;
  uint32_t due = lastFrameTime;
  double dueFraction = 0;
  const bool holdToShare = interval > 0 && cpuShareLimit > 0;
  double cpuAtLastFrame = holdToShare ? clock->ProcessCpuMs() : 0.0;
  platform::Message message;
  while (message.message != platform::wm::Quit && !quitRequested) {
    if (windows->PeekMessage(&message)) {
      windows->DispatchMessage(message);
    } else if (runMode != RunMode::Preview) {
      const uint32_t now = clock->TimeGetTime();
      const int32_t ahead = int32_t(due - now);
      if (interval == 0 || ahead <= 0) {
        if (-double(ahead) > interval) {
          due = now;
          dueFraction = 0;
        }
        const double step = dueFraction + interval;
        due += uint32_t(step);
        dueFraction = step - std::floor(step);
        StepFrame();
        if (holdToShare) {
          // What the process spent since the last frame buys this much wall time at the share;
          // the next frame waits for it where that is longer than the interval.
          const double cpu = clock->ProcessCpuMs();
          const double hold = (cpu - cpuAtLastFrame) / cpuShareLimit;
          cpuAtLastFrame = cpu;
          if (hold > interval) {
            due = now + uint32_t(hold);
            dueFraction = hold - std::floor(hold);
          }
        }
      } else {
        // Idle until the frame is due, waking often enough that input still ends the saver at once.
        clock->Sleep(uint32_t(std::min(ahead, int32_t(10))));
      }
    }
    clock->Sleep(2);
  }
}

bool ScreenSaverApp::AnswerWaitingMessages() {
  platform::Message message;
  while (!quitRequested && windows != nullptr && windows->PeekMessage(&message)) {
    // The loop that would have ended on it has not begun yet.
    if (message.message == platform::wm::Quit) {
      quitRequested = true;
      break;
    }
    windows->DispatchMessage(message);
  }
  return !quitRequested;
}

gfx::HResult ScreenSaverApp::StepFrame() {
  if (device == nullptr) return gfx::E_FAIL;
  // Whole milliseconds of the 32-bit counter: the difference is exact after any length of run and
  // across the counter's wrap; a reading behind the stored one is no time at all.
  const int32_t sinceLast = int32_t(clock->TimeGetTime() - lastFrameTime);
  lastFrameTime = clock->TimeGetTime();
  const float elapsed = sinceLast > 0 ? float(sinceLast) : 0.0f;
  const gfx::HResult hr = device->TestCooperativeLevel();
  if (hr == gfx::D3DERR_DEVICENOTRESET) {
    log.Write("Device was lost.");
    log.Write("Try to restore.");
    // A failed reset leaves the device not reset; the next pass tries again.
    device->Reset(&presentParams);
    SetupDeviceState(device);
    presentParity = 1;
    log.Write("Restore state to complete.");
    log.Write("");
    // The time spent lost is no frame time.
    lastFrameTime = clock->TimeGetTime();
    return hr;
  }
  if (gfx::Failed(hr)) return hr;
  if (frameObserver != nullptr) frameObserver->FrameStarting(*this);
  UpdateFrame(device, elapsed);
  RenderFrame(device);
  presentParity = 1 - presentParity;
  ++frameCounter;
  if (!heapTrimmed) {
    // Loading and the first frame (where the driver builds its programs) free much more than the
    // frames ever ask for again: archive entries, decoded images, the loader threads' and the
    // compiler's temporaries. The allocator would keep all of it resident for the whole run.
    malloc_trim(0);
    heapTrimmed = true;
  }
  if (frameObserver != nullptr) frameObserver->FrameDone(*this);
  return 0;
}

intptr_t ScreenSaverApp::HandleMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam) {
  namespace wm = platform::wm;
  switch (message) {
    case wm::Create:
      if (runMode == RunMode::Preview) platform::DecodeBitmap(resources->Find("BITMAP", kBitmapPreview), &previewBitmap);
      break;
    case wm::Destroy:
    case wm::Close:
      quitRequested = true;
      return 1;
    case wm::Paint:
      if (runMode == RunMode::Preview) {
        if (!previewBitmap.rgb.empty())
          windows->BlitRgb(window, previewBitmap.rgb.data(), previewBitmap.width, previewBitmap.height,
                           previewBitmap.width * 3);
        return 0;
      }
      break;
    case wm::ActivateApp:
      if (wParam == 0 && runMode != RunMode::Test) return RequestClose();
      break;
    case wm::SetCursor:
      if (runMode == RunMode::Full) return 1;
      break;
    case wm::KeyDown:
    case wm::LButtonDown:
    case wm::RButtonDown:
    case wm::MButtonDown:
      if (runMode != RunMode::Test) return RequestClose();
      break;
    case wm::MouseMove:
      if (runMode != RunMode::Preview && settings.ExitOnMouseMove != 0) {
        --mouseMovesLeft;
        if (mouseMovesLeft < 0) return RequestClose();
      }
      break;
    case wm::SysCommand:
      if (runMode == RunMode::Full && (wParam == platform::sc::ScreenSave || wParam == platform::sc::Close ||
                                       wParam == platform::sc::NextWindow || wParam == platform::sc::PrevWindow))
        return RequestClose();
      break;
    case wm::PowerBroadcast:
      if (wParam == platform::kPbtApmSuspend && verifyPassword == nullptr) return RequestClose();
      break;
    case wm::Timer:
      if ((wParam & 0xFFFF) == kPreviewTimer) {
        previewWaiting = 0;
        windows->KillTimer(window, kPreviewTimer);
      } else if ((wParam & 0xFFFF) == kFrameRateTimer) {
        framesPerSecond = frameCounter;
        frameCounter = 0;
      }
      break;
    case wm::User:
      windows->SetTimer(window, kPreviewTimer, 500);
      break;
    default:
      break;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

int ScreenSaverApp::RequestClose() {
  if (runMode != RunMode::Full && runMode != RunMode::Test) return 0;
  if (runMode == RunMode::Full && isWin9x != 0 && verifyPassword != nullptr) {
    // An even number of presents since the last reset point keeps the picture on screen under the dialog.
    if (presentParity == 0 && device != nullptr) device->Present(nullptr, nullptr, nullptr, nullptr);
    if (verifyPassword(mainWindow) == 0) {
      windows->ShowCursor(false);
      mouseMovesLeft = 0;
      presentParity = 1;
      lastFrameTime = clock->TimeGetTime();
      return 0;
    }
  }
  // Half-loaded objects may still hold the device: the release waits until loading has stopped.
  if (loading) {
    shutDownWhenLoaded = true;
    quitRequested = true;
    return 1;
  }
  ShutDown();
  return 1;
}

}  // namespace app
