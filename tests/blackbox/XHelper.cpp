// A stand-in for the programs around a saver in black-box tests: a screen locker's window to draw
// into, a settings dialog's preview parent, and a window manager's close request.
//   xhelper create W H [NAME]  maps a window, prints its id, keeps it until killed
//   xhelper close ID           asks window ID to close, as a window manager's close button does
//   xhelper changes X Y MS     waits (up to MS milliseconds) until the root pixel at X, Y is no longer
//                              the colour it had at the start; prints the milliseconds waited
//   xhelper drawn X Y MS       the same, until the pixel is neither its first colour nor black (a
//                              locker's blank window is black; a saver's first frame is not)
//   xhelper times X Y MS N     waits (up to MS milliseconds) for N changes of that pixel, each from the
//                              colour the one before left; prints the wall-clock time of each (ms
//                              since 1970), to be set against the time a program was started
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <X11/Xutil.h>
#include <time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long NowMs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

unsigned long RootPixel(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  const unsigned long p = image != nullptr ? XGetPixel(image, 0, 0) : 0;
  if (image != nullptr) XDestroyImage(image);
  return p;
}

void Pause() {
  const timespec pause{0, 1000000};
  nanosleep(&pause, nullptr);
}

int Run(Display* display, int argc, char** argv) {
  if (std::strcmp(argv[1], "create") == 0 && argc >= 4) {
    const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(std::atoi(argv[2])),
                                         unsigned(std::atoi(argv[3])), 0, 0, WhitePixel(display, 0));
    XStoreName(display, w, argc >= 5 ? argv[4] : "foreign");
    XMapWindow(display, w);
    XSync(display, False);
    std::printf("%lu\n", w);
    std::fflush(stdout);
    for (;;) {
      XEvent e;
      XNextEvent(display, &e);
    }
  }
  if (std::strcmp(argv[1], "close") == 0) {
    const Window w = Window(std::strtoul(argv[2], nullptr, 0));
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &e);
    XSync(display, False);
    return 0;
  }
  const bool drawn = std::strcmp(argv[1], "drawn") == 0;
  if ((drawn || std::strcmp(argv[1], "changes") == 0) && argc >= 5) {
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const long limit = std::atol(argv[4]);
    const long start = NowMs(CLOCK_MONOTONIC);
    const unsigned long first = RootPixel(display, x, y);
    while (NowMs(CLOCK_MONOTONIC) - start < limit) {
      const unsigned long seen = RootPixel(display, x, y);
      if (seen != first && (!drawn || (seen & 0xFFFFFF) != 0)) {
        std::printf("%ld\n", NowMs(CLOCK_MONOTONIC) - start);
        return 0;
      }
      Pause();
    }
    return 1;
  }
  if (std::strcmp(argv[1], "times") == 0 && argc >= 6) {
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const long limit = std::atol(argv[4]);
    const int wanted = std::atoi(argv[5]);
    const long start = NowMs(CLOCK_MONOTONIC);
    unsigned long last = RootPixel(display, x, y);
    for (int seen = 0; seen < wanted;) {
      if (NowMs(CLOCK_MONOTONIC) - start >= limit) return 1;
      if (const unsigned long p = RootPixel(display, x, y); p != last) {
        std::printf("%ld\n", NowMs(CLOCK_REALTIME));
        std::fflush(stdout);
        last = p;
        ++seen;
      }
      Pause();
    }
    return 0;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  const int status = argc < 3 ? 2 : Run(display, argc, argv);
  XCloseDisplay(display);
  return status;
}
