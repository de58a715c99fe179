// What the frame keeps off the rasteriser: the terrain's blocks of cells, the shadow pass's blocks
// and the grass's clumps out of view, and the sky under the ground (drawn after the terrain, only
// where the depth buffer is still clear). A frame drawn so must be the very frame drawn without it,
// byte for byte, while the culled draws ask for fewer triangles. Needs the world archive.
#include <gtest/gtest.h>

#include <string>

#include "media/ResourceBlob.h"
#include "platform/Resources.h"
#include "tests/scene/SceneHarness.h"
#include "tests/support/GoldenImage.h"

namespace {

struct Drawn {
  testsupport::Image image;
  uint64_t primitives = 0;
};

Drawn Draw(testscene::SceneHarness& h, bool cull, bool skyLast) {
  scene::SceneApp& app = *h.app;
  app.terrain.cullChunks = app.patchGrid.cullChunks = app.grass.cullRuns = cull;
  app.skyAfterTerrain = skyLast;
  const uint64_t before = h.device->primitives;
  app.RenderFrame(h.device.get());
  return {testsupport::ReadBack(h.device.get()), h.device->primitives - before};
}

TEST(SceneCulling, CulledFramesAndTheSkyLastAreTheWholeFrames) {
  media::ResourceBlob blob;
  media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
  if (blob.size == 0) GTEST_SKIP() << "no world archive in this build";
  testscene::SceneHarness h;
  ASSERT_TRUE(h.Load("SceneCulling", 320, 180, 3));
  // Shots a few seconds apart, then the view into the sun through the trees.
  struct Case { int frames; bool sun; };
  const Case cases[] = {{1, false}, {40, false}, {120, false}, {300, false}, {0, true}};
  for (const Case& c : cases) {
    for (int i = 0; i < c.frames; ++i) h.Update(100);
    if (c.sun) h.LookIntoTheSun();
    const std::string name = c.sun ? "into the sun" : "after " + std::to_string(c.frames) + " frames";
    const Drawn whole = Draw(h, false, false);
    const Drawn culled = Draw(h, true, false);
    const Drawn skyLast = Draw(h, false, true);
    ASSERT_FALSE(whole.image.rgba.empty()) << name;
    EXPECT_EQ(culled.image.width, whole.image.width) << name;
    EXPECT_TRUE(culled.image.rgba == whole.image.rgba) << name << ": culling changed the picture";
    EXPECT_LT(culled.primitives, whole.primitives) << name;
    EXPECT_TRUE(skyLast.image.rgba == whole.image.rgba) << name << ": the sky after the terrain changed the picture";
  }
  h.Release();
}

}  // namespace
