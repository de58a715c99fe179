// The scene's frame update on a small headless device: time units, the shader clock, smoke spawns and
// what a lost device does to them. Runs with or without the world archive in the build.
#include <gtest/gtest.h>

#include <memory>

#include "media/DeviceResources.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "tests/scene/SceneHarness.h"
#include "tests/support/HeadlessDevice.h"

namespace {

class SceneAppFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    headless = testsupport::HeadlessDevice::Create({.width = 96, .height = 64});
    ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
    device = headless->device();
    clock.SetSeed(5);
    app = testscene::MakeSceneApp(*headless, device, clock);
    app->SetupDeviceState(device);
    ASSERT_EQ(app->LoadSceneData(device), 0);
  }
  // SetUp can fail before the app exists, hence the early return. The app's device resources are
  // released while the headless device is still alive, as that member is destroyed only after
  // TearDown.
  void TearDown() override {
    if (!app) return;
    app->transition.Release();
    app->pools.ReleaseAll();
    app.reset();
  }
  int LiveSmoke() const {
    int n = 0;
    for (const auto& p : app->smoke.particles) n += p.alive;
    return n;
  }

  platform::SteppedClock clock{1000};
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  gfx::Device* device = nullptr;
  std::unique_ptr<scene::SceneApp> app;
};

// One millisecond is 0.01 units, while the shader clock counts seconds. Only that clock is checked
// after the second step, because its 10 units carry the other timers past their limits.
TEST_F(SceneAppFrame, HundredMillisecondsAreOneUnit) {
  ASSERT_EQ(app->UpdateFrame(device, 100), 0);
  EXPECT_FLOAT_EQ(app->timers.ambientTimer, 1.0f);
  EXPECT_FLOAT_EQ(app->timers.smokeSpawnTimer, 1.0f);
  EXPECT_FLOAT_EQ(app->timers.shaderTime, 0.1f);
  ASSERT_EQ(app->UpdateFrame(device, 1000), 0);
  EXPECT_FLOAT_EQ(app->timers.shaderTime, 1.1f);
}

TEST_F(SceneAppFrame, SmokeAtFiveFramesPerSecondSpawnsOncePerFrame) {
  for (int frame = 0; frame < 6; ++frame) ASSERT_EQ(app->UpdateFrame(device, 200), 0);
  EXPECT_EQ(LiveSmoke(), 6);
  const world::Vector3 p = app->smoke.particles[0].position;
  // Six frames of 2 units at a rise of 1 per unit make 12, so the first particle already moves in
  // the frame that spawns it.
  EXPECT_NEAR(p.y, scene::kChimney.y + 6 * 2 * 1.0f, 1e-3f);
}

TEST_F(SceneAppFrame, LostDeviceStopsTheClocks) {
  ASSERT_EQ(app->UpdateFrame(device, 100), 0);
  // The smoke timer stands at 1 unit here, short of a spawn. Counting another 100 ms would pass
  // 1.25 and create a particle, which the final LiveSmoke check would catch.
  const scene::SceneTimers before = app->timers;
  device->ForceDeviceLoss();
  EXPECT_EQ(app->UpdateFrame(device, 100), gfx::S_OK);  // lost: nothing happens
  clock.Advance(250);
  EXPECT_EQ(app->UpdateFrame(device, 100), gfx::D3DERR_DEVICENOTRESET);
  // The frame time still follows the clock while the timers stand still.
  EXPECT_EQ(app->lastFrameTime, clock.TimeGetTime());
  EXPECT_FLOAT_EQ(app->timers.ambientTimer, before.ambientTimer);
  EXPECT_FLOAT_EQ(app->timers.shaderTime, before.shaderTime);
  EXPECT_FLOAT_EQ(app->timers.smokeSpawnTimer, before.smokeSpawnTimer);
  EXPECT_EQ(LiveSmoke(), 0);
}

}  // namespace
