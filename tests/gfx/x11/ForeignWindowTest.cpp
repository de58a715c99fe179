// Drawing into a window another program made, the way a screen locker hands its window to a saver,
// and an ordinary SDL window on a real X server.
#include <SDL.h>
#include <gtest/gtest.h>

#include "gfx/Direct3D.h"

// Xlib's macros (None, True, False, Status...) must come after every other header.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace gfx;

class X11Window : public ::testing::Test {
 protected:
  void SetUp() override {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    display_ = XOpenDisplay(nullptr);
    ASSERT_TRUE(display_) << "no X display (run under xvfb-run)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    if (direct3D_) direct3D_->Release();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (foreign_) XDestroyWindow(display_, foreign_);
    if (display_) XCloseDisplay(display_);
  }

  // A plain mapped window of the default visual, as the locker's own.
  Window MakeForeignWindow(int w, int h) {
    const int screen = DefaultScreen(display_);
    foreign_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, unsigned(w),
                                   unsigned(h), 0, BlackPixel(display_, screen),
                                   BlackPixel(display_, screen));
    XSelectInput(display_, foreign_, StructureNotifyMask);
    XMapWindow(display_, foreign_);
    XEvent event;
    do {
      XNextEvent(display_, &event);
    } while (event.type != MapNotify);
    XSync(display_, False);
    return foreign_;
  }

  Device* MakeDevice(SDL_Window* window, uint32_t w, uint32_t h) {
    direct3D_ = CreateDirect3D(kSdkVersion);
    if (!direct3D_) return nullptr;
    PresentParameters p;
    p.BackBufferWidth = w;
    p.BackBufferHeight = h;
    p.BackBufferFormat = Format::X8R8G8B8;
    p.Windowed = 1;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = Format::D16;
    Device* device = nullptr;
    direct3D_->CreateDevice(0, DeviceType::Hal, window, Create::HardwareVertexProcessing, &p, &device);
    return device;
  }

  // The pixel on screen, from the X server itself.
  uint32_t ScreenPixel(Window window, int x, int y) {
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xDEADBEEF;
    const uint32_t value = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
  }

  void DrawQuadrants(Device* device, uint32_t w, uint32_t h) {
    const int32_t mx = int32_t(w / 2), my = int32_t(h / 2);
    const Rect topLeft{0, 0, mx, my}, bottomRight{mx, my, int32_t(w), int32_t(h)};
    ASSERT_EQ(device->Clear(0, nullptr, Clear::Target, ColorXrgb(0, 0, 255), 1.0f, 0), S_OK);
    ASSERT_EQ(device->Clear(1, &topLeft, Clear::Target, ColorXrgb(255, 0, 0), 1.0f, 0), S_OK);
    ASSERT_EQ(device->Clear(1, &bottomRight, Clear::Target, ColorXrgb(255, 255, 255), 1.0f, 0), S_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  }

  Display* display_ = nullptr;
  Window foreign_ = 0;
  Direct3D* direct3D_ = nullptr;
};

TEST_F(X11Window, ForeignWindowShowsThePresentedPicture) {
  const Window xid = MakeForeignWindow(64, 48);
  SDL_Window* window = AdoptForeignWindow(uint64_t(xid));
  ASSERT_TRUE(window) << SDL_GetError();
  Device* device = MakeDevice(window, 32, 24);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
  DrawQuadrants(device, 32, 24);
  XSync(display_, False);
  EXPECT_EQ(ScreenPixel(xid, 8, 6), 0xFF0000u);    // top left, scaled up from 32 x 24
  EXPECT_EQ(ScreenPixel(xid, 56, 6), 0x0000FFu);   // top right
  EXPECT_EQ(ScreenPixel(xid, 56, 42), 0xFFFFFFu);  // bottom right
  device->Release();
  SDL_DestroyWindow(window);
  // The window still belongs to its maker and is still there.
  XWindowAttributes attributes;
  EXPECT_NE(XGetWindowAttributes(display_, xid, &attributes), 0);
  EXPECT_EQ(attributes.map_state, IsViewable);
}

TEST_F(X11Window, SdlWindowShowsThePresentedPicture) {
  SDL_Window* window = SDL_CreateWindow("glenmoor x11", 0, 0, 40, 30, SDL_WINDOW_OPENGL);
  ASSERT_TRUE(window) << SDL_GetError();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info)) << SDL_GetError();
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  const Window xid = info.info.x11.window;
  for (int i = 0; i < 200; ++i) {  // at most 2 s for the server to map it
    SDL_PumpEvents();
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, xid, &attributes) && attributes.map_state == IsViewable) break;
    SDL_Delay(10);
  }
  Device* device = MakeDevice(window, 20, 16);
  ASSERT_TRUE(device);
  DrawQuadrants(device, 20, 16);
  XSync(display_, False);
  EXPECT_EQ(ScreenPixel(xid, 5, 3), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(xid, 35, 3), 0x0000FFu);
  EXPECT_EQ(ScreenPixel(xid, 35, 26), 0xFFFFFFu);
  device->Release();
  SDL_DestroyWindow(window);
}

}  // namespace
