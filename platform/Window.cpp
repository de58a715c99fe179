/*
 * Gives the program a message-driven window model on top of SDL, with direct Xlib calls for native
 * windows. Initialize comes first; CreateWindow then ties a window to the procedure of its
 * registered class. GetMessage and PeekMessage pump the platform, which turns termination
 * requests, SDL events and vanished foreign windows into queued messages, and then pick the next
 * message. DispatchMessage hands that to the window's procedure through SendMessage, and
 * DefWindowProc supplies the default closing steps. Windows, timers and the message queue live in
 * fixed tables, so creating, posting and setting a timer can all fail when a table is full.
 */
#include "platform/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include <unistd.h>

#include "platform/TempFile.h"

namespace platform {

namespace {

std::atomic<bool> terminationRequested{false};

// Very little may be called from a signal handler, so it only sets a flag; PumpPlatformEvents acts
// on it at the next pump.
extern "C" void OnTerminate(int) { terminationRequested.store(true); }

// A window that vanishes under us (another program's, or the parent of a preview) must not end the
// process: Xlib's default handler would exit on the first BadWindow.
std::atomic<int> xErrors{0};
// Xlib ignores the return value. The count lets CreateWindow see whether its own requests failed.
int TolerateXError(Display*, XErrorEvent*) {
  xErrors.fetch_add(1);
  return 0;
}

// The X server went away: no window can be drawn or destroyed any more, and Xlib cannot go on. The
// files we made are removed, as a normal end would, and the process ends at once with success: the
// desktop session it belonged to is over, which is no failure of the saver.
int OnDisplayLost(Display*) {
  // _exit runs no exit handlers or destructors, so the files have to be removed before it.
  DeleteAllTempFiles();
  _exit(0);
}

void InstallSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // A closed terminal or a session that ends asks the same as a locker does. SIGQUIT keeps its core dump.
  sigaction(SIGHUP, &action, nullptr);
  // By default this signal would end the process.
  signal(SIGUSR1, SIG_IGN);
  // Writing to a pipe or socket whose reader has gone then fails with an error instead of ending
  // the process.
  signal(SIGPIPE, SIG_IGN);
}

constexpr int kFrameThickness = 3;
constexpr int kCaptionHeight = 23;
constexpr uint32_t kWatchPeriodMs = 100;

// Gives 0 when there is no window or the video driver is not X11. SDL needs the version filled in
// before the call, to know which layout of the struct it is given.
uint64_t NativeOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info)) return 0;
  if (info.subsystem != SDL_SYSWM_X11) return 0;
  return uint64_t(info.info.x11.window);
}

}  // namespace

// Grows a client rectangle to the outer one: with a caption, (0, 0, 100, 50) becomes (-3, -26,
// 103, 53). CreateWindow takes the same amounts off again, so the two must change together.
void AdjustWindowRect(Rect* rect, uint32_t style) {
  if ((style & ws::Caption) == ws::Caption) {
    rect->left -= kFrameThickness;
    rect->right += kFrameThickness;
    rect->top -= kFrameThickness + kCaptionHeight;
    rect->bottom += kFrameThickness;
  }
}

