/*
 * Checks how Model turns a file image into render vertices, groups and bounds, and how it builds
 * its world matrix from scale, rotation and position. Tests describe meshes as MeshDesc values,
 * turn them into bytes with ModelImage, load them and read the model's public members. Several
 * tests load the same Model repeatedly, so they also depend on a load replacing the state of the
 * one before.
 */
#include "world/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "tests/world/ModelImage.h"
#include "world/VectorMath.h"

namespace {

using namespace testing_world;
using world::Model;

class ModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<Model> model = std::make_unique<Model>();
};

TEST_F(ModelTest, BackgroundTreesShape) {
  // Three crossed cards of 6 vertices and 2 triangles each, one alpha-tested material.
  std::vector<MeshDesc> meshes;
  for (int m = 0; m < 3; ++m) {
    MeshDesc mesh;
    for (int i = 0; i < 6; ++i) {
      VertexDesc v;
      // Two columns and three rows: x is 0 or 10 and y is 0, 10 or 20, while z is the card's
      // number. The box over all three cards therefore ends at y 20 and z 2.
      v.x = float(i % 2) * 10, v.y = float(i / 2) * 10, v.z = float(m);
      mesh.vertices.push_back(v);
    }
    GroupDesc g;
    g.vertices = {0, 1, 2, 3, 4, 5};
    mesh.groups.push_back(g);
    meshes.push_back(mesh);
  }
  ASSERT_TRUE(model->LoadModel(ModelImage({"forest_bgtrees2.tga"}, meshes)));
  ASSERT_EQ(model->meshes.size(), 3u);
  for (const auto& mesh : model->meshes) {
    // Each corner uses its own vertex with normal 0 and coordinates 0, so nothing splits and the
    // count stays at 6.
    EXPECT_EQ(mesh.renderVertexCount, 6);
    ASSERT_EQ(mesh.groups.size(), 1u);
    EXPECT_EQ(mesh.groups[0].triangleCount, 2);
    EXPECT_TRUE(mesh.groups[0].alphaPass);
  }
  EXPECT_EQ(model->materials[0].textureName, "forest_bgtrees2.tga");
  EXPECT_FLOAT_EQ(model->materials[0].power, 50);
  EXPECT_FLOAT_EQ(model->boundsMax.y, 20);
  EXPECT_FLOAT_EQ(model->boundsMax.z, 2);
}

