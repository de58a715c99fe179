// What DrawModel submits: one draw per face group of each mesh in view, opaque groups before the
// alpha pass, and the texture set only when the material changes between groups.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "media/DeviceResources.h"
#include "tests/scene/CountingDevice.h"
#include "tests/support/HeadlessDevice.h"
#include "tests/world/ModelImage.h"
#include "world/Frustum.h"
#include "world/Model.h"
#include "world/VectorMath.h"

namespace {

using namespace testing_world;

class ModelDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    headless = testsupport::HeadlessDevice::Create({.width = 64, .height = 64});
    ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
    device = std::make_unique<testscene::CountingDevice>(headless->device());
    pools.AttachDevice(headless->direct3D(), device.get(), headless->params().BackBufferFormat, 0);
    // Mesh 0: two bark groups, then a leaf group (alpha pass). Mesh 1: far away, one bark group.
    MeshDesc near = Quad(0, 1);
    near.groups.push_back(near.groups[0]);
    near.groups.push_back(near.groups[0]);
    near.groups[2].material = 1;
    ASSERT_TRUE(model.LoadModel(ModelImage({"bark.jpg", "leaves.tga"}, {near, Quad(5000, 5001)})));
    model.CreateBuffers(pools);
    // The model's origin is its box centre, half-way to the far mesh: move the near mesh back to 0..1.
    model.SetModelPosition(2500.5f, 2500.5f, 0);
    world::Matrix projection;
    projection._11 = projection._22 = 1;
    projection._33 = 300 / (300 - 0.05f);
    projection._34 = 1;
    projection._43 = -0.05f * 300 / (300 - 0.05f);
    world::Matrix view;
    ASSERT_TRUE(world::LookAtMatrix({0.5f, 0.5f, -10}, {0.5f, 0.5f, 0}, {0, 1, 0}, &view));
    frustum = world::ComputeFrustum(view, projection);
    ASSERT_TRUE(world::LookAtMatrix({0.5f, 0.5f, -10}, {0.5f, 0.5f, -20}, {0, 1, 0}, &view));
    away = world::ComputeFrustum(view, projection);
  }
  void TearDown() override {
    pools.ReleaseAll();
  }
  void Draw(const world::FrustumPlanes& f) {
    device->draws = device->textureChanges = 0;
    device->BeginScene();
    model.DrawModel(device.get(), pools, f);
    device->EndScene();
  }

  std::unique_ptr<testsupport::HeadlessDevice> headless;
  std::unique_ptr<testscene::CountingDevice> device;
  media::DeviceResources pools;
  world::Model model;
  world::FrustumPlanes frustum, away;
};

TEST_F(ModelDraw, CulledMeshesAndUnchangedMaterialsCostNothing) {
  Draw(frustum);
  EXPECT_EQ(device->draws, 3u);           // the far mesh is culled
  EXPECT_EQ(device->textureChanges, 2u);  // bark once for two groups, leaves once
  model.cullMeshes = false;
  Draw(frustum);
  EXPECT_EQ(device->draws, 4u);
  EXPECT_EQ(device->textureChanges, 2u);
  model.cullMeshes = true;
  Draw(away);
  EXPECT_EQ(device->draws, 0u);
}

TEST_F(ModelDraw, StatesAreLeftAsTheSceneExpects) {
  gfx::Matrix world;
  world._41 = 7;
  device->SetTransform(gfx::TransformState::World, &world);
  model.SetModelPosition(1, 2, 3);
  Draw(frustum);
  gfx::Matrix after;
  device->GetTransform(gfx::TransformState::World, &after);
  EXPECT_EQ(after._41, 7);
  uint32_t v = 0;
  device->GetRenderState(gfx::RenderState::AlphaTestEnable, &v);
  EXPECT_EQ(v, gfx::kFalse);
  device->GetRenderState(gfx::RenderState::AlphaBlendEnable, &v);
  EXPECT_EQ(v, gfx::kFalse);
  device->GetRenderState(gfx::RenderState::DestBlend, &v);
  EXPECT_EQ(v, gfx::Blend::One);
  device->GetTextureStageState(0, gfx::TextureStageState::AddressU, &v);
  EXPECT_EQ(v, gfx::TextureAddress::Wrap);
}

// Past the pool's last slot a mesh gets no vertex buffer or a group no index buffer. Such a mesh or
// group draws nothing: it never draws with whatever buffers the previous draw left selected.
TEST_F(ModelDraw, MeshesBeyondThePoolsSlotsDrawNothing) {
  const int savedVertices = pools.buffers.vertexBufferCount;
  const int savedIndices = pools.buffers.indexBufferCount;
  struct Case { const char* what; int freeVertexSlots, freeIndexSlots; uint32_t draws; };
  const Case cases[] = {
      {"one vertex slot for two meshes", 1, 2, 1},
      {"no index slot", 2, 0, 0},
      {"one index slot for two groups", 2, 1, 1},
  };
  for (const Case& c : cases) {
    Draw(frustum);  // leaves the near mesh's buffers selected
    pools.buffers.vertexBufferCount = media::kMaxPoolBuffers - c.freeVertexSlots;
    pools.buffers.indexBufferCount = media::kMaxPoolBuffers - c.freeIndexSlots;
    world::Model crowded;
    ASSERT_TRUE(crowded.LoadModel(ModelImage({"bark.jpg"}, {Quad(0, 1), Quad(0, 2)})));
    crowded.CreateBuffers(pools);
    crowded.cullMeshes = false;
    device->draws = 0;
    device->BeginScene();
    crowded.DrawModel(device.get(), pools, frustum);
    device->EndScene();
    EXPECT_EQ(device->draws, c.draws) << c.what;
    pools.buffers.ReleaseBuffers();
    pools.buffers.vertexBufferCount = savedVertices;
    pools.buffers.indexBufferCount = savedIndices;
    model.CreateBuffers(pools);
  }
}

}  // namespace
