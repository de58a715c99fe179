// Whole lives of the saver on a real device, drawn by llvmpipe through SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "tests/app/AppFixture.h"

namespace {

// A run that ends at a close leaves its loop without ShutDown, as the program's does; by then the GL
// driver is unloaded with the windows, so what the device made can no longer be released. The
// object is kept for the rest of the process, as the program keeps its one application object,
// rather than destroyed while it still holds the device and its pools.
void KeepAfterRun(std::unique_ptr<apptest::RecordingApp> app) {
  static auto* kept = new std::vector<std::unique_ptr<apptest::RecordingApp>>;
  kept->push_back(std::move(app));
}

using app::RunMode;
using apptest::Mode;

// Counts frames, loses the device once, looks at what was presented, then asks the saver to close.
class Script final : public app::FrameObserver {
 public:
  explicit Script(platform::SteppedClock& clock) : clock_(clock) {}
  void FrameDone(app::ScreenSaverApp& app) override {
    ++frames;
    if (frames == 1) {
      // The loading screen presented twice, so the first frame made the count odd.
      parityAfterFirstFrame = app.presentParity;
      for (const media::TextureRecord& g : app.digitGlyphs) glyphsLoaded += g.index >= 0;
      app.device->GetGammaRamp(&rampWhileRunning);
      uint32_t w = 0, h = 0;
      std::vector<uint8_t> rgba(size_t(640) * 480 * 4);
      if (gfx::Succeeded(app.device->ReadPresented(rgba.data(), rgba.size(), &w, &h)) && w > 0 && h > 0) {
        const uint8_t* p = &rgba[(size_t(h / 2) * w + w / 2) * 4];
        centre = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      }
      gfx::PresentParameters pp;
      app.device->GetCreationPresentParameters(&pp);
      backBufferWidth = pp.BackBufferWidth;
      backBufferHeight = pp.BackBufferHeight;
      backBufferFormat = pp.BackBufferFormat;
    }
    if (frames == 2) app.device->ForceDeviceLoss();
    clock_.Advance(40);
    if (frames == 4) app.RequestClose();
  }
  platform::SteppedClock& clock_;
  int frames = 0;
  uint32_t centre = 0;
  uint32_t backBufferWidth = 0;
  uint32_t backBufferHeight = 0;
  gfx::Format backBufferFormat = gfx::Format::Unknown;
  int parityAfterFirstFrame = -1;
  int glyphsLoaded = 0;
  gfx::GammaRamp rampWhileRunning;
};

class SaverLife : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(windows_.Initialize(true)) << "no offscreen video";
    app_.windows = &windows_;
    app_.clock = &clock_;
    app_.displays = &display_;
    app_.registryPath = folder_.path + "/registry.reg";
    app_.saverLogName = logName_.c_str();
    app_.frameObserver = &script_;
    app_.wantLog = true;
    app_.enumeration.factory = apptest::Scripted(
        {gfx::TypicalAdapter({Mode(640, 480), Mode(800, 600), Mode(640, 480, gfx::Format::R5G6B5)}, Mode(640, 480))});
    std::ofstream(app_.registryPath) << "[HKEY_CURRENT_USER\\Software\\Bracken Studio\\Glenmoor 3D Screensaver]\n"
                                        "\"GmCntrl\"=dword:00000032\n";
  }

  // The starts of the frames of a full-screen run for `runFor` ms of a clock whose sleeps pass time,
  // from `start`, with the --max-fps switch `cap`, in a small foreign window or not, each frame
  // costing `frameCpuMs` of CPU, a small window held to `cpuShare` of a core.
  std::vector<uint32_t> PacedRun(std::optional<int32_t> cap, bool smallWindow, uint32_t start, uint32_t runFor,
                                 double frameCpuMs, double cpuShare);

  apptest::RecordingBoxes boxes_;
  apptest::TempFolder folder_;
  std::string logName_ = folder_.path + "/Saver_Log.txt";
  platform::SteppedClock clock_{1000};
  platform::WindowSystem windows_{clock_};
  apptest::OneDisplay display_{640, 480};
  Script script_{clock_};
  apptest::RecordingApp app_{boxes_};
};