// Frees the windows without sending Destroy, so no procedure runs during teardown. The X
// connection must outlast the windows destroyed through it, and SDL's video is shut down last.
WindowSystem::~WindowSystem() {
  for (int i = 0; i < kMaxWindows; ++i) {
    WindowRecord& w = windows_[size_t(i)];
    if (!w.used) continue;
    if (w.sdl != nullptr) SDL_DestroyWindow(w.sdl);
    if (w.nativeOwned != 0 && display_ != nullptr) XDestroyWindow(static_cast<Display*>(display_), w.nativeOwned);
    w = {};
  }
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Signals are handled even without video, so a run without windows can also be asked to stop. The
// hints are set before SDL starts its video, which reads them as it sets itself up.
bool WindowSystem::Initialize(bool video) {
  InstallSignals();
  if (!video) return true;
  // SDL's own handlers would turn SIGTERM into an SDL_QUIT we do not want; ours are above.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  video_ = true;
  x11_ = VideoDriver() == "x11";
  if (x11_) {
    // Xlib keeps one handler of each kind for the whole process, so these also cover errors on
    // SDL's own connection.
    XSetErrorHandler(TolerateXError);
    XSetIOErrorHandler(OnDisplayLost);
  }
  // Only key presses are translated, so SDL's text events would serve nothing.
  SDL_StopTextInput();
  return true;
}

std::string WindowSystem::VideoDriver() const {
  if (!video_) return {};
  const char* name = SDL_GetCurrentVideoDriver();
  return name != nullptr ? name : "";
}

std::string WindowSystem::DisplayName() {
  Display* display = static_cast<Display*>(XDisplay());
  return display != nullptr ? DisplayString(display) : "";
}

// A connection of our own beside SDL's, opened at first use and closed by the destructor. Callers
// must expect nullptr, both without X11 and when the open fails; a failed open is tried again at
// the next call.
void* WindowSystem::XDisplay() {
  if (!x11_) return nullptr;
  if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
  return display_;
}

// Slots fill from the front and are never freed, so a known name is met before the first free
// slot. Registering a name again affects only windows created later, since each window keeps its
// own copy of the procedure. With the table full nothing is stored, and CreateWindow then returns
// 0 for that class.
void WindowSystem::RegisterClass(std::string_view name, WindowProc proc) {
  for (ClassRecord& c : classes_) {
    if (c.name == name || c.name.empty()) {
      c.name = std::string(name);
      c.proc = proc;
      return;
    }
  }
}

// A handle is the slot's index plus one, so 0 can mean no window. Slots are reused: a handle kept
// after its window was destroyed may come to name a newer window.
WindowSystem::WindowRecord* WindowSystem::Record(WindowHandle window) {
  if (window == 0 || window > kMaxWindows) return nullptr;
  WindowRecord& w = windows_[window - 1];
  return w.used ? &w : nullptr;
}

const WindowSystem::WindowRecord* WindowSystem::Record(WindowHandle window) const {
  return const_cast<WindowSystem*>(this)->Record(window);
}

bool WindowSystem::IsWindow(WindowHandle window) const { return Record(window) != nullptr; }

SDL_Window* WindowSystem::SdlWindow(WindowHandle window) const {
  const WindowRecord* w = Record(window);
  return w != nullptr ? w->sdl : nullptr;
}

bool WindowSystem::GetClientRect(WindowHandle window, Rect* rect) const {
  const WindowRecord* w = Record(window);
  if (w == nullptr) return false;
  *rect = w->client;
  // The stored rectangle dates from creation; SDL knows the present size if the window has been
  // resized since.
  if (w->sdl != nullptr) {
    int width = 0, height = 0;
    SDL_GetWindowSize(w->sdl, &width, &height);
    *rect = {0, 0, width, height};
  }
  return true;
}

// Asks the X server and waits for the answer. For a window that is gone, TolerateXError takes the
// error and the call returns 0.
bool WindowSystem::NativeWindowExists(uint64_t nativeWindow) {
  Display* display = static_cast<Display*>(XDisplay());
  if (display == nullptr || nativeWindow == 0) return false;
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, Window(nativeWindow), &attributes) != 0;
}

bool WindowSystem::NativeClientRect(uint64_t nativeWindow, Rect* rect) {
  Display* display = static_cast<Display*>(XDisplay());
  if (display == nullptr || nativeWindow == 0) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, Window(nativeWindow), &attributes) == 0) return false;
  *rect = {0, 0, attributes.width, attributes.height};
  return true;
}

uint64_t WindowSystem::NativeRootWindow() {
  Display* display = static_cast<Display*>(XDisplay());
  return display != nullptr ? uint64_t(DefaultRootWindow(display)) : 0;
}