// The letter is compared without regard to case: a and s mark an alpha-tested texture, while g, p
// and an empty name do not.
TEST_F(ModelTest, AlphaPassComesFromTheTextureNamesLastLetter) {
  struct Case { const char* texture; bool alpha; };
  const Case cases[] = {{"rockred.jpg", false}, {"thickshrub.tga", true}, {"LEAVES.TGA", true},
                        {"grass.BMS", true},    {"", false},              {"bark.bmp", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(model->LoadModel(ModelImage({c.texture}, {Quad(0, 1)})));
    EXPECT_EQ(model->meshes[0].groups[0].alphaPass, c.alpha) << c.texture;
  }
  MeshDesc none = Quad(0, 1);
  // Material -1 is accepted and means none. The group must then stay opaque, although the file's
  // one texture would have set the flag.
  none.groups[0].material = -1;
  ASSERT_TRUE(model->LoadModel(ModelImage({"thickshrub.tga"}, {none})));
  EXPECT_FALSE(model->meshes[0].groups[0].alphaPass);
}

TEST_F(ModelTest, CornersSplitIntoRenderVerticesByNormalAndCoordinates) {
  MeshDesc mesh = Quad(0, 1);
  mesh.vertices[1].normals = {{0, 1, 0}, {1, 0, 0}};
  mesh.vertices[2].uvs = {{0, 0}, {0.5f, 0.25f}};
  GroupDesc& g = mesh.groups[0];
  g.vertices = {0, 2, 1, 1, 2, 3};
  g.normals = {0, 0, 0, 1, 0, 0};  // vertex 1 appears with normals 0 and 1
  g.uvs = {0, 0, 0, 0, 1, 0};      // vertex 2 appears with coordinates 0 and 1
  ASSERT_TRUE(model->LoadModel(ModelImage({"a.jpg"}, {mesh})));
  const world::Mesh& m = model->meshes[0];
  EXPECT_EQ(m.renderVertexCount, 6);
  // Vertex 0's variant first, then vertex 1's two, vertex 2's two, vertex 3's.
  const auto& c = m.groups[0].corners;
  // Source vertices 0 to 3 become render vertices {0}, {1, 2}, {3, 4} and {5}. The corners 0, 2,
  // 1, 1, 2, 3 take the variant their normal and coordinates ask for, which gives 0, 3, 1, 2, 4,
  // 5.
  EXPECT_EQ(std::vector<uint16_t>(c.begin(), c.end()), (std::vector<uint16_t>{0, 3, 1, 2, 4, 5}));
  EXPECT_FLOAT_EQ(m.renderVertices[2].nx, 1);
  EXPECT_FLOAT_EQ(m.renderVertices[4].u0, 0.5f);
  EXPECT_FLOAT_EQ(m.renderVertices[4].v0, 0.25f);
  EXPECT_EQ(m.renderVertices[4].color, 0xFFFFFFFFu);
}

TEST_F(ModelTest, RefusesDamagedFiles) {
  auto good = ModelImage({"a.jpg"}, {Quad(0, 1)});
  struct Case { std::vector<uint8_t> bytes; const char* what; };
  std::vector<Case> cases;
  auto bad = good;
  bad[2] = 'x';
  cases.push_back({bad, "magic"});
  cases.push_back({ModelImage({"a.jpg"}, {Quad(0, 1)}, 0, 0x0200), "version"});
  // A cut at 1 falls inside the tag, and one at 10 comes right after the tag, version and material
  // count (4 + 2 + 4 bytes). The last leaves the final list of coordinate indices unfinished.
  for (size_t cut : {size_t(1), size_t(10), good.size() / 2, good.size() - 7}) {
    cases.push_back({std::vector<uint8_t>(good.begin(), good.begin() + long(cut)), "truncated"});
  }
  MeshDesc m = Quad(0, 1);
  // The indices below are each past the end of their list: the quad has vertices 0 to 3, and each
  // vertex has one normal and one coordinate pair.
  m.groups[0].vertices[4] = 9;
  cases.push_back({ModelImage({"a.jpg"}, {m}), "vertex index"});
  m = Quad(0, 1);
  m.groups[0].normals = {0, 0, 0, 0, 3, 0};
  cases.push_back({ModelImage({"a.jpg"}, {m}), "normal index"});
  m = Quad(0, 1);
  m.groups[0].uvs = {0, 0, 7, 0, 0, 0};
  cases.push_back({ModelImage({"a.jpg"}, {m}), "coordinate index"});
  m = Quad(0, 1);
  m.groups[0].material = 1;
  cases.push_back({ModelImage({"a.jpg"}, {m}), "material index"});
  for (Case& c : cases) {
    // Loading a good model first gives the refused load something to clear; on an empty model the
    // last check would prove nothing.
    ASSERT_TRUE(model->LoadModel(good));
    EXPECT_FALSE(model->LoadModel(c.bytes)) << c.what;
    EXPECT_TRUE(model->empty()) << c.what;
  }
}

TEST_F(ModelTest, MeshBeyondSixteenBitIndicesIsLeftOut) {
  // 65,537 render vertices either way: from as many source vertices, or from one vertex whose
  // corners each take another of its normals. 65,538 corners make whole triangles.
  MeshDesc manyVertices;
  GroupDesc g;
  for (uint32_t i = 0; i < 65537; ++i) {
    VertexDesc v;
    v.x = float(i);
    manyVertices.vertices.push_back(v);
    g.vertices.push_back(i);
  }
  // Brings the corners to 65,538, which is 21,846 triangles. It repeats vertex 0 with the same
  // normal and coordinates, so it adds no render vertex.
  g.vertices.push_back(0);
  manyVertices.groups.push_back(g);
  MeshDesc manyNormals;
  VertexDesc one;
  one.x = 5;
  one.normals.assign(65537, {0, 1, 0});
  manyNormals.vertices.push_back(one);
  GroupDesc corners;
  corners.vertices.assign(65538, 0);
  // Corner 65,537 wraps round to normal 0. The normals all hold the same value, so the count
  // passes the limit by their indices, not their contents.
  for (uint32_t i = 0; i < 65538; ++i) corners.normals.push_back(i % 65537);
  manyNormals.groups.push_back(corners);
  struct Case { const char* what; const MeshDesc& big; };
  const Case cases[] = {{"many source vertices", manyVertices}, {"one vertex, many normals", manyNormals}};
  for (const Case& c : cases) {
    // The load as a whole still succeeds. The small quad after the big mesh shows that reading
    // went on at the right byte.
    ASSERT_TRUE(model->LoadModel(ModelImage({"a.jpg"}, {c.big, Quad(0, 1)}))) << c.what;
    EXPECT_EQ(model->meshes[0].renderVertexCount, 0) << c.what;
    EXPECT_TRUE(model->meshes[0].groups.empty()) << c.what;
    EXPECT_EQ(model->meshes[1].renderVertexCount, 4) << c.what;
    // The quad ends at x 1; the big meshes would have stretched the box to 65,536 or 5.
    EXPECT_FLOAT_EQ(model->boundsMax.x, 1) << c.what;  // the refused mesh is not in the box
  }
}

TEST_F(ModelTest, ScaleAboutTheBoxCentreThenRotateThenMove) {
  ASSERT_TRUE(model->LoadModel(ModelImage({"a.jpg"}, {Quad(10, 40)})));
  // The quad spans 10 to 40, so it is 30 high with its centre at (25, 25, 0). A height of 15 gives
  // scale 0.5 on all axes and a half extent of 7.5.
  EXPECT_FLOAT_EQ(model->ScaleToHeight(15), 0.5f);
  EXPECT_FLOAT_EQ(model->scale.x, 0.5f);
  EXPECT_FLOAT_EQ(model->scale.z, 0.5f);
  EXPECT_FLOAT_EQ(model->halfExtents.y, 7.5f);
  model->SetModelPosition(100, 200, 300);
  world::Vector3 centre = world::TransformCoord({25, 25, 0}, model->world);
  EXPECT_FLOAT_EQ(centre.x, 100);
  EXPECT_FLOAT_EQ(centre.y, 200);
  // The top edge lies 15 above the centre, scaled to 7.5, hence 207.5. Scaling about the origin
  // instead would move the centre as well.
  world::Vector3 top = world::TransformCoord({25, 40, 0}, model->world);
  EXPECT_FLOAT_EQ(top.y, 207.5f);
  world::Matrix turn;
  turn._11 = 0, turn._13 = -1, turn._31 = 1, turn._33 = 0;  // +X to -Z
  // A translation in the given matrix must not reach the world matrix, or x below would no longer
  // be 100.
  turn._41 = 55;                                            // cleared
  model->SetRotationMatrix(turn);
  // This point is 15 along +X from the centre: 7.5 after scaling, then turned to -Z, so z is 300 -
  // 7.5.
  world::Vector3 side = world::TransformCoord({40, 25, 0}, model->world);
  EXPECT_NEAR(side.x, 100, 1e-4f);
  EXPECT_NEAR(side.z, 300 - 7.5f, 1e-4f);
}

TEST_F(ModelTest, RotationOrders) {
  ASSERT_TRUE(model->LoadModel(ModelImage({"a.jpg"}, {Quad(0, 1)})));
  model->rotationOrder = 5;
  // With a single non-zero angle the order of the axes cannot matter, so orders 5 and 0 must give
  // the same matrix.
  model->SetRotationAngles(0, 90, 0);
  world::Matrix order5 = model->rotation;
  model->rotationOrder = 0;
  model->SetRotationAngles(0, 90, 0);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(order5.m()[i], model->rotation.m()[i], 1e-6f) << i;
  EXPECT_NEAR(order5._13, 1, 1e-6f);  // Ry as the model file's tools write it
  EXPECT_NEAR(order5._31, -1, 1e-6f);
  // Orders differ once two angles are non-zero; an unknown order keeps the previous rotation.
  model->rotationOrder = 0;
  model->SetRotationAngles(30, 60, 0);
  world::Matrix xy = model->rotation;
  model->rotationOrder = 2;
  model->SetRotationAngles(30, 60, 0);
  EXPECT_GT(std::fabs(xy._12 - model->rotation._12) + std::fabs(xy._21 - model->rotation._21), 0.1f);
  world::Matrix before = model->rotation;
  model->rotationOrder = 9;
  model->SetRotationAngles(10, 20, 30);
  // A byte comparison asks for an untouched matrix, not merely a close one.
  EXPECT_EQ(std::memcmp(&before, &model->rotation, sizeof before), 0);
}

}  // namespace