TEST_F(SaverLife, FullScreenRunsEveryHookInOrderAndSurvivesADeviceLoss) {
  app_.commandLine = "glenmoor /s";
  app_.Create(nullptr);
  ASSERT_TRUE(app_.okToRun);
  EXPECT_EQ(app_.monitorCount, 1);
  EXPECT_NE(app_.mainWindow, 0u);
  app_.Run();
  EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.boxes.front();
  const std::vector<std::string> expected = {
      "SetDefaults", "CheckCapabilities", "ReadExtraSettings", "SetupDeviceState", "ShowLoadingScreen",
      "LoadSceneData", "PostLoad", "InitSound", "UpdateFrame", "RenderFrame", "UpdateFrame", "RenderFrame",
      "SetupDeviceState", "UpdateFrame", "RenderFrame", "UpdateFrame", "RenderFrame", "StopSound", "ShutdownScene"};
  EXPECT_EQ(app_.calls, expected);
  // The frame after the reset measures from the reset, not from before the loss.
  ASSERT_EQ(app_.elapsed.size(), 4u);
  EXPECT_EQ(app_.elapsed[1], 40.0f);
  EXPECT_EQ(app_.elapsed[2], 0.0f);
  // The base frame's opaque blue, as the gamma setting of 50 shows it.
  EXPECT_EQ(script_.centre, uint32_t(app::GammaRampFor(50).blue[255] >> 8));
  EXPECT_LT(script_.centre, 0xFFu);
  EXPECT_EQ(script_.backBufferWidth, 640u);
  EXPECT_EQ(script_.parityAfterFirstFrame, 0);
  EXPECT_EQ(script_.glyphsLoaded, 15);
  EXPECT_EQ(script_.rampWhileRunning.red, app::GammaRampFor(50).red);
  EXPECT_EQ(app_.rampAtShutdownScene.red, app::GammaRampFor(100).red);
  EXPECT_EQ(app_.device, nullptr);
  EXPECT_EQ(app_.enumeration.direct3D, nullptr);
  EXPECT_EQ(folder_.Read("Saver_Log.txt"),
            "Log started\r\n\r\n\xD1reate D3D complete\r\nEnumerate Device List complete\r\n"
            "Create Saver Window complete\r\nCreate D3D_Device Complete\r\nInit D3D_Device Complete\r\n"
            "Load Not_table_alpha texture complete\r\nLoad Loading Texture complete.\r\n"
            "Draw Loading Screen complete.\r\nUnload Loading Data complete.\r\nLoad Digit textures complete\r\n"
            "All Data Was Loaded.\r\nDevice was lost.\r\nTry to restore.\r\nRestore state to complete.\r\n\r\n"
            "\r\nLog finished\r\n");
}