// A window matches if either its class or its title does; an empty argument is not compared, so
// two empty ones find nothing.
bool WindowSystem::FindWindow(std::string_view className, std::string_view title) {
  Display* display = static_cast<Display*>(XDisplay());
  if (display == nullptr) return false;
  auto matches = [&](Window w) {
    if (!className.empty()) {
      XClassHint hint{};
      if (XGetClassHint(display, w, &hint) != 0) {
        const bool same = hint.res_class != nullptr && className == hint.res_class;
        if (hint.res_name != nullptr) XFree(hint.res_name);
        if (hint.res_class != nullptr) XFree(hint.res_class);
        if (same) return true;
      }
    }
    if (!title.empty()) {
      bool same = false;
      const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      // Reads at most 1024 units of four bytes, so a title longer than 4096 bytes comes back cut
      // and does not match here.
      if (XGetWindowProperty(display, w, netName, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                             &after, &data) == Success && data != nullptr) {
        // `count` is in items of the property's format, so it is a byte length only when the
        // format is 8.
        same = format == 8 && title == std::string_view(reinterpret_cast<char*>(data), count);
        XFree(data);
      }
      char* name = nullptr;
      // Falls back on the older window name property for programs that do not set _NET_WM_NAME, or
      // set it differently.
      if (!same && XFetchName(display, w, &name) != 0 && name != nullptr) {
        same = title == name;
        XFree(name);
      }
      if (same) return true;
    }
    return false;
  };
  // Top-level windows are the root's children, or their children where a window manager framed them.
  bool found = false;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    found = matches(children[i]);
    Window r = 0, p = 0, *inner = nullptr;
    unsigned int innerCount = 0;
    // The window may have vanished since the list was taken; the query then fails and it is passed
    // over.
    if (!found && XQueryTree(display, children[i], &r, &p, &inner, &innerCount) != 0) {
      for (unsigned int j = 0; j < innerCount && !found; ++j) found = matches(inner[j]);
      if (inner != nullptr) XFree(inner);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Makes the window in one of three ways: around an SDL window handed in, as an X11 child of
// another program's window, or as a top-level SDL window. Without video the last case leaves a
// record with no SDL window, which still gets messages and timers. On failure it returns 0 and no
// slot is taken.
WindowHandle WindowSystem::CreateWindow(const CreateParams& params) {
  WindowProc proc = nullptr;
  for (const ClassRecord& c : classes_) {
    if (!c.name.empty() && c.name == params.className) proc = c.proc;
  }
  int slot = -1;
  for (int i = 0; i < kMaxWindows && slot < 0; ++i) {
    if (!windows_[size_t(i)].used) slot = i;
  }
  // Checked before any native window is made, so there is nothing to undo.
  if (proc == nullptr || slot < 0) return 0;
  WindowRecord record;
  record.used = true;
  record.className = std::string(params.className);
  record.proc = proc;
  record.style = params.style;
  record.owner = params.owner;
  Rect client = params.rect;
  if ((params.style & ws::Caption) == ws::Caption) {
    // The inverse of AdjustWindowRect: SDL places client areas.
    client.left += kFrameThickness;
    client.right -= kFrameThickness;
    client.top += kFrameThickness + kCaptionHeight;
    client.bottom -= kFrameThickness;
  }
  // Client coordinates start at the window's own corner, so only the size is kept.
  record.client = {0, 0, client.Width(), client.Height()};
  const std::string title(params.title);
  if (params.adopt != nullptr) {
    // The record takes over the SDL window handed in: DestroyWindow and the destructor destroy it
    // like any other.
    record.sdl = params.adopt;
    record.foreign = true;
    record.nativeWindow = params.adoptNative;
  } else if ((params.style & ws::Child) != 0) {
    // A preview lives inside another program's window: only X11 can make it.
    Display* display = static_cast<Display*>(XDisplay());
    if (display == nullptr || !NativeWindowExists(params.nativeParent)) return 0;
    // X requests are answered later, so a failure shows only after XSync, as a higher count than
    // this one. The parent can vanish even after the check above.
    const int before = xErrors.load();
    const Window child = XCreateSimpleWindow(display, Window(params.nativeParent), client.left, client.top,
                                             unsigned(std::max(1, client.Width())),
                                             unsigned(std::max(1, client.Height())), 0, 0,
                                             BlackPixel(display, DefaultScreen(display)));
    XStoreName(display, child, title.c_str());
    if ((params.style & ws::Visible) != 0) XMapWindow(display, child);
    XSync(display, False);
    if (xErrors.load() != before) return 0;
    record.sdl = SDL_CreateWindowFrom(reinterpret_cast<void*>(uintptr_t(child)));
    if (record.sdl == nullptr) {
      XDestroyWindow(display, child);
      XSync(display, False);
      return 0;
    }
    // SDL does not destroy an X window it merely wraps, so the record notes that this one is ours
    // to remove.
    record.nativeOwned = child;
    record.nativeWindow = child;
    // Marks the window for WatchForeignWindows, because it disappears along with the other
    // program's window.
    record.foreign = true;
  } else if (video_) {
    Uint32 flags = SDL_WINDOW_OPENGL;
    if ((params.style & ws::Visible) == 0) flags |= SDL_WINDOW_HIDDEN;
    if ((params.style & ws::Popup) != 0) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    if ((params.exStyle & ws::ExTopmost) != 0) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    record.sdl = SDL_CreateWindow(title.c_str(), client.left, client.top, std::max(1, client.Width()),
                                  std::max(1, client.Height()), flags);
    if (record.sdl == nullptr) return 0;
    // Stays 0 under a driver other than X11, and the X properties below are then skipped.
    record.nativeWindow = NativeOf(record.sdl);
    if (record.nativeWindow != 0) {
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      SDL_GetWindowWMInfo(record.sdl, &info);
      // SDL's own connection, not ours: the window was made on it, and requests on one connection
      // are carried out in order.
      Display* display = info.info.x11.display;
      // The class lets a second start find us; the black background is the window's brush.
      XClassHint hint{};
      std::string name = "glenmoor";
      hint.res_name = name.data();
      hint.res_class = record.className.data();
      XSetClassHint(display, Window(record.nativeWindow), &hint);
      XSetWindowBackground(display, Window(record.nativeWindow), BlackPixel(display, DefaultScreen(display)));
      XClearWindow(display, Window(record.nativeWindow));
      XFlush(display);
    }
    if ((params.exStyle & ws::ExTopmost) != 0) {
      SDL_RaiseWindow(record.sdl);
      // The first saver window takes the keyboard, so keys end the saver with or without a window manager.
      if (params.owner == 0) SDL_SetWindowInputFocus(record.sdl);
    }
  }
  // A visible window owes itself a first Paint, which the message loop delivers without any expose
  // event.
  record.needsPaint = (params.style & ws::Visible) != 0;
  // The record must be in its slot before Create is sent, as the procedure may already use the
  // handle.
  windows_[size_t(slot)] = std::move(record);
  const WindowHandle handle = WindowHandle(slot + 1);
  // The procedure's result is not looked at, so it cannot refuse the window. If it destroys the
  // window here, the handle returned is already dead.
  SendMessage(handle, wm::Create, 0, 0);
  return handle;
}

bool WindowSystem::DestroyWindow(WindowHandle window) {
  if (Record(window) == nullptr) return false;
  // Owned windows go first, as their owner's destruction takes them along.
  for (int i = 0; i < kMaxWindows; ++i) {
    if (windows_[size_t(i)].used && windows_[size_t(i)].owner == window) DestroyWindow(WindowHandle(i + 1));
  }
  // Sent while the record and its native window still exist, so the procedure can use both for its
  // cleanup.
  SendMessage(window, wm::Destroy, 0, 0);
  // Looked up again because the procedure may have destroyed the window itself; the slot would
  // then be empty.
  WindowRecord* w = Record(window);
  if (w == nullptr) return true;
  if (w->sdl != nullptr) SDL_DestroyWindow(w->sdl);
  // The X window goes after SDL's record of it, so SDL never works on a window already destroyed.
  if (w->nativeOwned != 0 && display_ != nullptr) {
    XDestroyWindow(static_cast<Display*>(display_), Window(w->nativeOwned));
    XSync(static_cast<Display*>(display_), False);
  }
  for (Timer& t : timers_) {
    if (t.window == window) t = {};
  }
  // Messages still queued for the window are dropped with it.
  for (int i = 0; i < queueCount_; ++i) {
    Message& m = queue_[size_t((queueHead_ + i) % kMaxQueue)];
    // Blanked rather than removed, which leaves the ring's positions alone; TakeQueued sweeps such
    // entries out. Otherwise a new window in the same slot would receive them.
    if (m.window == window) m.message = wm::Null;
  }
  *w = {};
  return true;
}

// Window 0 is accepted for messages meant for no window, which DispatchMessage then ignores. A
// dead handle or a full queue gives false, and the message is lost.
bool WindowSystem::PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (window != 0 && Record(window) == nullptr) return false;
  if (queueCount_ == kMaxQueue) return false;
  queue_[size_t((queueHead_ + queueCount_) % kMaxQueue)] = {window, message, wParam, lParam};
  ++queueCount_;
  return true;
}

// Kept as a flag outside the queue, so messages already queued are taken first and a full queue
// cannot lose it. The exit code is not kept.
void WindowSystem::PostQuitMessage(int) { quitPosted_ = true; }

// Calls the procedure at once, bypassing the queue. The procedure may destroy the window, so a
// record pointer held across this call must be looked up again.
intptr_t WindowSystem::SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowRecord* w = Record(window);
  if (w == nullptr || w->proc == nullptr) return 0;
  return w->proc(window, message, wParam, lParam);
}

