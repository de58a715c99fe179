// The whole scene on a headless device with the generated world: fixed seed, fixed frame step, three
// camera positions compared with goldens. The goldens follow the world's art: when the generator's
// output changes on purpose, render them again (GLENMOOR_UPDATE_GOLDENS=1) and look at each.
#include <gtest/gtest.h>

#include <memory>

#include "media/BufferPool.h"
#include "media/ResourceBlob.h"
#include "media/TextureTable.h"
#include "platform/Clock.h"
#include "scene/SceneApp.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDevice.h"

namespace {

class SceneGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    media::ResourceBlob blob;
    media::LoadResourceBlob(&blob, 453);
    if (blob.size == 0) GTEST_SKIP() << "no world archive in this build";
    headless = testsupport::HeadlessDevice::Create({.width = 320, .height = 180});
    ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
    device = headless->device();
    clock.SetSeed(1);
    app = std::make_unique<scene::SceneApp>();
    app->clock = &clock;
    app->device = device;
    app->enumeration.selectedFormat = headless->params().BackBufferFormat;
    app->enumeration.selectedDepthFormat = headless->params().AutoDepthStencilFormat;
    // What the framework does when it makes the device.
    media::textureTable.SetTextureDevice(headless->direct3D(), device, headless->params().BackBufferFormat, 0);
    media::bufferPool.SetBufferDevice(device, 0);
    app->SetupDeviceState(device);
    ASSERT_EQ(app->LoadSceneData(device), 0);
  }
  void TearDown() override {
    if (!app) return;
    app->transition.Release();
    media::textureTable.ReleaseTextures();
    media::bufferPool.ReleaseBuffers();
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
    ASSERT_EQ(app->RenderFrame(device), 0);
    EXPECT_TRUE(testsupport::MatchesGolden(testsupport::ReadBack(device), s.name, {.channel = 8, .pixels = 160}))
        << s.name;
  }
  EXPECT_GT(app->director.shotCount, 0);
}

}  // namespace
