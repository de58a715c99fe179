#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "tests/world/ModelImage.h"
#include "world/Model.h"

namespace {

using namespace testing_world;
using world::Model;

class ModelAnimationTest : public ::testing::Test {
 protected:
  // A model with the given number of bones and one quad whose vertices carry no influences.
  void LoadWithBones(int bones) { ASSERT_TRUE(model->LoadModel(ModelImage({"a.jpg"}, {Quad(0, 1)}, bones))); }
  std::unique_ptr<Model> model = std::make_unique<Model>();
};

TEST_F(ModelAnimationTest, KeyPairAndFraction) {
  struct Case { int32_t length; float clock; float position; const char* what; };
  const Case cases[] = {
      {466, 450, 4 + 50.0f / 66, "bird: keys 4 and 5"},
      {466, 466, 5, "clip end: keys 4 and 5 with t 1"},
      {200, 200, 2, "clock on the last key uses it alone"},
      {200, 150, 1.5f, "midway"},
      {3333, 3300, 33, "trees' last whole key"},
  };
  for (const Case& c : cases) {
    LoadWithBones(1);
    ASSERT_TRUE(model->LoadAnimation(AnimationImage(c.length, 100, {CountingKeys(c.length, 100)})));
    model->clock = c.clock;
    model->InterpolateBone(model->bones[0]);
    EXPECT_NEAR(model->bones[0].matrix._41, c.position, 1e-4f) << c.what;
  }
}

// The longest clip a file can state, keyed every millisecond: at its end the key number is past
// what an int holds, and the last key alone applies.
TEST_F(ModelAnimationTest, KeyNumberBeyondAnIntUsesTheLastKey) {
  LoadWithBones(1);
  BoneKeys keys;
  keys.positions = {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {INT32_MAX, {2, 0, 0}}};
  keys.rotations = {{0, {0, 0, 0, 1}}, {1, {0, 0, 0, 1}}, {INT32_MAX, {0, 0, 0, 1}}};
  ASSERT_TRUE(model->LoadAnimation(AnimationImage(INT32_MAX, 1, {keys})));
  model->clock = float(INT32_MAX);
  model->InterpolateBone(model->bones[0]);
  EXPECT_FLOAT_EQ(model->bones[0].matrix._41, 2);
}

TEST_F(ModelAnimationTest, ClockWrapsIntoTheClip) {
  LoadWithBones(1);
  ASSERT_TRUE(model->LoadAnimation(AnimationImage(3333, 100, {CountingKeys(3333, 100)})));
  EXPECT_TRUE(model->animated);
  EXPECT_FLOAT_EQ(model->clock, 0);
  model->AnimateModel(3333);
  EXPECT_FLOAT_EQ(model->clock, 3333);  // the clock ends in (0, length]
  model->AnimateModel(16);
  EXPECT_FLOAT_EQ(model->clock, 16);
  model->AnimateModel(3333 * 5 + 4);
  EXPECT_NEAR(model->clock, 20, 1e-2f);
}

// The same with the model's load data dropped first, as the object map does once the buffers are
// made: the animation reads its own compact copy of the source vertices.
TEST_F(ModelAnimationTest, SkinningWeighsInfluencesAndKeepsUnboundVertices) {
  for (const bool released : {false, true}) {
    model = std::make_unique<Model>();
    MeshDesc mesh = Quad(0, 1);
    // Vertex 0: two influences, 0.75 on bone 0 and 0.25 on bone 1, each at its own bone-space point.
    mesh.vertices[0].influences = {{0, 0.75f, 1, 0, 0}, {1, 0.25f, 0, 2, 0}};
    mesh.vertices[0].normals = {{0, 0, 1}};
    ASSERT_TRUE(model->LoadModel(ModelImage({"a.jpg"}, {mesh}, 2)));
    // Bone 0 moves by (10, 0, 0); bone 1 turns 90 degrees about z and moves by (0, 0, 5).
    BoneKeys b0, b1;
    b0.positions = {{0, {10, 0, 0}}, {100, {10, 0, 0}}};
    b0.rotations = {{0, {0, 0, 0, 1}}, {100, {0, 0, 0, 1}}};
    float h = std::sqrt(0.5f);
    b1.positions = {{0, {0, 0, 5}}, {100, {0, 0, 5}}};
    b1.rotations = {{0, {0, 0, h, h}}, {100, {0, 0, h, h}}};
    ASSERT_TRUE(model->LoadAnimation(AnimationImage(100, 100, {b0, b1})));
    const world::Mesh& m = model->meshes[0];
    const size_t moved = size_t(m.vertices[0].base), unbound = size_t(m.vertices[3].base);
    if (released) {
      model->ReleaseLoadData();
      EXPECT_TRUE(m.vertices.empty());
      EXPECT_TRUE(m.groups[0].corners.empty());
      ASSERT_EQ(m.renderVertices.size(), size_t(m.renderVertexCount));
    }
    ASSERT_TRUE(model->AnimateModel(50));
    const world::ModelVertex& v = m.renderVertices[moved];
    // Bone 1 sends (0, 2, 0) to (-2, 0, 0) and adds (0, 0, 5).
    EXPECT_NEAR(v.x, 0.75f * 11 + 0.25f * -2, 1e-5f) << released;
    EXPECT_NEAR(v.y, 0, 1e-5f) << released;
    EXPECT_NEAR(v.z, 0.25f * 5, 1e-5f) << released;
    // The normal follows the first influence only, unweighted.
    EXPECT_NEAR(v.nz, 1, 1e-5f) << released;
    EXPECT_NEAR(v.nnz, 1, 1e-5f) << released;
    // Vertex 3 has no influences: bind pose.
    const world::ModelVertex& still = m.renderVertices[unbound];
    EXPECT_FLOAT_EQ(still.x, 1) << released;
    EXPECT_FLOAT_EQ(still.y, 1) << released;
    EXPECT_FLOAT_EQ(still.ny, 1) << released;
  }
}

// Without an animation the buffers hold everything drawing needs: the CPU copies go.
TEST_F(ModelAnimationTest, ReleasedStillModelKeepsOnlyWhatItDraws) {
  LoadWithBones(1);
  const int renderVertices = model->meshes[0].renderVertexCount;
  const int triangles = model->meshes[0].groups[0].triangleCount;
  model->ReleaseLoadData();
  const world::Mesh& m = model->meshes[0];
  EXPECT_TRUE(m.vertices.empty());
  EXPECT_TRUE(m.renderVertices.empty());
  EXPECT_TRUE(m.groups[0].corners.empty());
  EXPECT_EQ(m.renderVertexCount, renderVertices);
  EXPECT_EQ(m.groups[0].triangleCount, triangles);
  EXPECT_FALSE(model->AnimateModel(10));
}

TEST_F(ModelAnimationTest, RefusedAnimationsLeaveTheModelStill) {
  auto good = AnimationImage(466, 100, {CountingKeys(466, 100), CountingKeys(466, 100)});
  std::vector<std::pair<std::vector<uint8_t>, const char*>> cases;
  auto bad = good;
  bad[0] = 'x';
  cases.push_back({bad, "magic"});
  bad = good;
  bad[4] = 0x01;
  cases.push_back({bad, "version"});
  cases.push_back({std::vector<uint8_t>(good.begin(), good.end() - 1), "shorter than the bones need"});
  cases.push_back({AnimationImage(466, 100, {CountingKeys(466, 100)}), "one bone short"});
  cases.push_back({AnimationImage(0, 100, {CountingKeys(466, 100), CountingKeys(466, 100)}), "no length"});
  cases.push_back({AnimationImage(466, 0, {CountingKeys(466, 100), CountingKeys(466, 100)}), "no interval"});
  cases.push_back({AnimationImage(466, 100, {BoneKeys{}, CountingKeys(466, 100)}), "no keys"});
  for (auto& [bytes, what] : cases) {
    LoadWithBones(2);
    EXPECT_FALSE(model->LoadAnimation(bytes)) << what;
    EXPECT_FALSE(model->animated) << what;
    EXPECT_FALSE(model->AnimateModel(10)) << what;
  }
  LoadWithBones(2);
  EXPECT_TRUE(model->LoadAnimation(good));
}

}  // namespace