intptr_t WindowSystem::DispatchMessage(const Message& message) {
  if (message.window == 0) return 0;
  return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

// Closing passes through here in steps: a close command sends Close, and Close destroys the
// window. A procedure can stop it at either step by not passing the message on.
intptr_t WindowSystem::DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    case wm::Close:
      DestroyWindow(window);
      return 0;
    case wm::SysCommand:
      // The low four bits of a system command are not part of its code, so they are masked off
      // before comparing.
      if ((wParam & 0xFFF0) == sc::Close) SendMessage(window, wm::Close, 0, 0);
      return 0;
    case wm::Paint:
      if (WindowRecord* w = Record(window)) w->needsPaint = false;
      return 0;
    default:
      return 0;
  }
}

// Setting a timer with the same window and id restarts it instead of adding a second. A period of
// 0 becomes 1, since it would otherwise be due at every look. False means a dead window or a full
// table.
bool WindowSystem::SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs) {
  if (Record(window) == nullptr) return false;
  const uint32_t now = clock_.TimeGetTime();
  Timer* slot = nullptr;
  for (Timer& t : timers_) {
    if (t.window == window && t.id == id) slot = &t;
  }
  // Runs only after the whole table was searched for the timer itself; taking a free slot sooner
  // could leave the same timer in two slots.
  for (Timer& t : timers_) {
    if (slot == nullptr && t.window == 0) slot = &t;
  }
  if (slot == nullptr) return false;
  *slot = {window, id, std::max<uint32_t>(1, periodMs), now + std::max<uint32_t>(1, periodMs)};
  return true;
}

