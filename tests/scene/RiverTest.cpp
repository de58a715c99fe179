// The river's ribbons: strip sizes, the fade at an open end, the closing cross-section, texture u
// along the length, the file reader, and the shipped shader moving the water only in y.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/ShaderAssembler.h"
#include "gfx/ShaderInterpreter.h"
#include "media/ResourceBlob.h"
#include "media/TextureTable.h"
#include "platform/Resources.h"
#include "scene/ArchiveAssets.h"
#include "scene/River.h"
#include "tests/world/FakeAssets.h"

namespace {

using scene::RiverPath;
using scene::RiverVertex;

// Four points in a straight line along +x: one segment of length `length`.
RiverPath StraightPath(float length, float tiling, bool closed, float w0 = 10, float w3 = 20) {
  RiverPath path;
  path.pointCount = 4;
  path.segmentCount = 1;
  path.tiling = tiling;
  path.closedLoop = closed;
  // The points lie at thirds of the length, so a length of 300 gives x = 0, 100, 200 and 300. Only
  // the two end points carry a meaningful width. The inner ones get 99, so a mesh that took its
  // width from them would miss the values CrossSectionsSpanTheInterpolatedWidthAcrossTheFlow
  // expects.
  for (int i = 0; i < 4; ++i) path.points[size_t(i)] = {length * float(i) / 3, 5, 0, i == 0 ? w0 : i == 3 ? w3 : 99};
  return path;
}

// Cross-section c owns vertices 2c and 2c + 1, one on each side of the river. The vector is sized
// by capacity and may be longer than what was written, so loops have to stop at 2 * crossSections,
// not at vertices.size().
struct Mesh {
  std::vector<RiverVertex> vertices;
  int crossSections = 0;
};

// WriteMesh gets a bare pointer and no size, so the buffer must first be sized from MeshCapacity
// of the same path. That capacity counts vertices, not cross-sections.
Mesh Build(const scene::River& river, const RiverPath& path) {
  Mesh m;
  m.vertices.resize(size_t(river.MeshCapacity(path)));
  m.crossSections = river.WriteMesh(path, m.vertices.data());
  return m;
}

// Alpha is the top byte of the packed colour: 0x00FFFFFF gives 0 and 0xFFFFFFFF gives 255.
uint32_t Alpha(const RiverVertex& v) { return v.color >> 24; }

class RiverMesh : public ::testing::Test {
 protected:
  std::unique_ptr<scene::River> river = std::make_unique<scene::River>();
};

// A segment is sampled at 54 cross-sections and one more closes the ribbon, so n segments make 54n
// + 1: 55 here, 109 for two segments.
TEST_F(RiverMesh, FourPointsMakeOneSegmentOf55CrossSections) {
  const Mesh m = Build(*river, StraightPath(300, 80, false));
  EXPECT_EQ(m.crossSections, 55);
  EXPECT_EQ(2 * m.crossSections, 110);      // vertices
  // A strip makes one triangle for each vertex after its first two.
  EXPECT_EQ(2 * m.crossSections - 2, 108);  // strip triangles
  EXPECT_LE(2 * m.crossSections, river->MeshCapacity(StraightPath(300, 80, false)));
}

// A straight fall over 54 steps leaves 255 * (1 - 53/54) = 4.7 at the last sampled cross-section,
// stored as 4. The sampled part therefore never reaches zero, and the closing cross-section has to
// bring the edge to full transparency.
TEST_F(RiverMesh, OpenEndFadesAndClosesTransparent) {
  const Mesh m = Build(*river, StraightPath(300, 80, false));
  EXPECT_EQ(Alpha(m.vertices[0]), 255u);
  EXPECT_EQ(Alpha(m.vertices[1]), 255u);
  // The last sampled cross-section of the fading segment, then the closing one.
  EXPECT_EQ(Alpha(m.vertices[2 * 53]), 4u);
  EXPECT_EQ(m.vertices[2 * 54].color, 0x00FFFFFFu);
  EXPECT_EQ(m.vertices[2 * 54 + 1].color, 0x00FFFFFFu);
  // One step is about 4.7, so neighbours still differ after rounding down to whole alphas, and the
  // comparison can be strict.
  for (int c = 1; c < 54; ++c) EXPECT_LT(Alpha(m.vertices[size_t(2 * c)]), Alpha(m.vertices[size_t(2 * c - 2)])) << c;
  // The fade is in alpha alone: the colour bits stay white over the whole ribbon.
  for (int i = 0; i < 2 * m.crossSections; ++i) EXPECT_EQ(m.vertices[size_t(i)].color & 0xFFFFFFu, 0xFFFFFFu) << i;
}

TEST_F(RiverMesh, OnlyTheLastSegmentOfAnOpenPathFades) {
  RiverPath path = StraightPath(300, 80, false);
  // Neighbouring segments share a point, so 7 points make (7 - 1) / 3 = 2 segments: points 0 to 3
  // and 3 to 6. The added points continue the line at x = 400, 500 and 600.
  path.pointCount = 7;
  path.segmentCount = 2;
  for (int i = 4; i < 7; ++i) path.points[size_t(i)] = {300 + 100.0f * float(i - 3), 5, 0, 20};
  const Mesh m = Build(*river, path);
  ASSERT_EQ(m.crossSections, 2 * 54 + 1);
  // Cross-sections 0 to 53 belong to the first segment, 54 to 107 to the second, and 108 closes
  // the ribbon.
  for (int c = 0; c < 54; ++c) EXPECT_EQ(Alpha(m.vertices[size_t(2 * c)]), 255u) << c;
  EXPECT_EQ(Alpha(m.vertices[2 * 54]), 255u);  // first of the fading segment
  EXPECT_EQ(Alpha(m.vertices[2 * 107]), 4u);
}

// The points are the same straight line as in the open tests, so the flag alone makes the
// difference: nothing fades, and vertices 108 and 109 return to the x and z of vertices 0 and 1
// instead of ending at the far point.
TEST_F(RiverMesh, ClosedLoopEndsOnItsFirstCrossSectionOpaque) {
  const Mesh m = Build(*river, StraightPath(300, 80, true));
  ASSERT_EQ(m.crossSections, 55);
  for (int c = 0; c < 55; ++c) EXPECT_EQ(m.vertices[size_t(2 * c)].color, 0xFFFFFFFFu) << c;
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(m.vertices[size_t(108 + side)].x, m.vertices[size_t(side)].x);
    EXPECT_EQ(m.vertices[size_t(108 + side)].z, m.vertices[size_t(side)].z);
  }
}

