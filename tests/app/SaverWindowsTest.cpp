#include <gtest/gtest.h>

#include <vector>

#include "tests/app/AppFixture.h"

namespace {

namespace df = platform::DisplayFlags;

class ScriptedDisplays final : public platform::DisplaySource {
 public:
  bool Device(int index, platform::DisplayDevice* d) override {
    const platform::DisplayDevice devices[] = {
        {"A", df::AttachedToDesktop | df::PrimaryDevice, 1920, 0, 1920, 1080},
        {"M", df::AttachedToDesktop | df::MirroringDriver, 0, 0, 1920, 1080},
        {"B", df::AttachedToDesktop, 1920, 0, 1280, 1024},
        {"C", 0, 0, 0, 0, 0},
        {"D", df::AttachedToDesktop, -1024, 0, 1024, 768},
    };
    if (index < 0 || index >= int(std::size(devices))) return false;
    *d = devices[index];
    return true;
  }
};

TEST(SaverWindows, EveryAttachedMonitorGetsAWindowOwnedByTheFirst) {
  apptest::RecordingBoxes boxes;
  platform::SteppedClock clock;
  platform::WindowSystem windows(clock);
  windows.Initialize(false);
  ScriptedDisplays displays;
  apptest::RecordingApp app(boxes);
  app.windows = &windows;
  app.displays = &displays;
  app.runMode = app::RunMode::Full;
  app.EnumerateMonitors();
  ASSERT_EQ(app.monitorCount, 4);  // the mirroring driver is no monitor
  // The primary display sits at the origin whatever its device reports.
  EXPECT_EQ(app.monitors[0].rect.left, 0);
  EXPECT_EQ(app.monitors[0].rect.right, 1920);
  EXPECT_EQ(app.monitors[1].rect.left, 1920);
  EXPECT_EQ(app.monitors[2].monitor, 0u);
  EXPECT_EQ(app.monitors[3].rect.left, -1024);
  ASSERT_EQ(app.CreateSaverWindows(), 0);
  EXPECT_EQ(app.mainWindow, app.monitors[0].window);
  EXPECT_NE(app.monitors[1].window, 0u);
  EXPECT_EQ(app.monitors[2].window, 0u);
  EXPECT_NE(app.monitors[3].window, 0u);
  platform::Rect r;
  ASSERT_TRUE(windows.GetClientRect(app.monitors[1].window, &r));
  EXPECT_EQ(r.Width(), 1280);
  EXPECT_EQ(r.Height(), 1024);
  // Destroying the first takes the others with it.
  windows.DestroyWindow(app.mainWindow);
  EXPECT_FALSE(windows.IsWindow(app.monitors[1].window));
  EXPECT_FALSE(windows.IsWindow(app.monitors[3].window));
}

// Displays given as a list: the monitors of the case at hand.
class ListedDisplays final : public platform::DisplaySource {
 public:
  explicit ListedDisplays(std::vector<platform::DisplayDevice> devices) : devices_(std::move(devices)) {}
  bool Device(int index, platform::DisplayDevice* d) override {
    if (index < 0 || index >= int(devices_.size())) return false;
    *d = devices_[size_t(index)];
    return true;
  }

 private:
  std::vector<platform::DisplayDevice> devices_;
};

TEST(SaverWindows, AWindowIsSmallUnderHalfOfTheSmallestMonitor) {
  const platform::DisplayDevice hd{"HD", df::AttachedToDesktop | df::PrimaryDevice, 0, 0, 1920, 1080};
  auto at = [](platform::DisplayDevice d, int32_t x) {
    d.flags = df::AttachedToDesktop;
    d.x = x;
    return d;
  };
  ScriptedDisplays mixed;  // 1920 x 1080, 1280 x 1024 and 1024 x 768 attached, besides a mirror and an unattached one
  ListedDisplays one({hd}), three({hd, at(hd, 1920), at(hd, 3840)}), none({});
  const platform::Rect oneRoot{0, 0, 1920, 1080}, threeRoot{0, 0, 5760, 1080};
  struct Case {
    const char* what;
    int32_t width, height;
    platform::DisplaySource* displays;
    platform::Rect root;
    bool small;
  };
  const Case cases[] = {
      {"a settings window's preview pane", 725, 407, &one, oneRoot, true},
      {"a locker's window over the monitor", 1920, 1080, &one, oneRoot, false},
      // One window a monitor covers a third of the root window, and is still the whole screen.
      {"a locker's window over one of three monitors", 1920, 1080, &three, threeRoot, false},
      {"a pane beside three monitors", 725, 407, &three, threeRoot, true},
      // Against the smallest monitor, 1024 x 768: half of it is 393,216 pixels.
      {"just under half of the smallest monitor", 640, 614, &mixed, threeRoot, true},
      {"just over half of the smallest monitor", 640, 615, &mixed, threeRoot, false},
      {"a locker's window over the smallest monitor", 1024, 768, &mixed, threeRoot, false},
      // Without a monitor known, the root window is the measure.
      {"a pane with no monitor known", 725, 407, &none, oneRoot, true},
      {"a full window with no monitor known", 1920, 1080, nullptr, oneRoot, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::IsSmallWindow(c.width, c.height, c.displays, c.root), c.small) << c.what;
}

TEST(FrameInterval, TheLimitAndWherePresentCannotWaitTheDisplaysRefresh) {
  struct Case {
    int32_t limit;
    bool presentWaits;
    uint32_t refreshHz;
    double ms;
  };
  const Case cases[] = {
      {0, true, 60, 0},              // vertical blank paces it already
      {0, false, 0, 1000.0 / 60},    // no wait, refresh unknown: 60 Hz
      {0, false, 75, 1000.0 / 75},   // no wait: the display's own rate
      {30, true, 60, 1000.0 / 30},   // the limit, vsync or not
      {30, false, 60, 1000.0 / 30},
      {120, false, 60, 1000.0 / 60}, // a limit above the display's rate would draw unseen frames
      {120, true, 60, 1000.0 / 120},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(app::FrameInterval(c.limit, c.presentWaits, c.refreshHz), c.ms)
        << c.limit << " fps limit, present waits " << c.presentWaits << ", " << c.refreshHz << " Hz";
  }
}


}  // namespace
