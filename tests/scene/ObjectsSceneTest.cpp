// The river, the grass and the sun in the whole scene on a headless device with the generated world:
// chosen views rendered and compared with goldens, and what the sun's passes add to a frame.
//
// A change of the generated world changes these pictures: render the goldens again
// (GLENMOOR_UPDATE_GOLDENS=1) and look at each before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "media/DeviceResources.h"
#include "media/ResourceBlob.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "tests/scene/SceneHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDevice.h"
#include "world/VectorMath.h"

namespace {

double Brightness(const testsupport::Image& image) {
  double sum = 0;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) sum += image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2];
  return sum;
}

class ObjectsScene : public ::testing::Test {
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
    // Two updates build the river's meshes.
    for (int i = 0; i < 2; ++i) {
      clock.Advance(100);
      ASSERT_EQ(app->UpdateFrame(device, 100), 0);
    }
    // The first frame after loading starts from the loader's states; later ones from the frame's.
    app->RenderFrame(device);
  }
  void TearDown() override {
    if (!app) return;
    app->transition.Release();
    app->pools.ReleaseAll();
    app.reset();
  }
  // Puts the camera at eye looking along yaw and pitch (degrees), as the camera update would.
  void Look(world::Vector3 eye, float yaw, float pitch) {
    const float y = yaw * world::kRadiansPerDegree, p = pitch * world::kRadiansPerDegree;
    const world::Vector3 dir{std::cos(p) * std::cos(y), std::sin(p), std::cos(p) * std::sin(y)};
    world::Matrix view, projection;
    ASSERT_TRUE(world::LookAtMatrix(eye, eye + dir, {0, 1, 0}, &view));
    device->SetTransform(gfx::TransformState::View, &view);
    device->GetTransform(gfx::TransformState::Projection, &projection);
    app->frustum = world::ComputeFrustum(view, projection);
    app->director.cameraYaw = yaw;
    app->director.cameraPitch = pitch;
  }
  world::Matrix View() {
    world::Matrix m;
    device->GetTransform(gfx::TransformState::View, &m);
    return m;
  }
  world::Matrix Projection() {
    world::Matrix m;
    device->GetTransform(gfx::TransformState::Projection, &m);
    return m;
  }
  float Ground(float x, float z) const { return app->terrain.GetTerrainHeight(x, z, 0); }
  testsupport::Image Render() {
    app->RenderFrame(device);
    return testsupport::ReadBack(device);
  }
  void Compare(const testsupport::Image& frame, const std::string& name) {
    EXPECT_TRUE(testsupport::MatchesGolden(frame, name, {.channel = 8, .pixels = 160})) << name;
  }

  // The sun mask of the frame just drawn, shown over the whole back buffer; counts the bright and the
  // black pixels round the sun's point, within a fifth of the sprite's half size, where the glow alone
  // is never dark (its faintest, between two streaks, is about 16 of 255): a black pixel there is an
  // object in front of the sun.
  testsupport::Image SunMask(int* bright, int* black) {
    gfx::Viewport viewport;
    device->GetViewport(&viewport);
    device->BeginScene();
    app->DrawSunMask(device);
    app->pools.buffers.UseVertexBuffer(app->screenQuad);
    app->pools.buffers.FillScreenQuad(app->screenQuad, 0, 0, 1, 1, 0xFFFFFFFFu, 0, 0, 1, 1);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, gfx::kFalse);
    device->SetRenderState(gfx::RenderState::ZEnable, gfx::ZBuffer::False);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::TextureOp::SelectArg1);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    app->pools.textures.SetTexture(0, app->sunMaskTarget);
    device->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
    device->EndScene();
    testsupport::Image mask = testsupport::ReadBack(device);
    const scene::SunPlacement at = app->sun.Place(world::Matrix{}, View(), Projection());
    *bright = *black = 0;
    for (uint32_t y = 0; y < mask.height; ++y) {
      for (uint32_t x = 0; x < mask.width; ++x) {
        const float fx = (float(x) + 0.5f) / float(mask.width), fy = (float(y) + 0.5f) / float(mask.height);
        const float rx = (fx - at.x) / (at.size * 0.5f * 0.75f), ry = (fy - at.y) / (at.size * 0.5f);
        if (rx * rx + ry * ry > 0.2f * 0.2f) continue;
        const uint8_t* p = mask.Pixel(x, y);
        *bright += p[0] > 120;
        *black += p[0] < 8 && p[1] < 8 && p[2] < 8;
      }
    }
    return mask;
  }

  platform::SteppedClock clock;
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  gfx::Device* device = nullptr;
  std::unique_ptr<scene::SceneApp> app;
};