TEST_F(RiverMesh, TextureRepeatsOncePerTilingLength) {
  struct Case { float length, tiling, repeats; };
  // The repeats are length / tiling, for example 400 / 80 = 5, and u reaches that value at the
  // closing cross-section.
  const Case cases[] = {{400, 80, 5}, {400, 50, 8}, {90, 45, 2}};
  for (const Case& c : cases) {
    const Mesh m = Build(*river, StraightPath(c.length, c.tiling, false));
    EXPECT_FLOAT_EQ(m.vertices[0].u, 0) << c.length;
    EXPECT_NEAR(m.vertices[2 * 54].u, c.repeats, 1e-3) << c.length << " / " << c.tiling;
    for (int i = 1; i < 55; ++i) EXPECT_GT(m.vertices[size_t(2 * i)].u, m.vertices[size_t(2 * i - 2)].u);
  }
}

TEST_F(RiverMesh, CrossSectionsSpanTheInterpolatedWidthAcrossTheFlow) {
  // The river runs along +x: both sides keep the centre's x and y and lie w either side in z.
  const Mesh m = Build(*river, StraightPath(300, 80, false, 10, 64));
  for (int c = 0; c < 55; ++c) {
    const RiverVertex& l = m.vertices[size_t(2 * c)];
    const RiverVertex& r = m.vertices[size_t(2 * c + 1)];
    EXPECT_FLOAT_EQ(l.y, 5);
    EXPECT_NEAR(l.x, r.x, 1e-3) << c;
    // With end widths 10 and 64 the width grows by 1 per cross-section. It is taken one step ahead
    // of the position: c = 0 already has 11, c = 53 has 64, and the closing one repeats 64. The
    // sides are twice the width apart, hence the halved distance.
    const float expected = c < 54 ? 10 + float(c + 1) / 54 * 54 : 64;
    EXPECT_NEAR(std::fabs(l.z - r.z) / 2, expected, 1e-3) << c;
    EXPECT_EQ(l.v, 1);
    EXPECT_EQ(r.v, 0);
  }
}