bool WindowSystem::KillTimer(WindowHandle window, uintptr_t id) {
  bool found = false;
  for (Timer& t : timers_) {
    // Window 0 marks a free slot, so the second test keeps a call with window 0 from matching
    // unused entries.
    if (t.window == window && t.window != 0 && t.id == id) {
      t = {};
      found = true;
    }
  }
  // A tick already generated but not yet taken goes too.
  for (int i = 0; i < queueCount_; ++i) {
    Message& m = queue_[size_t((queueHead_ + i) % kMaxQueue)];
    if (m.window == window && m.message == wm::Timer && m.wParam == id) m.message = wm::Null;
  }
  return found;
}

void WindowSystem::ShowCursor(bool show) {
  if (video_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool WindowSystem::BlitRgb(WindowHandle window, const uint8_t* rgb, int width, int height, int pitch) {
  WindowRecord* w = Record(window);
  if (w == nullptr || w->sdl == nullptr || rgb == nullptr) return false;
  // The surface belongs to SDL and is not freed here. It is fetched for each picture because a
  // resize makes the earlier one invalid.
  SDL_Surface* target = SDL_GetWindowSurface(w->sdl);
  if (target == nullptr) return false;
  // Wraps the caller's pixels without copying them; they are only read, which is why the const can
  // be cast away. `pitch` is the bytes from one row to the next.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgb), width, height, 24, pitch,
                                                            SDL_PIXELFORMAT_RGB24);
  if (picture == nullptr) return false;
  // The picture goes to the top left corner at its own size; SDL clips what does not fit.
  SDL_Rect at{0, 0, width, height};
  const bool ok = SDL_BlitSurface(picture, nullptr, target, &at) == 0 && SDL_UpdateWindowSurface(w->sdl) == 0;
  SDL_FreeSurface(picture);
  return ok;
}

// Sets the same flag as the signals do, so both end the program by the same path.
void WindowSystem::RequestTermination() { terminationRequested.store(true); }

WindowHandle WindowSystem::FromSdlId(uint32_t id) const {
  for (int i = 0; i < kMaxWindows; ++i) {
    const WindowRecord& w = windows_[size_t(i)];
    if (w.used && w.sdl != nullptr && SDL_GetWindowID(w.sdl) == id) return WindowHandle(i + 1);
  }
  return 0;
}

// This is the lowest used slot without an owner, not necessarily the oldest window, since slots
// are reused.
WindowHandle WindowSystem::FirstTopLevel() const {
  for (int i = 0; i < kMaxWindows; ++i) {
    const WindowRecord& w = windows_[size_t(i)];
    if (w.used && w.owner == 0) return WindowHandle(i + 1);
  }
  return 0;
}

WindowHandle WindowSystem::InputTarget(uint32_t sdlId) const {
  // Without a window manager nothing hands out the keyboard focus, and SDL then names no window for
  // a key: input for the application goes to its first window.
  const WindowHandle h = FromSdlId(sdlId);
  return h != 0 ? h : FirstTopLevel();
}

void WindowSystem::TranslateSdlEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_KEYDOWN:
        PostMessage(InputTarget(e.key.windowID), wm::KeyDown, uintptr_t(e.key.keysym.sym), 0);
        break;
      case SDL_MOUSEBUTTONDOWN: {
        // Any button other than the right and middle ones counts as the left.
        const uint32_t m = e.button.button == SDL_BUTTON_RIGHT    ? wm::RButtonDown
                           : e.button.button == SDL_BUTTON_MIDDLE ? wm::MButtonDown
                                                                  : wm::LButtonDown;
        // Packs the position with y above the low 16 bits and x in them: x 10, y 5 gives 327690.
        // The mask keeps a negative x from spilling into y.
        PostMessage(InputTarget(e.button.windowID), m, 0, intptr_t(e.button.y) << 16 | (e.button.x & 0xFFFF));
        break;
      }
      case SDL_MOUSEMOTION:
        PostMessage(InputTarget(e.motion.windowID), wm::MouseMove, 0,
                    intptr_t(e.motion.y) << 16 | (e.motion.x & 0xFFFF));
        break;
      case SDL_WINDOWEVENT: {
        const WindowHandle h = FromSdlId(e.window.windowID);
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) PostMessage(h, wm::Close, 0, 0);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          // Sets a flag instead of posting, so several exposures before the next look end in one
          // Paint.
          if (WindowRecord* w = Record(h)) w->needsPaint = true;
        }
        break;
      }
      default:
        break;
    }
  }
  // The application is active while one of its windows has the keyboard; moving the focus between
  // our own windows is no deactivation.
  SDL_Window* focus = SDL_GetKeyboardFocus();
  bool active = false;
  for (const WindowRecord& w : windows_) {
    // The null test matters when nothing has the focus: a record without an SDL window would
    // otherwise count as focused.
    if (w.used && w.sdl != nullptr && w.sdl == focus) active = true;
  }
  // Only a change is reported, and to each window without an owner, so a steady focus posts
  // nothing.
  if (active != active_) {
    active_ = active;
    for (int i = 0; i < kMaxWindows; ++i) {
      if (windows_[size_t(i)].used && windows_[size_t(i)].owner == 0)
        PostMessage(WindowHandle(i + 1), wm::ActivateApp, active ? 1 : 0, 0);
    }
  }
}

