// The readers against the generated world archive: the counts and roles the world's files are made
// to have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "media/MediaArchive.h"
#include "platform/Resources.h"
#include "tests/world/FakeAssets.h"
#include "world/Model.h"
#include "world/ObjectMap.h"
#include "world/Terrain.h"
#include "world/TrackSet.h"

namespace {

// GoogleTest builds a fresh fixture for each test, so the archive is loaded again every time and
// no test sees state left by another.
class ShippedWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
    // A skip in SetUp also keeps the test body from running, so a build without the archive
    // reports skipped tests instead of failures.
    if (blob.size == 0) GTEST_SKIP() << "no world archive in this build";
  }
  // Returns a copy of one archive entry, or an empty vector when extraction fails. Callers check
  // for empty bytes, so a missing entry shows up as such and not as a parse error.
  std::vector<uint8_t> Extract(const char* path) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!media::ExtractEntry(&data, &size, path, &blob, nullptr)) return {};
    std::vector<uint8_t> bytes(data, data + size);
    // The extracted buffer belongs to the caller and is released with free, which is why the bytes
    // are copied out first.
    std::free(data);
    return bytes;
  }
  media::ResourceBlob blob;
};

TEST_F(ShippedWorld, CameraTracks) {
  auto bytes = Extract("Data/Cam_Tracks.evd");
  ASSERT_FALSE(bytes.empty());
  auto tracks = std::make_unique<world::TrackSet>();
  ASSERT_TRUE(tracks->LoadTracks(bytes));
  EXPECT_EQ(tracks->trackCount, 24);
  // Neighbouring segments share a key, so 22 keys make (22 - 1) / 3 = 7 segments, and the 4 keys
  // of track 0 make one.
  EXPECT_EQ(tracks->tracks[1].keyCount, 22);
  EXPECT_EQ(tracks->tracks[1].segmentCount, 7);
  EXPECT_EQ(tracks->tracks[0].keyCount, 4);
  EXPECT_EQ(tracks->tracks[0].segmentCount, 1);
  EXPECT_TRUE(tracks->tracks[18].closedLoop);
  EXPECT_TRUE(tracks->tracks[18].excludeFromCamera);
  int cameraTracks = 0;
  for (int t = 0; t < tracks->trackCount; ++t) {
    EXPECT_FALSE(tracks->tracks[t].lookAtTarget) << t;
    // Adds 1 for a track the camera may use. With 24 tracks and 19 counted, five are excluded,
    // track 18 among them.
    cameraTracks += !tracks->tracks[t].excludeFromCamera;
    for (int s = 0; s < tracks->tracks[t].segmentCount; ++s) EXPECT_GT(tracks->tracks[t].segmentLength[s], 0) << t;
  }
  EXPECT_EQ(cameraTracks, 19);
}

TEST_F(ShippedWorld, Land) {
  auto bytes = Extract("Data/Land.eld");
  ASSERT_EQ(bytes.size(), 25710u);
  auto terrain = std::make_unique<world::Terrain>();
  ASSERT_TRUE(terrain->LoadTerrain(bytes));
  // Layer 0 is built in and not named by the file, so six layers mean five names.
  EXPECT_EQ(terrain->layerCount, 6);
  EXPECT_EQ(terrain->columns, 40);
  EXPECT_EQ(terrain->rows, 40);
  EXPECT_EQ(terrain->layers[5].name, "fresh_water.jpg");
  // Layer 5 is named but draws no triangles, so the terrain can do without its texture, which the
  // next check expects to be absent.
  EXPECT_EQ(terrain->layerLists[5].opaque.triangleCount + terrain->layerLists[5].blend.triangleCount, 0);
  EXPECT_TRUE(Extract("Texture/Terra/fresh_water.jpg").empty());
  for (int l = 1; l <= 4; ++l) {
    EXPECT_GT(terrain->layerLists[l].opaque.triangleCount + terrain->layerLists[l].blend.triangleCount, 0) << l;
    EXPECT_FALSE(Extract(("Texture/Terra/" + terrain->layers[l].name).c_str()).empty()) << l;
  }
}

TEST_F(ShippedWorld, MapModelsAndAnimations) {
  auto bytes = Extract("Data/Map.emp");
  ASSERT_FALSE(bytes.empty());
  world::ObjectMap map;
  ASSERT_TRUE(map.ParseObjectMap(bytes));
  EXPECT_EQ(map.models.size(), 21u);
  EXPECT_EQ(map.objects.size(), 116u);
  int followers = 0;
  for (const world::PlacedObject& o : map.objects) {
    // A track of -1 means that the object follows none.
    followers += o.track != -1;
    EXPECT_FALSE(o.cameraMayFollow);
    EXPECT_EQ(o.maxDepth, -1);
    EXPECT_EQ(o.animationRate, 1.0f);
  }
  EXPECT_EQ(followers, 14);
  int unanimated = 0;
  // The entry is taken by non-const reference because the model is loaded in place, and its
  // animation is then loaded onto that same model.
  for (world::ModelEntry& e : map.models) {
    auto model = Extract(("Models\\" + e.modelFile).c_str());
    ASSERT_FALSE(model.empty()) << e.modelFile;
    ASSERT_TRUE(e.model.LoadModel(model)) << e.modelFile;
    EXPECT_FALSE(e.model.empty()) << e.modelFile;
    // The literal name "none" marks a model without animation. Ten of the 21 entries carry it, so
    // eleven go through the animation checks.
    if (e.animationFile == "none") {
      ++unanimated;
      continue;
    }
    auto animation = Extract(("Models\\" + e.animationFile).c_str());
    ASSERT_FALSE(animation.empty()) << e.animationFile;
    EXPECT_TRUE(e.model.LoadAnimation(animation)) << e.animationFile;
    EXPECT_TRUE(e.model.AnimateModel(16)) << e.animationFile;
  }
  EXPECT_EQ(unanimated, 10);
}

TEST_F(ShippedWorld, BackgroundTrees) {
  auto bytes = Extract("Models\\bgtrees1.EMD");
  auto model = std::make_unique<world::Model>();
  ASSERT_TRUE(model->LoadModel(bytes));
  ASSERT_EQ(model->meshes.size(), 3u);
  for (const world::Mesh& m : model->meshes) {
    EXPECT_EQ(m.vertices.size(), 6u);
    int triangles = 0;
    for (const world::FaceGroup& g : m.groups) {
      // A mesh may spread its triangles over several face groups, so the count is summed before it
      // is compared.
      triangles += g.triangleCount;
      EXPECT_TRUE(g.alphaPass);
    }
    EXPECT_EQ(triangles, 2);
  }
  ASSERT_EQ(model->materials.size(), 1u);
  EXPECT_EQ(model->materials[0].textureName, "forest_bgtrees2.tga");
}

}  // namespace
