// Window: windows, the message queue, timers and the window procedures of one thread.
//
// Messages carry the numeric codes of the desktop system the saver was designed for (WM_USER is
// 0x0400, timer ids ride on the low 16 bits of wParam), so window procedures read like their design.
// SDL's events are translated into those messages: keys, mouse buttons and motion, activation of the
// application (focus arriving at or leaving all of its windows), close requests and exposure (paint).
// SIGTERM, SIGINT and SIGHUP become a close command (WM_SYSCOMMAND with SC_CLOSE) to the first
// top-level window, or WM_QUIT when there is none; SIGUSR1 is ignored, SIGQUIT left as it is. When
// the X server goes away the process ends at once with status 0, its temporary files removed.
//
// Call order: Initialize (with or without SDL video), RegisterClass, CreateWindow, then a loop of
// PeekMessage/GetMessage and DispatchMessage. Without SDL video (Initialize(false)) windows are
// records only, which is what tests of message handling use: posting, timers, dispatch and
// destruction behave the same.
//
// Windows made here: top-level SDL windows (OpenGL-capable, black until something draws), child
// windows inside another program's X11 window (a preview), and adopted SDL windows made elsewhere
// (another program's window to draw into). Windows that belong to another program are watched: when
// one vanishes, its record receives WM_DESTROY instead of the process dying of an X error.
//
// One thread; never throws. Owns its SDL windows and destroys them in DestroyWindow or at destruction.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Clock.h"

struct SDL_Window;

namespace platform {

using WindowHandle = uintptr_t;  // 0 = none
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

struct Message {
  WindowHandle window = 0;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

namespace wm {
constexpr uint32_t Null = 0x0000;
constexpr uint32_t Create = 0x0001;
constexpr uint32_t Destroy = 0x0002;
constexpr uint32_t Paint = 0x000F;
constexpr uint32_t Close = 0x0010;
constexpr uint32_t Quit = 0x0012;
constexpr uint32_t ActivateApp = 0x001C;
constexpr uint32_t SetCursor = 0x0020;
constexpr uint32_t KeyDown = 0x0100;
constexpr uint32_t SysCommand = 0x0112;
constexpr uint32_t Timer = 0x0113;
constexpr uint32_t MouseMove = 0x0200;
constexpr uint32_t LButtonDown = 0x0201;
constexpr uint32_t RButtonDown = 0x0204;
constexpr uint32_t MButtonDown = 0x0207;
constexpr uint32_t PowerBroadcast = 0x0218;
constexpr uint32_t User = 0x0400;
}  // namespace wm

namespace sc {
constexpr uintptr_t NextWindow = 0xF040;
constexpr uintptr_t PrevWindow = 0xF050;
constexpr uintptr_t Close = 0xF060;
constexpr uintptr_t ScreenSave = 0xF140;
}  // namespace sc

constexpr uintptr_t kPbtApmSuspend = 0x0004;

namespace ws {
constexpr uint32_t Popup = 0x80000000u;
constexpr uint32_t Child = 0x40000000u;
constexpr uint32_t Visible = 0x10000000u;
constexpr uint32_t Caption = 0x00C00000u;
constexpr uint32_t SysMenu = 0x00080000u;
constexpr uint32_t MinimizeBox = 0x00020000u;
constexpr uint32_t ExTopmost = 0x00000008u;
}  // namespace ws

// Grows a client rectangle to the window rectangle of a style (a caption and a thin frame).
void AdjustWindowRect(Rect* rect, uint32_t style);

struct CreateParams {
  std::string_view className;
  std::string_view title;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  Rect rect;                    // window rectangle (for a child: inside its parent)
  WindowHandle owner = 0;       // one of ours
  uint64_t nativeParent = 0;    // another program's X11 window, for ws::Child
  SDL_Window* adopt = nullptr;  // an SDL window made elsewhere, taken over instead of making one
  uint64_t adoptNative = 0;     // the X11 window behind `adopt`, watched for vanishing
};

class WindowSystem {
 public:
  explicit WindowSystem(Clock& clock = DefaultClock()) : clock_(clock) {}
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // With video, SDL's video subsystem is started (false when that fails); without, windows are records.
  bool Initialize(bool video);
  bool HasVideo() const { return video_; }
  // The video driver in use ("x11", "offscreen", ...) or "" without video.
  std::string VideoDriver() const;
  // The X11 display's name (":0", "host:1.0"), or "" without one.
  std::string DisplayName();