void WindowSystem::WatchForeignWindows() {
  const uint32_t now = clock_.TimeGetTime();
  // Each check waits on the X server, so it runs at most once per period. The unsigned difference
  // stays right when the millisecond clock wraps to zero.
  if (now - lastWatch_ < kWatchPeriodMs) return;
  lastWatch_ = now;
  for (int i = 0; i < kMaxWindows; ++i) {
    WindowRecord& w = windows_[size_t(i)];
    if (!w.used || !w.foreign || w.nativeWindow == 0) continue;
    if (!NativeWindowExists(w.nativeWindow)) {
      // The window is gone: its SDL record can no longer be drawn into or destroyed safely.
      w.foreign = false;
      // With this cleared, DestroyWindow will not destroy the X window a second time; clearing
      // `foreign` above makes the message go out once. The record itself stays until DestroyWindow
      // is called.
      w.nativeOwned = 0;
      PostMessage(WindowHandle(i + 1), wm::Destroy, 0, 0);
    }
  }
}

void WindowSystem::PumpPlatformEvents() {
  // Reads and clears the flag in one step, so a request arriving meanwhile is kept for the next
  // pump.
  if (terminationRequested.exchange(false)) {
    const WindowHandle target = FirstTopLevel();
    // Goes in as a close command, so the window's procedure ends things in its usual way; with no
    // window left the loop is told to quit directly.
    if (target != 0) PostMessage(target, wm::SysCommand, sc::Close, 0);
    else PostQuitMessage(0);
  }
  if (!video_) return;
  TranslateSdlEvents();
  if (x11_) WatchForeignWindows();
}