TEST_F(SaverLife, InputDuringLoadingEndsTheSaverBeforeTheSceneLoads) {
  using Interrupt = std::function<void(apptest::RecordingApp&)>;
  auto post = [](uint32_t message) {
    return [message](apptest::RecordingApp& a) { a.windows->PostMessage(a.mainWindow, message, 0, 0); };
  };
  const std::vector<std::string> shutDown = {"StopSound", "ShutdownScene"};
  struct Case {
    const char* what;
    const char* line;
    Interrupt interrupt;
    std::vector<std::string> after;  // the calls after the loading screen
  };
  const Case cases[] = {
      {"a key", "glenmoor /s", post(platform::wm::KeyDown), shutDown},
      {"a click", "glenmoor /s", post(platform::wm::LButtonDown), shutDown},
      {"SIGTERM", "glenmoor /s", [](apptest::RecordingApp&) { platform::WindowSystem::RequestTermination(); },
       shutDown},
      // Closing the test window ends the loop without the ordered shutdown, as it does while running.
      {"closing the test window", "glenmoor /t", post(platform::wm::Close), {}},
  };
  for (const Case& c : cases) {
    auto owned = std::make_unique<apptest::RecordingApp>(boxes_);
    apptest::RecordingApp& saver = *owned;
    saver.windows = &windows_;
    saver.clock = &clock_;
    saver.displays = &display_;
    saver.registryPath = app_.registryPath;
    saver.frameObserver = &script_;
    saver.enumeration.factory = app_.enumeration.factory;
    saver.whileLoading = c.interrupt;
    saver.commandLine = c.line;
    saver.Create(nullptr);
    ASSERT_TRUE(saver.okToRun) << c.what;
    saver.Run();
    std::vector<std::string> expected = {"SetDefaults", "CheckCapabilities", "ReadExtraSettings",
                                         "SetupDeviceState", "ShowLoadingScreen"};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(saver.calls, expected) << c.what;
    EXPECT_EQ(script_.frames, 0) << c.what;
    if (!c.after.empty()) {
      EXPECT_EQ(saver.device, nullptr) << c.what;
    }
    // Whatever the loop left behind goes before the next start.
    platform::Message leftover;
    while (windows_.PeekMessage(&leftover)) {
    }
    KeepAfterRun(std::move(owned));
  }
}

TEST_F(SaverLife, TheTestWindowIsNoModeAndGetsTheSafeModeDevice) {
  app_.commandLine = "glenmoor /t";
  app_.Create(nullptr);
  platform::Rect client;
  ASSERT_TRUE(windows_.GetClientRect(app_.mainWindow, &client));
  EXPECT_EQ(client.Width(), 600);
  EXPECT_EQ(client.Height(), 400);
  app_.Run();
  EXPECT_EQ(script_.frames, 4);
  EXPECT_EQ(script_.backBufferWidth, 640u);
  EXPECT_NE(folder_.Read("Saver_Log.txt").find("Cant create HAL D3D_Device, try use safe mode.\r\n"
                                               "Create D3D_Device Complete"),
            std::string::npos);
}

TEST_F(SaverLife, ASmallForeignWindowIsDrawnAtItsOwnSizeAndTheDesktopsFormat) {
  // A pane of a size no display mode has, as a settings window's preview is.
  apptest::OneDisplay pane(700, 400);
  app_.displays = &pane;
  app_.commandLine = "glenmoor /s";
  app_.Create(nullptr);
  app_.smallForeignWindow = true;
  app_.Run();
  EXPECT_EQ(script_.frames, 4);
  EXPECT_EQ(script_.backBufferWidth, 700u);
  EXPECT_EQ(script_.backBufferHeight, 400u);
  EXPECT_EQ(script_.backBufferFormat, gfx::Format::X8R8G8B8);
  EXPECT_EQ(folder_.Read("Saver_Log.txt").find("safe mode"), std::string::npos);
}

TEST_F(SaverLife, APreviewWithoutAWindowToLiveInEndsAtOnce) {
  for (const char* line : {"glenmoor /p", "glenmoor /p 4294967295"}) {
    app_.calls.clear();
    app_.commandLine = line;
    app_.Create(nullptr);
    EXPECT_FALSE(app_.okToRun) << line;
    EXPECT_EQ(app_.Run(), 0);
    EXPECT_EQ(std::count(app_.calls.begin(), app_.calls.end(), "UpdateFrame"), 0) << line;
  }
}

