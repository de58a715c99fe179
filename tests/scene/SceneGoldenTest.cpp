// The whole scene on a headless device with the generated world: fixed seed, fixed frame step, three
// camera positions compared with goldens.
//
// A change of the generated world changes these pictures: render the goldens again
// (GLENMOOR_UPDATE_GOLDENS=1) and look at each before committing them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "media/DeviceResources.h"
#include "media/ResourceBlob.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "tests/scene/SceneHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDevice.h"
#include "world/Frustum.h"
#include "world/VectorMath.h"

namespace {

class SceneGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    media::ResourceBlob blob;
    media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
    if (blob.size == 0) GTEST_SKIP() << "no world archive in this build";
    headless = testsupport::HeadlessDevice::Create({.width = 320, .height = 180});
    ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
    device = headless->device();
    clock.SetSeed(1);
    app = testscene::MakeSceneApp(*headless, device, clock);
    app->SetupDeviceState(device);
    ASSERT_EQ(app->LoadSceneData(device), 0);
  }
  void TearDown() override {
    if (!app) return;
    app->transition.Release();
    app->pools.ReleaseAll();
    app.reset();
  }
  // Runs frames of 100 ms without drawing them (cuts still draw their snapshots).
  void Advance(int frames) {
    for (int i = 0; i < frames; ++i) {
      clock.Advance(100);
      ASSERT_EQ(app->UpdateFrame(device, 100), 0);
    }
  }

  platform::SteppedClock clock;
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  gfx::Device* device = nullptr;
  std::unique_ptr<scene::SceneApp> app;
};

TEST_F(SceneGolden, ThreeCameraPositions) {
  struct Shot { int frames; const char* name; };
  const Shot shots[] = {{1, "scene/forest_0s"}, {199, "scene/forest_20s"}, {400, "scene/forest_60s"}};
  for (const Shot& s : shots) {
    Advance(s.frames);
    app->RenderFrame(device);
    EXPECT_TRUE(testsupport::MatchesGolden(testsupport::ReadBack(device), s.name, {.channel = 8, .pixels = 160}))
        << s.name;
  }
  EXPECT_GT(app->director.shotCount, 0);
}

TEST_F(SceneGolden, FirstFrameLooksLikeTheNext) {
  // Nothing moves between two draws, so the first frame after loading must match the second: it may
  // not inherit states that only a drawn frame sets (the sky's ambient light, the sun's alpha). Both
  // the first shot's own view and a view into the sun, where the sun and its shafts are drawn.
  struct View { const char* name; bool intoTheSun; };
  for (const View& v : {View{"the first shot", false}, View{"into the sun", true}}) {
    TearDown();
    SetUp();
    Advance(1);
    if (v.intoTheSun) {
      // From above the valley's middle toward the sun (yaw 225, pitch 20).
      const float yaw = 225 * world::kRadiansPerDegree, pitch = 20 * world::kRadiansPerDegree;
      const world::Vector3 eye{0, app->terrain.GetTerrainHeight(0, 0, 0) + 300, 0};
      const world::Vector3 dir{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
      world::Matrix view, projection;
      ASSERT_TRUE(world::LookAtMatrix(eye, eye + dir, {0, 1, 0}, &view));
      device->SetTransform(gfx::TransformState::View, &view);
      device->GetTransform(gfx::TransformState::Projection, &projection);
      app->frustum = world::ComputeFrustum(view, projection);
      app->director.cameraYaw = 225;
      app->director.cameraPitch = 20;
    }
    app->RenderFrame(device);
    const testsupport::Image first = testsupport::ReadBack(device);
    app->RenderFrame(device);
    const testsupport::Image second = testsupport::ReadBack(device);
    if (v.intoTheSun) {
      EXPECT_TRUE(app->sunVisible);
    }
    ASSERT_EQ(first.rgba.size(), second.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i + 3 < first.rgba.size(); i += 4) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(first.rgba[i + c]) - int(second.rgba[i + c])) > 4) {
          ++differing;
          break;
        }
      }
    }
    EXPECT_LT(differing, first.rgba.size() / 4 / 200) << "pixels that differ between the first two frames of "
                                                      << v.name;
  }
}

}  // namespace