// Integer division rounds towards zero, so (points - 1) / 3 is 0 for each of these counts, even
// for no points (-1 / 3). The vector is empty, so WriteMesh must return before writing its first
// vertex.
TEST_F(RiverMesh, LessThanOneSegmentGetsNoMesh) {
  for (int points : {0, 1, 2, 3}) {
    RiverPath path = StraightPath(300, 80, false);
    path.pointCount = uint16_t(points);
    path.segmentCount = (points - 1) / 3;
    std::vector<RiverVertex> none;
    EXPECT_EQ(river->WriteMesh(path, none.data()), 0) << points;
  }
}

// A "Data/Road.erd" image of the given paths (all points on a line).
std::vector<uint8_t> RoadFile(uint32_t declared, const std::vector<std::pair<uint16_t, const char*>>& paths) {
  // The layout is a 32-bit path count, then per path a 16-bit point count, another 16-bit field,
  // the name, the tiling, a 32-bit closed flag and 16 bytes per point (x, y, z, width). The
  // declared count is written as given and need not match the paths, which lets a test build a
  // file that promises too much.
  std::vector<uint8_t> out;
  auto put = [&](const void* p, size_t n) { out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
  put(&declared, 4);
  for (const auto& [points, name] : paths) {
    const uint16_t unused = 7;
    const float tiling = 80;
    const int32_t closed = 1;
    put(&points, 2);
    put(&unused, 2);
    // The + 1 writes the terminator. The name has no length field, so only the terminator tells
    // where the tiling starts.
    put(name, std::strlen(name) + 1);
    put(&tiling, 4);
    put(&closed, 4);
    for (int i = 0; i < points; ++i) {
      const float p[4] = {float(i), 0, 0, 12};
      put(p, 16);
    }
  }
  return out;
}

TEST(RiverLoad, ReadsPathsAndTheirTextures) {
  testing_world::FakeAssets assets;
  // Only this texture exists. The path with the missing one is still kept and its texture still
  // asked for, but its index stays -1.
  assets.files["Texture\\water.tga"] = {1};
  auto river = std::make_unique<scene::River>();
  river->Load(nullptr, assets, RoadFile(2, {{4, "water.tga"}, {10, "missing.tga"}}));
  ASSERT_EQ(river->pathCount, 2);
  EXPECT_EQ(river->paths[0].pointCount, 4);
  EXPECT_EQ(river->paths[0].segmentCount, 1);
  EXPECT_EQ(river->paths[1].segmentCount, 3);
  EXPECT_TRUE(river->paths[0].closedLoop);
  EXPECT_EQ(river->paths[0].tiling, 80);
  // The last point of the second path comes out right only if the reader consumed each earlier
  // field, names of different length included, to the exact byte.
  EXPECT_EQ(river->paths[1].points[9].x, 9);
  EXPECT_GE(river->paths[0].texture, 0);
  EXPECT_EQ(river->paths[1].texture, -1);
  EXPECT_EQ(assets.textures, (std::vector<std::string>{"Texture\\water.tga", "Texture\\missing.tga"}));
  EXPECT_EQ(river->rebuildCount, 2);
}

TEST(RiverLoad, DamagedFilesKeepOnlyWholePaths) {
  struct Case { const char* what; std::vector<uint8_t> file; int paths; int points0; };
  // Five bytes less leave 11 of the last point's 16, so the second path is incomplete and is
  // dropped as a whole, while the first stays.
  std::vector<uint8_t> cut = RoadFile(2, {{4, "a.tga"}, {10, "b.tga"}});
  cut.resize(cut.size() - 5);
  std::vector<uint8_t> noName = RoadFile(1, {{4, "a.tga"}});
  // Ten bytes hold the path count (4), the two 16-bit fields (4) and two letters of the name.
  noName.resize(10);  // the name loses its terminator
  // The last two cases pin the limits: a path of 301 points is kept but cut to 300, which still
  // makes 299 / 3 = 99 segments, and a 26th path is ignored.
  const Case cases[] = {
      {"empty", {}, 0, 0},
      {"count larger than the paths", RoadFile(9, {{4, "a.tga"}}), 1, 4},
      {"last path cut short", cut, 1, 4},
      {"name without terminator", noName, 0, 0},
      {"too many points", RoadFile(1, {{301, "a.tga"}}), 1, 300},
      {"too many paths", RoadFile(26, std::vector<std::pair<uint16_t, const char*>>(26, {4, "a.tga"})), 25, 4},
  };
  for (const Case& c : cases) {
    testing_world::FakeAssets assets;
    auto river = std::make_unique<scene::River>();
    river->Load(nullptr, assets, c.file);
    EXPECT_EQ(river->pathCount, c.paths) << c.what;
    if (c.paths == 0) continue;
    EXPECT_EQ(river->paths[0].pointCount, c.points0) << c.what;
    EXPECT_EQ(river->paths[0].segmentCount, (c.points0 - 1) / 3) << c.what;
  }
}

class ShippedRiver : public ::testing::Test {
 protected:
  void SetUp() override {
    media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
    if (blob.size == 0) GTEST_SKIP() << "no world archive in this build";
  }
  media::ResourceBlob blob;
  media::TextureTable textures;  // what the archive loads textures into; none is loaded here
};

TEST_F(ShippedRiver, FourPathsInTwoLayers) {
  scene::ArchiveAssets assets(&blob, textures);
  std::vector<uint8_t> file;
  ASSERT_TRUE(assets.Extract("Data/Road.erd", &file));
  // The reader's own textures are not needed here: count the names instead.
  testing_world::FakeAssets names;
  auto river = std::make_unique<scene::River>();
  river->Load(nullptr, names, file);
  ASSERT_EQ(river->pathCount, 4);
  // The paths come in pairs of equal point count, 28 (9 segments) and 10 (3 segments). Within a
  // pair the first uses water.tga at tiling 80 and the second water3.tga at 50.
  const int points[] = {28, 28, 10, 10};
  const float tiling[] = {80, 50, 80, 50};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(river->paths[size_t(i)].pointCount, points[i]) << i;
    EXPECT_EQ(river->paths[size_t(i)].tiling, tiling[i]) << i;
    EXPECT_FALSE(river->paths[size_t(i)].closedLoop) << i;
  }
  EXPECT_EQ(names.textures, (std::vector<std::string>{"Texture\\water.tga", "Texture\\water3.tga",
                                                      "Texture\\water.tga", "Texture\\water3.tga"}));
  // Steps of 3 visit the segment ends, whose widths shape the mesh; the points between them are
  // not checked.
  for (int i = 0; i < 4; ++i)
    for (int p = 0; p < river->paths[size_t(i)].pointCount; p += 3)
      EXPECT_TRUE(river->paths[size_t(i)].points[size_t(p)].width >= 10 && river->paths[size_t(i)].points[size_t(p)].width <= 79)
          << i << " " << p;
}