TEST_F(SaverLife, NoDeviceAtAllShowsTheBoxAndLoadsNothing) {
  gfx::AdapterDescription a = gfx::TypicalAdapter({Mode(640, 480)}, Mode(640, 480));
  a.depthFormats = {};  // every device is refused, the safe one too
  app_.enumeration.factory = apptest::Scripted({a});
  app_.commandLine = "glenmoor /s";
  app_.Create(nullptr);
  app_.Run();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0], "Error!: Could not find any compatible Direct3D\ndevices.");
  EXPECT_EQ(std::count(app_.calls.begin(), app_.calls.end(), "LoadSceneData"), 0);
  EXPECT_NE(folder_.Read("Saver_Log.txt").find("Cant create any HAL D3D_Device!"), std::string::npos);
}

// A saver runs all night: 20 hours into the clock's count, 17 ms between frames still reach the
// scene as 17 ms, not as the 16s and 24s of a float that has run out of digits.
class SteadySteps final : public app::FrameObserver {
 public:
  explicit SteadySteps(platform::SteppedClock& clock) : clock_(clock) {}
  void FrameDone(app::ScreenSaverApp& app) override {
    clock_.Advance(17);
    if (++frames == 8) app.RequestClose();
  }
  platform::SteppedClock& clock_;
  int frames = 0;
};

TEST_F(SaverLife, FrameTimesStayExactAfterTwentyHours) {
  clock_.Advance(20u * 3600u * 1000u);
  SteadySteps steps(clock_);
  app_.frameObserver = &steps;
  app_.commandLine = "glenmoor /s";
  app_.Create(nullptr);
  app_.Run();
  ASSERT_EQ(app_.elapsed.size(), 8u);
  for (size_t i = 1; i < app_.elapsed.size(); ++i) EXPECT_EQ(app_.elapsed[i], 17.0f) << "frame " << i;
}

// A clock whose sleeps pass as much time as they ask for, so a limited frame rate shows in its readings;
// it ends the saver once its time is up, whatever the loop does.
class SleepingClock final : public platform::Clock {
 public:
  SleepingClock(uint32_t start, uint32_t runFor, app::ScreenSaverApp& app) : now_(start), left_(runFor), app_(app) {}
  uint32_t TimeGetTime() override { return now_; }
  void Sleep(uint32_t ms) override {
    now_ += ms;
    left_ = left_ > ms ? left_ - ms : 0;
    if (left_ == 0) app_.quitRequested = true;
  }
  platform::TimeOfDay LocalTime() override { return {12, 0, 0}; }
  double ProcessCpuMs() override { return cpu; }
  double cpu = 0;  // what the test says the process has spent

 private:
  uint32_t now_, left_;
  app::ScreenSaverApp& app_;
};

// Records when frames start; each frame costs the process the CPU time given (and, as on a busy
// rasteriser, no wall time of its own worth counting).
class FrameStarts final : public app::FrameObserver {
 public:
  FrameStarts(SleepingClock& clock, double cpuMs) : clock_(clock), cpuMs_(cpuMs) {}
  void FrameDone(app::ScreenSaverApp&) override {
    starts.push_back(clock_.TimeGetTime());
    clock_.cpu += cpuMs_;
  }
  std::vector<uint32_t> starts;

 private:
  SleepingClock& clock_;
  double cpuMs_;
};

std::vector<uint32_t> SaverLife::PacedRun(std::optional<int32_t> cap, bool smallWindow, uint32_t start,
                                          uint32_t runFor, double frameCpuMs, double cpuShare) {
  auto owned = std::make_unique<apptest::RecordingApp>(boxes_);
  apptest::RecordingApp& app = *owned;
  app.windows = &windows_;
  app.displays = &display_;
  app.registryPath = folder_.path + "/registry.reg";
  app.enumeration.factory = app_.enumeration.factory;
  app.smallWindowCpuShare = cpuShare;
  SleepingClock clock(start, runFor, app);
  FrameStarts frames(clock, frameCpuMs);
  app.clock = &clock;
  app.frameObserver = &frames;
  app.overrides.frameRateCap = cap;
  app.commandLine = "glenmoor /s";
  app.Create(nullptr);
  app.smallForeignWindow = smallWindow;
  app.Run();
  KeepAfterRun(std::move(owned));
  return frames.starts;
}

