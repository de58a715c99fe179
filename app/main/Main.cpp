// The entry point: argv into the saver's command line, the platform's services into the one
// application object, then Create and Run. Returns 0 whatever happened, as a saver's entry point does;
// only our own options report failure (a malformed option, or headless frames not all written).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/main/HeadlessRender.h"
#include "gfx/Direct3D.h"
#include "platform/CommandLine.h"
#include "platform/TempFile.h"
#include "platform/Window.h"
#include "scene/SceneApp.h"

namespace {

constexpr const char* kUsage =
    "usage: glenmoor [/s | /t | /c[:N] | /p N | /a N]\n"
    "       glenmoor --render DIR --frames N [--size WxH] [--seed S] [--step-ms MS]\n"
    "  /s  full screen on every monitor    /t  a 600 x 400 test window\n"
    "  /c  settings                        /p N  preview inside X11 window N\n"
    "  --render  draw full-screen frames without a display into DIR/frame-0001.png, ...\n";

// A window id as screen lockers write it: hex with 0x (xscreensaver) or decimal (xsecurelock).
uint64_t ParseWindowId(const char* text) {
  if (text == nullptr || *text == 0) return 0;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 0);
  if (errno != 0 || end == text || *end != 0) return 0;
  return uint64_t(v);
}

// The window a screen locker wants us to draw into, if it started us: -window-id ID, else its
// XSCREENSAVER_WINDOW, else (with -root) the root window. 0 when none.
uint64_t LockerWindow(int argc, char** argv, platform::WindowSystem& windows) {
  bool root = false;
  for (int i = 1; i < argc; ++i) {
    if ((std::strcmp(argv[i], "-window-id") == 0 || std::strcmp(argv[i], "--window-id") == 0) && i + 1 < argc)
      return ParseWindowId(argv[i + 1]);
    if (std::strcmp(argv[i], "-root") == 0 || std::strcmp(argv[i], "--root") == 0) root = true;
  }
  if (const uint64_t named = ParseWindowId(std::getenv("XSCREENSAVER_WINDOW")); named != 0) return named;
  return root ? windows.NativeRootWindow() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::LongOptions options;
  std::string line = platform::BuildCommandLine(argc, argv, &options);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "glenmoor: %s\n%s", options.error.c_str(), kUsage);
    return 2;
  }
  app::ScreenSaverApp& saver = scene::Application();
  const bool headless = !options.renderDir.empty();
  const uint32_t width = options.width > 0 ? uint32_t(options.width) : 1280;
  const uint32_t height = options.height > 0 ? uint32_t(options.height) : 720;

  platform::SystemClock systemClock;
  platform::SteppedClock steppedClock;
  platform::Clock* clock = options.stepMs > 0 ? static_cast<platform::Clock*>(&steppedClock) : &systemClock;
  if (options.seedGiven) clock->SetSeed(options.seed);
  saver.clock = clock;

  std::unique_ptr<glenmoor::HeadlessRender> render;
  glenmoor::HeadlessDisplays headlessDisplays(width, height);
  platform::SdlDisplaySource sdlDisplays;
  if (headless) {
    // Full-screen mode on a display of our own making, whatever switches came with it.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    line = "glenmoor /s";
    render = std::make_unique<glenmoor::HeadlessRender>(options.renderDir, options.frames, width, height,
                                                        options.stepMs > 0 ? &steppedClock : nullptr,
                                                        uint32_t(options.stepMs));
    saver.frameObserver = render.get();
    saver.enumeration.factory = [width, height](uint32_t version) -> gfx::Direct3D* {
      std::unique_ptr<gfx::AdapterSource> sdl = gfx::MakeSdlAdapterSource();
      if (sdl == nullptr) return nullptr;
      return gfx::CreateDirect3D(version, std::make_unique<glenmoor::HeadlessAdapters>(*sdl, width, height));
    };
  }
  platform::WindowSystem windows(*clock);
  // Without video the enumeration fails and says so in its box; nothing else can run then.
  windows.Initialize(true);
  saver.windows = &windows;
  saver.displays = headless ? static_cast<platform::DisplaySource*>(&headlessDisplays) : &sdlDisplays;
  saver.commandLine = line;
  if (!headless) saver.foreignWindow = LockerWindow(argc, argv, windows);

  saver.Create(nullptr);
  saver.Run();
  platform::DeleteAllTempFiles();
  if (render != nullptr) {
    if (!render->error().empty()) std::fprintf(stderr, "glenmoor: %s\n", render->error().c_str());
    std::printf("glenmoor: wrote %d frame(s) to %s/frame-0001.png ...\n", render->written(),
                options.renderDir.c_str());
    if (render->written() < options.frames) return 1;
  }
  return 0;
}
