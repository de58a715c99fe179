// The grass blades close to the camera, drawn without the mip filter: a blade counts as magnified
// only where a face-on blade's texels per pixel say it must (and an edge-on one never), and a frame
// drawn so is the very frame drawn with the mip filter on every blade, byte for byte, in views where
// blades are near, cut by the near plane, seen edge on and far. Needs the world archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "media/ResourceBlob.h"
#include "platform/HeapCounter.h"
#include "platform/Resources.h"
#include "tests/scene/SceneHarness.h"
#include "tests/support/GoldenImage.h"
#include "world/VectorMath.h"

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 720;  // the size the lever is measured at

bool HaveWorld() {
  media::ResourceBlob blob;
  media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
  return blob.size != 0;
}

void Look(testscene::SceneHarness& h, world::Vector3 eye, world::Vector3 at) {
  world::Matrix view, projection;
  ASSERT_TRUE(world::LookAtMatrix(eye, at, {0, 1, 0}, &view));
  h.device->SetTransform(gfx::TransformState::View, &view);
  h.device->GetTransform(gfx::TransformState::Projection, &projection);
  h.app->frustum = world::ComputeFrustum(view, projection);
}

// The clump with the most blades in one cell, and its middle blade.
const scene::GrassCell& FullestCell(const scene::SceneApp& app) {
  const scene::GrassCell* best = &app.grass.cells[0];
  for (const scene::GrassCell& c : app.grass.cells)
    if (c.blades.size() > best->blades.size()) best = &c;
  return *best;
}

// Counts the heap allocations made while the grass draws.
struct GrassPassHeap final : scene::FramePassObserver {
  uint64_t start = 0, allocations = 0;
  void PassDone(scene::FramePass pass) override {
    if (pass == scene::FramePass::Smoke) start = platform::HeapAllocations();
    if (pass == scene::FramePass::Grass) allocations += platform::HeapAllocations() - start;
  }
};

TEST(GrassMagnified, FaceOnBladesCloseByAreMagnifiedAndEdgeOnOnesNever) {
  if (!HaveWorld()) GTEST_SKIP() << "no world archive in this build";
  testscene::SceneHarness h;
  ASSERT_TRUE(h.Load("GrassMagnified", kWidth, kHeight, 1));
  scene::SceneApp& app = *h.app;
  const scene::GrassCell& cell = FullestCell(app);
  ASSERT_FALSE(cell.blades.empty());
  const size_t i = cell.blades.size() / 2;
  const world::Vector3 foot = cell.blades[i];
  const float s = cell.sizes[i];

  world::Matrix projection;
  h.device->GetTransform(gfx::TransformState::Projection, &projection);
  const float focal = projection._22 * float(kHeight) / 2;
  // The first quad lies in a plane of constant z: 15 s wide, 16.875 s tall, texture coordinates
  // from 0.01 to 1 over a 256-texel texture. Seen face on from distance z, a pixel crosses
  // 253 / (15 s) * z / focal texels across it (the larger of the two ways).
  const float texelsPerUnit = 0.99f * 256 / (15 * s);
  struct Case {
    float texelsPerPixel;  // face on, at the blade's middle, ignoring the sway
    uint32_t expected;     // bit 0: the face-on quad magnified; bit 1: the edge-on one, never
  };
  // Both quads are on the screen (bits 2 and 3) in every case.
  const Case cases[] = {{0.25f, 1 | 12}, {0.4f, 1 | 12}, {1.2f, 12}, {3.0f, 12}};
  for (const Case& c : cases) {
    const float z = c.texelsPerPixel * focal / texelsPerUnit;
    const world::Vector3 middle{foot.x, foot.y + 8.4f * s, foot.z};
    Look(h, {middle.x, middle.y, middle.z - z}, middle);
    app.RenderFrame(h.device.get());  // the grass takes this frame's constants and viewport
    EXPECT_EQ(app.grass.MagnifiedQuads(foot, s), c.expected)
        << c.texelsPerPixel << " texels per pixel face on, from " << z << " units";
  }
  h.Release();
}

TEST(GrassMagnified, FramesWithMagnifiedBladesWithoutMipsAreTheWholeFrames) {
  if (!HaveWorld()) GTEST_SKIP() << "no world archive in this build";
  testscene::SceneHarness h;
  ASSERT_TRUE(h.Load("GrassMagnified", kWidth, kHeight, 1));
  scene::SceneApp& app = *h.app;
  const scene::GrassCell& cell = FullestCell(app);
  const world::Vector3 foot = cell.blades[cell.blades.size() / 2];

  enum class View { IntoTheSun, InTheClump, OverTheGrass, Shot };
  struct Case {
    View view;
    int steps;           // frames of 100 ms before it
    bool bladesNearBy;   // the lever must have something to do
  };
  const Case cases[] = {
      {View::IntoTheSun, 1, true},    {View::IntoTheSun, 7, true},   {View::InTheClump, 1, true},
      {View::InTheClump, 13, true},   {View::OverTheGrass, 1, true}, {View::Shot, 30, false},
      {View::Shot, 200, false},
  };
  GrassPassHeap heap;
  for (const Case& c : cases) {
    for (int k = 0; k < c.steps; ++k) h.Update(100);
    std::string name;
    switch (c.view) {
      case View::IntoTheSun:
        h.LookIntoTheSun();
        name = "into the sun";
        break;
      case View::InTheClump:
        // Among the blades, low: near ones cut by the near plane, some edge on, the far ones minified.
        Look(h, {foot.x + 18, foot.y + 16, foot.z + 10}, {foot.x - 60, foot.y + 4, foot.z - 25});
        name = "in the clump";
        break;
      case View::OverTheGrass:
        Look(h, {foot.x + 70, foot.y + 30, foot.z}, {foot.x - 25, foot.y, foot.z});
        name = "over the grass";
        break;
      case View::Shot:
        name = "the shot";
        break;
    }
    name += " after " + std::to_string(c.steps) + " steps";
    app.transition.alpha = 0;
    app.grass.magnifiedWithoutMips = false;
    app.RenderFrame(h.device.get());
    const testsupport::Image withMips = testsupport::ReadBack(h.device.get());
    app.grass.magnifiedWithoutMips = true;
    app.RenderFrame(h.device.get());  // a first draw of the lever's states, unmeasured
    app.passObserver = &heap;
    app.RenderFrame(h.device.get());
    app.passObserver = nullptr;
    const testsupport::Image lever = testsupport::ReadBack(h.device.get());
    ASSERT_FALSE(withMips.rgba.empty()) << name;
    EXPECT_EQ(lever.width, withMips.width) << name;
    EXPECT_TRUE(lever.rgba == withMips.rgba) << name << ": drawing magnified blades without mips changed the picture";
    if (c.bladesNearBy) {
      EXPECT_GT(app.grass.bladesMagnified, 0) << name;
    }
  }
  EXPECT_EQ(heap.allocations, 0u);
  h.Release();
}

}  // namespace