TEST_F(ObjectsScene, IntoTheSunThroughTrees) {
  // The sun seen past a small plant, with trees between the camera and the sun. Which plant gives
  // that view depends on the generated layout, so the standing objects are tried nearest 45 units
  // tall first, and the first view whose mask shows both glow and trees cut out of it is the one
  // compared with the goldens.
  std::vector<const world::PlacedObject*> plants;
  for (const world::PlacedObject& o : app->objectMap.objects)
    if (o.track < 0) plants.push_back(&o);
  std::sort(plants.begin(), plants.end(), [](const world::PlacedObject* a, const world::PlacedObject* b) {
    return std::fabs(a->height - 45) < std::fabs(b->height - 45);
  });
  const float back = 150;
  world::Vector3 eye;
  testsupport::Image frame, mask;
  int bright = 0, black = 0;
  for (size_t i = 0; i < plants.size() && i < 12 && (bright <= 50 || black <= 50); ++i) {
    eye = {plants[i]->x + back * 0.7071f, 0, plants[i]->z + back * 0.7071f};
    Look({eye.x, Ground(eye.x, eye.z) + 45, eye.z}, 225, 14);
    frame = Render();
    EXPECT_TRUE(app->sunVisible);
    mask = SunMask(&bright, &black);
  }
  Compare(frame, "scene/sun_through_trees");
  // The mask itself, shown over the whole back buffer: the glow with the trees cut out of it black.
  Compare(mask, "scene/sun_mask");
  // Around the sun's point both the glow and the black of the trees in front of it show.
  EXPECT_GT(bright, 50);
  EXPECT_GT(black, 50);

  // The same view without the sun is darker; 33 degrees off the sun there is neither sprite nor shafts.
  app->sun.maxAngle = -1;
  const testsupport::Image dark = Render();
  EXPECT_FALSE(app->sunVisible);
  app->sun.maxAngle = 32;
  EXPECT_GT(Brightness(frame), Brightness(dark) * 1.01);
  Look({eye.x, Ground(eye.x, eye.z) + 45, eye.z}, 225, 20 - 33);
  Render();
  EXPECT_FALSE(app->sunVisible);
  Look({eye.x, Ground(eye.x, eye.z) + 45, eye.z}, 225, 20 - 25);
  Render();
  EXPECT_TRUE(app->sunVisible);
}

TEST_F(ObjectsScene, AlongTheRiver) {
  const scene::RiverPath& path = app->river.paths[0];
  ASSERT_GE(path.pointCount, 7);
  const scene::RiverPoint& a = path.points[3];
  const scene::RiverPoint& b = path.points[6];
  const float yaw = std::atan2(b.z - a.z, b.x - a.x) / world::kRadiansPerDegree;
  // The meshes were built by the first two updates: nine and three segments of 54 cross-sections
  // and the closing one.
  EXPECT_EQ(app->river.rebuildCount, 0);
  EXPECT_EQ(app->river.paths[0].crossSections, 9 * 54 + 1);
  EXPECT_EQ(app->river.paths[2].crossSections, 3 * 54 + 1);
  Look({a.x - 40 * std::cos(yaw * world::kRadiansPerDegree), a.y + 25, a.z - 40 * std::sin(yaw * world::kRadiansPerDegree)}, yaw, -14);
  Compare(Render(), "scene/along_the_river");
}

TEST_F(ObjectsScene, OverTheGrass) {
  const scene::GrassCell* best = &app->grass.cells[0];
  for (const scene::GrassCell& c : app->grass.cells)
    if (c.blades.size() > best->blades.size()) best = &c;
  ASSERT_FALSE(best->blades.empty());
  const world::Vector3 foot = best->blades[best->blades.size() / 2];
  Look({foot.x + 70, foot.y + 30, foot.z}, 180, -18);
  Compare(Render(), "scene/over_the_grass");
  // Looking down over one cell, the cells behind the camera are culled.
  int withBlades = 0;
  for (const scene::GrassCell& c : app->grass.cells) withBlades += !c.blades.empty();
  EXPECT_GT(app->grass.cellsDrawn, 0);
  EXPECT_LT(app->grass.cellsDrawn, withBlades);
}

}  // namespace