  void RegisterClass(std::string_view name, WindowProc proc);
  // Sends WM_CREATE (through the class's procedure) before returning; 0 on failure.
  WindowHandle CreateWindow(const CreateParams& params);
  bool DestroyWindow(WindowHandle window);
  bool IsWindow(WindowHandle window) const;
  bool GetClientRect(WindowHandle window, Rect* rect) const;
  SDL_Window* SdlWindow(WindowHandle window) const;
  // True when the X11 window exists (any program's); false without an X11 display.
  bool NativeWindowExists(uint64_t nativeWindow);
  // The client size of another program's X11 window.
  bool NativeClientRect(uint64_t nativeWindow, Rect* rect);
  // The root window of the X11 display (0 without one).
  uint64_t NativeRootWindow();
  // Top-level windows of any program on the display with this class (and/or title, UTF-8).
  bool FindWindow(std::string_view className, std::string_view title);

  bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void PostQuitMessage(int code);
  intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Removes the next message for any window; false when none waits.
  bool PeekMessage(Message* message);
  // Waits for the next message for `filter` (0: any); 0 for WM_QUIT, else 1.
  int GetMessage(Message* message, WindowHandle filter);
  intptr_t DispatchMessage(const Message& message);
  // What a window procedure falls back to: close destroys, SC_CLOSE closes, paint validates.
  intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

  bool SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs);
  bool KillTimer(WindowHandle window, uintptr_t id);
  void ShowCursor(bool show);
  // Presents a picture (RGB24 rows, top first) in a window that has no device on it.
  bool BlitRgb(WindowHandle window, const uint8_t* rgb, int width, int height, int pitch);

  // A signal's request to end, as the handler left it (tests may raise it by hand).
  static void RequestTermination();

 private:
  static constexpr int kMaxWindows = 16;
  static constexpr int kMaxClasses = 4;
  static constexpr int kMaxQueue = 256;
  static constexpr int kMaxTimers = 8;

  struct WindowRecord {
    bool used = false;
    std::string className;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    WindowHandle owner = 0;
    SDL_Window* sdl = nullptr;
    uint64_t nativeWindow = 0;  // X11 id of our window when known
    bool foreign = false;       // belongs to (or lives inside) another program's window
    uint64_t nativeOwned = 0;   // an X11 child we made and must destroy
    bool needsPaint = false;
    Rect client;                // size of the client area (left/top 0)
  };
  struct Timer {
    WindowHandle window = 0;
    uintptr_t id = 0;
    uint32_t period = 0;
    uint32_t due = 0;
  };
  struct ClassRecord {
    std::string name;
    WindowProc proc = nullptr;
  };

  WindowRecord* Record(WindowHandle window);
  const WindowRecord* Record(WindowHandle window) const;
  WindowHandle FromSdlId(uint32_t id) const;
  WindowHandle InputTarget(uint32_t sdlId) const;
  void PumpPlatformEvents();
  void TranslateSdlEvents();
  void WatchForeignWindows();
  bool TakeQueued(Message* message, WindowHandle filter);
  bool TakePaintOrTimer(Message* message, WindowHandle filter);
  WindowHandle FirstTopLevel() const;
  void* XDisplay();

  Clock& clock_;
  bool video_ = false;
  bool x11_ = false;
  void* display_ = nullptr;  // our own X11 connection, for queries and preview children
  std::array<WindowRecord, kMaxWindows> windows_{};
  std::array<ClassRecord, kMaxClasses> classes_{};
  std::array<Message, kMaxQueue> queue_{};
  int queueHead_ = 0;
  int queueCount_ = 0;
  std::array<Timer, kMaxTimers> timers_{};
  bool quitPosted_ = false;
  bool active_ = false;
  uint32_t lastWatch_ = 0;
};

}  // namespace platform