TEST_F(SaverLife, AFrameRateLimitHoldsFramesToItsIntervalAcrossTheClocksWrap) {
  struct Case {
    const char* what;
    std::optional<int32_t> cap;  // the --max-fps switch
    bool smallWindow;
    uint32_t start;
    double interval;  // ms between frame starts; 0: no limit
  };
  const Case cases[] = {
      {"--max-fps 25", 25, false, 1000, 40.0},
      {"a small foreign window", std::nullopt, true, 1000, 1000.0 / 30},
      {"--max-fps 50 in a small window", 50, true, 1000, 20.0},
      // 0 is the display's own rate; the offscreen device's present does not wait for it, so the
      // loop keeps to it itself (60 Hz, the rate of a display that does not tell).
      {"--max-fps 0 in a small window", 0, true, 1000, 1000.0 / 60},
      {"--max-fps 25 as the clock wraps", 25, false, 0xFFFFFFFFu - 500, 40.0},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> s = PacedRun(c.cap, c.smallWindow, c.start, 600, 0, 0.25);
    ASSERT_GE(s.size(), 10u) << c.what;
    if (c.interval == 0) {
      // Every pass of the loop draws: its own 2 ms pause is all that lies between frames.
      for (size_t i = 1; i < s.size(); ++i) EXPECT_EQ(uint32_t(s[i] - s[i - 1]), 2u) << c.what << ", frame " << i;
      continue;
    }
    // Each frame starts at or up to one short pause after its place on the grid of the interval.
    for (size_t i = 1; i < s.size(); ++i) {
      const double late = double(uint32_t(s[i] - s[0])) - double(i) * c.interval;
      EXPECT_GE(late, -1.0) << c.what << ", frame " << i;
      EXPECT_LE(late, 12.0) << c.what << ", frame " << i;
    }
    // As many frames as the interval fits into the time they span.
    EXPECT_NEAR(double(s.size()), double(uint32_t(s.back() - s[0])) / c.interval + 1, 1.0) << c.what;
  }
}

TEST_F(SaverLife, ASmallWindowsDearFramesWaitUntilItsShareOfACoreIsKept) {
  struct Case {
    const char* what;
    std::optional<int32_t> cap;  // the --max-fps switch
    bool smallWindow;
    double frameCpuMs;
    double gap;  // ms from one frame's start to the next
  };
  const Case cases[] = {
      // 2 ms at a quarter of a core buy 8 ms: the frame rate's limit is the longer wait.
      {"cheap frames in a small window", std::nullopt, true, 2, 1000.0 / 30},
      // 50 ms at a quarter of a core buy 200 ms.
      {"dear frames in a small window", std::nullopt, true, 50, 200},
      {"dear frames in a small window with --max-fps 25", 25, true, 50, 40},
      {"dear frames on a full screen", std::nullopt, false, 50, 1000.0 / 60},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> s = PacedRun(c.cap, c.smallWindow, 1000, 2600, c.frameCpuMs, 0.25);
    ASSERT_GE(s.size(), 10u) << c.what;
    // Frames start once their wait is over, or up to one short pause of the loop later (a frame on
    // the grid of a frame-rate limit that came late is followed by one that comes that much sooner).
    const double span = double(uint32_t(s.back() - s[0]));
    EXPECT_GE(span / double(s.size() - 1), c.gap - 1.0) << c.what;
    EXPECT_LE(span / double(s.size() - 1), c.gap + 12.0) << c.what;
    for (size_t i = 1; i < s.size(); ++i) EXPECT_GE(double(uint32_t(s[i] - s[i - 1])), c.gap - 12.0) << c.what << ", frame " << i;
    if (c.smallWindow && !c.cap) {
      EXPECT_LE(double(s.size() - 1) * c.frameCpuMs / span, 0.25) << c.what;
    }
  }
}

}  // namespace
