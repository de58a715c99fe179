// A stand-in for the programs around a saver in black-box tests: a screen locker's window to draw
// into, a settings dialog's preview parent, and a window manager's close request.
//   xhelper create W H [NAME]  maps a window, prints its id, keeps it until killed
//   xhelper close ID           asks window ID to close, as a window manager's close button does
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || argc < 3) return 2;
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
  return 2;
}