// The shader runs in the interpreter once per mesh vertex at three times and is compared with the
// same formula written in C++ below. A change to the waves in River.vsh or kRiverConstants must be
// repeated there.
TEST_F(ShippedRiver, ShaderMovesTheWaterOnlyInY) {
  scene::ArchiveAssets assets(&blob, textures);
  std::vector<uint8_t> text;
  ASSERT_TRUE(assets.Extract("shaders\\River.vsh", &text));
  const gfx::ShaderAssembly a = gfx::AssembleShader(std::string_view((const char*)text.data(), text.size()));
  ASSERT_TRUE(a.ok) << a.message;
  gfx::VertexDeclaration declaration;
  ASSERT_TRUE(gfx::ParseVertexDeclaration(scene::kRiverDeclaration, declaration, nullptr));

  auto river = std::make_unique<scene::River>();
  const RiverPath path = StraightPath(300, 80, false);
  const Mesh m = Build(*river, path);
  // c0, c1 from the world pass, c20-c23 as the river draws, and an identity transform, so the
  // output position is the displaced vertex itself.
  gfx::ShaderConstants k;
  k.c[0] = {0, 0.5f, 1, 2};
  k.c[4] = {1, 0, 0, 0};
  k.c[5] = {0, 1, 0, 0};
  k.c[6] = {0, 0, 1, 0};
  k.c[7] = {0, 0, 0, 1};
  for (const scene::ShaderConstant& c : scene::kRiverConstants) k.c[c.reg] = c.value;
  float largest = 0;
  for (float t : {0.0f, 0.37f, 12.5f}) {
    // The time is the only constant that changes between the passes.
    k.c[1] = {t, 0, 0, 0};
    for (int i = 0; i < 2 * m.crossSections; ++i) {
      const RiverVertex& v = m.vertices[size_t(i)];
      gfx::ShaderInputs in;
      const std::span<const uint8_t> stream((const uint8_t*)&v, sizeof v);
      ASSERT_TRUE(gfx::LoadShaderInputs(declaration, std::span(&stream, 1), in));
      gfx::ShaderOutputs out;
      gfx::RunShader(a.program, in, k, out);
      EXPECT_FLOAT_EQ(out.pos[0], v.x) << i;
      EXPECT_FLOAT_EQ(out.pos[2], v.z) << i;
      // Two waves of height 0.25 running against each other, by the shortened cosine series.
      auto wave = [](float phase) {
        // This wraps the phase into -pi to pi, where the short series holds. A phase of 2 pi gives
        // a = 1.5, a fraction of 0.5 and r = 0, so the wave is 1 as at phase 0.
        const float a = (phase + 3.1415927f) * 0.15915494f;
        const float r = (a - std::floor(a)) * 6.2831855f - 3.1415927f;
        const float r2 = r * r;
        return 1 - 0.5f * r2 + 0.041f * r2 * r2 - 0.001388f * r2 * r2 * r2;
      };
      const float rise = out.pos[1] - v.y;
      // The opposite signs of t make the waves run against each other. Adding v puts the two banks
      // out of step, by 5 radians in one wave and 2 in the other.
      const float expected = 0.25f * wave((v.u - t + v.v) * 5) + 0.25f * wave((v.u + t + v.v) * 2);
      EXPECT_NEAR(rise, expected, 1e-3) << i << " t " << t;
      largest = std::max(largest, std::fabs(rise));
      // The flow itself is seen only in the texture: u slides back by t while x and z stay put.
      EXPECT_NEAR(out.t[0][0], v.u - t, 1e-4) << i;
      EXPECT_FLOAT_EQ(out.t[0][1], v.v) << i;
      EXPECT_NEAR(out.d0[3], float(v.color >> 24) / 255, 1e-6) << i;
    }
  }
  // Two crests that meet reach 0.25 + 0.25 = 0.5, so a largest rise above 0.3 shows that the waves
  // do add up somewhere on the mesh.
  EXPECT_GT(largest, 0.3f);
}

}  // namespace