// Takes the oldest message that passes the filter; 0 lets every window through. Blanked messages
// are removed on the way whatever the filter.
bool WindowSystem::TakeQueued(Message* message, WindowHandle filter) {
  for (int i = 0; i < queueCount_; ++i) {
    const int index = (queueHead_ + i) % kMaxQueue;
    const Message m = queue_[size_t(index)];
    if (m.message != wm::Null && filter != 0 && m.window != filter) continue;
    // Close the gap: later messages keep their order.
    for (int j = i; j > 0; --j)
      queue_[size_t((queueHead_ + j) % kMaxQueue)] = queue_[size_t((queueHead_ + j - 1) % kMaxQueue)];
    // The shift above moved the earlier messages one place towards the tail, freeing the head
    // slot. Taking B from A, B, C copies A into B's place and moves the head there, which leaves
    // A, C.
    queueHead_ = (queueHead_ + 1) % kMaxQueue;
    --queueCount_;
    if (m.message == wm::Null) {
      // With the head moved on, the next message now has the position just looked at.
      --i;
      continue;
    }
    *message = m;
    return true;
  }
  return false;
}

// These messages are made on demand and never queued, and a waiting Paint goes ahead of a due
// timer. Among windows the lowest slot is served first.
bool WindowSystem::TakePaintOrTimer(Message* message, WindowHandle filter) {
  for (int i = 0; i < kMaxWindows; ++i) {
    WindowRecord& w = windows_[size_t(i)];
    const WindowHandle h = WindowHandle(i + 1);
    if (w.used && w.needsPaint && (filter == 0 || filter == h)) {
      *message = {h, wm::Paint, 0, 0};
      // Painting validates; a procedure that does not paint would otherwise be asked forever.
      w.needsPaint = false;
      return true;
    }
  }
  const uint32_t now = clock_.TimeGetTime();
  for (Timer& t : timers_) {
    if (t.window == 0 || (filter != 0 && t.window != filter)) continue;
    // The signed difference holds across a wrap of the clock: with `due` at 5 and `now` at
    // 0xFFFFFFF0 it is -21, so the timer is not due yet.
    if (int32_t(now - t.due) >= 0) {
      // Counts from now, not from the missed time, so late ticks merge: a 100 ms timer looked at
      // 350 ms late gives one tick and the next 100 ms later.
      t.due = now + t.period;
      *message = {t.window, wm::Timer, t.id, 0};
      return true;
    }
  }
  return false;
}

// Never waits, and removes the message it returns. Quit comes once the queue is empty, but ahead
// of paints and timers.
bool WindowSystem::PeekMessage(Message* message) {
  PumpPlatformEvents();
  if (TakeQueued(message, 0)) return true;
  if (quitPosted_) {
    quitPosted_ = false;
    *message = {0, wm::Quit, 0, 0};
    return true;
  }
  return TakePaintOrTimer(message, 0);
}

// Waits until there is a message, returning 0 for Quit and 1 for any other, so it can serve as a
// loop's condition. The filter does not hold Quit back.
int WindowSystem::GetMessage(Message* message, WindowHandle filter) {
  for (;;) {
    PumpPlatformEvents();
    if (TakeQueued(message, filter)) return 1;
    if (quitPosted_) {
      quitPosted_ = false;
      *message = {0, wm::Quit, 0, 0};
      return 0;
    }
    if (TakePaintOrTimer(message, filter)) return 1;
    // Passing no event leaves what arrives in SDL's queue for the next pump. The short limit is
    // needed because timers, signals and vanished windows do not wake SDL.
    if (video_) SDL_WaitEventTimeout(nullptr, 5);
    else clock_.Sleep(1);
  }
}

}  // namespace platform
