// The entry point: argv into the saver's command line, the platform's services into the one
// application object, then Create and Run. Returns 0 whatever happened, as a saver's entry point does;
// only what a user meets at a terminal reports failure: a malformed switch or an unreadable --media file
// (2), no display to run on or headless frames not all written (1).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/StartArguments.h"
#include "app/UnseenBoxes.h"
#include "gfx/Direct3D.h"
#include "main/BenchRun.h"
#include "main/DialogLibrary.h"
#include "main/HeadlessRender.h"
#include "main/MediaFile.h"
#include "platform/CommandLine.h"
#include "platform/Resources.h"
#include "platform/TempFile.h"
#include "platform/Window.h"
#include "scene/SceneApp.h"
#include "settings/SettingsOverrides.h"

#ifndef GLENMOOR_VERSION
#define GLENMOOR_VERSION "unknown"
#endif

namespace {

void PrintUsage(FILE* out) {
  std::fputs(
      "Usage: glenmoor [SWITCH] [OPTION]...\n"
      "A forest valley in 3D, as a screensaver.\n"
      "\n"
      "Run modes (one; '-' may stand for '/', letters in either case):\n"
      "  /s                full screen on every monitor\n"
      "  /t                a 600 x 400 test window; keys and clicks do not end it\n"
      "  /c[:N]            the settings dialog (also with no switch at all)\n"
      "  /p N              the preview picture inside X11 window N\n"
      "  -root, --root     draw into the window in XSCREENSAVER_WINDOW, else the root window\n"
      "  -window-id ID     draw into X11 window ID (decimal, or hex with 0x)\n"
      "  --render DIR      draw without a display into DIR/frame-0001.png, ...\n"
      "    --frames N      how many frames (1)\n"
      "    --size WxH      the picture's size (1280x720)\n"
      "    --seed S        a fixed seed for the camera's shuffle\n"
      "    --step-ms MS    a fixed step of time between frames\n"
      "  --bench SECONDS   draw the scene without a display for SECONDS and print what its frames cost\n"
      "                    (with --size and --seed as for --render)\n"
      "\n"
      "Settings for this run only (the settings file is never written):\n",
      out);
  for (const settings::SettingsSwitch& s : settings::SettingsSwitches()) {
    std::string left = std::string(s.name) + (s.argument != nullptr ? std::string(" ") + s.argument : "");
    std::fprintf(out, "  %-26s %s\n", left.c_str(), s.help);
  }
  std::fputs(
      "\n"
      "Other options:\n"
      "  --media FILE      use the world archive FILE in place of the built-in world\n"
      "  --live-preview    with /p N: the running scene in place of the still picture\n"
      "  -h, --help, /?    show this help and exit\n"
      "  --version         show the version and exit\n"
      "\n"
      "Settings are kept in ${XDG_CONFIG_HOME:-~/.config}/glenmoor/registry.reg.\n"
      "Exit status: 0 when the saver ran, 1 without a display (or when frames could not be written),\n"
      "2 for a malformed switch or an unreadable --media file.\n",
      out);
}

[[noreturn]] void Fail(int status, const std::string& line) {
  std::fprintf(stderr, "glenmoor: %s\n", line.c_str());
  std::exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  const auto processStart = glenmoor::BenchRun::Clock::now();
  app::StartArguments start = app::ParseStartArguments(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
  const platform::LongOptions& options = start.options;
  settings::SettingsOverrides& overrides = start.overrides;
  std::string line = start.line;
  if (options.help) {
    PrintUsage(stdout);
    return 0;
  }
  if (options.version) {
    std::printf("glenmoor %s\n", GLENMOOR_VERSION);
    return 0;
  }
  if (!start.error.empty()) Fail(2, start.error);

  const platform::ResourceSet* resources = &platform::BuiltInResources();
  glenmoor::MediaFile media(platform::BuiltInResources());
  if (!options.mediaFile.empty()) {
    std::string why;
    if (!media.Load(options.mediaFile, &why)) Fail(2, options.mediaFile + ": " + why);
    resources = &media;
  }
  // The default settings (read by the application object's constructor), the dialogs' pictures and the
  // audio library are found through the platform layer.
  platform::SetResourceSet(resources);

  app::ScreenSaverApp& saver = scene::Application();
  saver.resources = resources;
  const bool bench = options.benchSeconds > 0;
  const bool headless = start.headless;
  const uint64_t livePreviewWindow = start.mode == app::RunMode::Preview && options.livePreview ? start.previewWindow : 0;
  if (headless) {
    // Frames are the whole output of a headless run: it never opens an audio device.
    overrides.music = 0;
    overrides.sfx = 0;
  }
  if (headless && !bench) {
    std::error_code ec;
    std::filesystem::create_directories(options.renderDir, ec);
    if (ec) Fail(1, "cannot make the folder " + options.renderDir + ": " + ec.message());
  } else if (!headless) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasX11 = x11 != nullptr && *x11 != 0, hasWayland = wayland != nullptr && *wayland != 0;
    if (!hasX11 && !hasWayland)
      Fail(1, "no display could be opened: neither DISPLAY nor WAYLAND_DISPLAY is set (--render draws without one)");
    // Without a Wayland display SDL would still try one, and fall back to drawing nowhere.
    if (!hasWayland) setenv("SDL_VIDEODRIVER", "x11", 0);
  }
  const uint32_t width = options.width > 0 ? uint32_t(options.width) : 1280;
  const uint32_t height = options.height > 0 ? uint32_t(options.height) : 720;

  platform::SystemClock systemClock;
  platform::SteppedClock steppedClock;
  platform::Clock* clock = options.stepMs > 0 ? static_cast<platform::Clock*>(&steppedClock) : &systemClock;
  if (options.seedGiven) clock->SetSeed(options.seed);
  saver.clock = clock;
  saver.overrides = overrides;

  std::unique_ptr<glenmoor::HeadlessRender> render;
  std::unique_ptr<glenmoor::BenchRun> benchRun;
  glenmoor::HeadlessDisplays headlessDisplays(width, height);
  platform::SdlDisplaySource sdlDisplays;
  if (headless) {
    // Full-screen mode on a display of our own making, whatever switches came with it.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    line = "glenmoor /s";
  }
  // The settings are GTK dialogs; without a display there is nothing to show them on.
  glenmoor::DialogLibrary gtkDialogs;
  if (!headless && saver.ParseCommandLine(line.c_str()) == app::RunMode::Config) {
    if (!gtkDialogs.Open())
      Fail(1, gtkDialogs.loaded() ? "no display could be opened for the settings dialog"
                                  : "the settings dialogs could not be loaded");
    saver.dialogs = gtkDialogs.system();
  }
  platform::WindowSystem windows(*clock);
  const bool video = windows.Initialize(true);
  std::unique_ptr<gfx::AdapterSource> headlessDevice;
  if (headless) {
    // A size beyond what the device can draw is refused before anything is allocated for it.
    headlessDevice = gfx::MakeSdlAdapterSource();
    if (headlessDevice != nullptr && headlessDevice->AdapterCount() > 0) {
      const gfx::Caps& caps = headlessDevice->Adapter(0).caps;
      const auto size = [](uint32_t w, uint32_t h) { return std::to_string(w) + "x" + std::to_string(h); };
      if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
        Fail(2, "--size " + size(width, height) + " is larger than this device can draw (" +
                    size(caps.MaxTextureWidth, caps.MaxTextureHeight) + " at most)");
    }
    // Frames nobody watches are drawn as fast as they come, whatever the frame-rate limit says: a
    // stepped clock would never reach the next frame's time, and a measurement would measure the pause.
    saver.pacedToDisplay = false;
    platform::SteppedClock* stepped = options.stepMs > 0 ? &steppedClock : nullptr;
    if (bench) {
      benchRun = std::make_unique<glenmoor::BenchRun>(options.benchSeconds, width, height, processStart, stepped,
                                                      uint32_t(options.stepMs));
      saver.frameObserver = benchRun.get();
    } else {
      render = std::make_unique<glenmoor::HeadlessRender>(options.renderDir, options.frames, width, height, stepped,
                                                          uint32_t(options.stepMs));
      saver.frameObserver = render.get();
    }
    saver.enumeration.factory = [&headlessDevice, width, height](uint32_t version) -> gfx::Direct3D* {
      if (headlessDevice == nullptr) return nullptr;
      return gfx::CreateDirect3D(version,
                                 std::make_unique<glenmoor::HeadlessAdapters>(*headlessDevice, width, height));
    };
  }
  if (!headless) {
    const std::string driver = windows.VideoDriver();
    if (!video || driver == "offscreen" || driver == "dummy")
      Fail(1, std::string("no display could be opened (DISPLAY=") + (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + ")");
  }
  saver.windows = &windows;
  saver.displays = headless ? static_cast<platform::DisplaySource*>(&headlessDisplays) : &sdlDisplays;
  if (livePreviewWindow != 0) {
    // The scene in the preview window: the full-screen run inside another program's window.
    line = "glenmoor /s";
    saver.foreignWindow = livePreviewWindow;
  } else if (!headless) {
    saver.foreignWindow = start.lockerWindow != 0 ? start.lockerWindow : start.lockerRoot ? windows.NativeRootWindow() : 0;
  }
  saver.commandLine = line;
  // Nobody can answer a box over a locker's window or in a headless run; it would only stop the frames.
  std::optional<app::UnseenBoxes> unseenBoxes;
  if (headless || saver.foreignWindow != 0) saver.boxes = &unseenBoxes.emplace(saver.log);

  saver.Create(nullptr);
  saver.Run();
  platform::DeleteAllTempFiles();
  if (benchRun != nullptr) return benchRun->Report(stdout) ? 0 : 1;
  if (render != nullptr) {
    if (!render->error().empty()) std::fprintf(stderr, "glenmoor: %s\n", render->error().c_str());
    std::printf("glenmoor: wrote %d frame(s) to %s/frame-0001.png ...\n", render->written(),
                options.renderDir.c_str());
    if (render->written() < options.frames) return 1;
  }
  return 0;
}
