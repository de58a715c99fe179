// The scene with every DXT texture held decoded draws the very frames of the scene with none held,
// byte for byte: the decoded texels are the driver's own, under the scene's trilinear filtering,
// lighting and blending of every texture the world has (terrain layers, sky faces, objects, shadow
// patches). The program holds only small textures and the terrain's layers; holding all of them here
// shows the decoding right on the real images. Needs the world archive.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gfx/GlDeviceImpl.h"
#include "gfx/GlTexture.h"
#include "media/ResourceBlob.h"
#include "platform/Resources.h"
#include "tests/scene/SceneHarness.h"
#include "tests/support/GoldenImage.h"

namespace {

// The shots of the golden test's first minute and a view into the sun, on a scene whose device holds
// DXT textures of up to `decodedBytes` decoded (and as many bytes of the ones marked as sampled
// often); *held counts the file textures held so.
std::vector<testsupport::Image> Frames(size_t decodedBytes, int* held) {
  std::vector<testsupport::Image> frames;
  testscene::SceneHarness h;
  h.headless = testsupport::HeadlessDevice::Create({.width = 320, .height = 180});
  EXPECT_TRUE(h.headless) << testsupport::HeadlessDevice::LastError();
  if (!h.headless) return frames;
  gfx::GlDeviceCore& core = static_cast<gfx::GlDevice*>(h.headless->device())->core;
  core.decodedTextureBytes = decodedBytes;
  core.sampledOftenBytes = decodedBytes;
  h.device = std::make_unique<testscene::CountingDevice>(h.headless->device());
  h.clock.SetSeed(1);
  h.app = testscene::MakeSceneApp(*h.headless, h.device.get(), h.clock);
  h.app->SetupDeviceState(h.device.get());
  EXPECT_EQ(h.app->LoadSceneData(h.device.get()), 0);
  *held = 0;
  const media::TextureTable& table = h.app->pools.textures;
  for (int i = 0; i < table.count; ++i) {
    auto* t = dynamic_cast<gfx::GlTexture*>(table.slots[size_t(i)].texture);
    *held += t != nullptr && t->holdsDecoded();
  }
  for (int steps : {1, 199, 400}) {
    for (int i = 0; i < steps; ++i) h.Update(100);
    h.app->RenderFrame(h.device.get());
    frames.push_back(testsupport::ReadBack(h.device.get()));
  }
  h.LookIntoTheSun();
  h.app->transition.alpha = 0;
  h.app->RenderFrame(h.device.get());
  frames.push_back(testsupport::ReadBack(h.device.get()));
  h.Release();
  return frames;
}

TEST(HeldDecodedScene, EveryTextureHeldDecodedDrawsTheSameFrames) {
  media::ResourceBlob blob;
  media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
  if (blob.size == 0) GTEST_SKIP() << "no world archive in this build";
  int heldNone = -1, heldAll = -1;
  const std::vector<testsupport::Image> blocks = Frames(0, &heldNone);
  const std::vector<testsupport::Image> decoded = Frames(std::numeric_limits<size_t>::max(), &heldAll);
  EXPECT_EQ(heldNone, 0);
  // The terrain's five layers, the shadow patches, eleven object textures and six sky faces at least.
  EXPECT_GE(heldAll, 23);
  ASSERT_EQ(blocks.size(), 4u);
  ASSERT_EQ(decoded.size(), blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_FALSE(blocks[i].rgba.empty()) << "frame " << i;
    EXPECT_TRUE(decoded[i].rgba == blocks[i].rgba) << "frame " << i << " differs with the textures held decoded";
  }
}

TEST(HeldDecodedScene, TheProgramHoldsTheTerrainLayersDecodedAndNoOtherLargeTexture) {
  media::ResourceBlob blob;
  media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
  if (blob.size == 0) GTEST_SKIP() << "no world archive in this build";
  testscene::SceneHarness h;
  ASSERT_TRUE(h.Load("HeldDecodedScene", 320, 180, 1));
  const scene::SceneApp& app = *h.app;
  ASSERT_GE(app.terrain.layerCount, 2);
  // A layer the archive has no image for has no slot (the world's water layer).
  std::vector<bool> layer(size_t(app.pools.textures.count), false);
  int textured = 0;
  for (int l = 0; l < app.terrain.layerCount; ++l) {
    const int slot = app.terrain.layers[size_t(l)].texture;
    if (slot < 0) continue;
    layer[size_t(slot)] = true;
    ++textured;
  }
  ASSERT_GE(textured, 5);
  int layersHeld = 0, largeHeld = 0;
  for (int i = 0; i < app.pools.textures.count; ++i) {
    auto* t = dynamic_cast<gfx::GlTexture*>(app.pools.textures.slots[size_t(i)].texture);
    if (t == nullptr || !t->holdsDecoded()) continue;
    if (layer[size_t(i)]) ++layersHeld;
    else if (t->width() * t->height() > 64 * 64) ++largeHeld;
  }
  // The base layer is black and small; the others are 512 x 512 images.
  EXPECT_EQ(layersHeld, textured);
  EXPECT_EQ(largeHeld, 0);
  h.Release();
}

}  // namespace
