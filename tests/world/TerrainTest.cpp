#include "world/Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <memory>

#include "tests/world/LandImage.h"
#include "world/TerrainPatchGrid.h"

namespace {

using testing_world::LandImage;
using world::Terrain;

const std::vector<std::string> kNames = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};

auto Flat(float h = 0) {
  return [h](int, int) { return h; };
}
auto Layer(int l) {
  return [l](int, int) { return l; };
}

uint8_t AlphaOf(const world::TerrainDrawVertex& v) { return uint8_t(v.color >> 24); }

class TerrainTest : public ::testing::Test {
 protected:
  std::unique_ptr<Terrain> terrain = std::make_unique<Terrain>();
};

TEST_F(TerrainTest, LayersGridAndSpacing) {
  ASSERT_TRUE(terrain->LoadTerrain(LandImage(kNames, 300, 200, 4, 3, Layer(1), Flat())));
  EXPECT_EQ(terrain->layerCount, 5);
  EXPECT_EQ(terrain->layers[0].name, "Black.bmp");
  EXPECT_EQ(terrain->layers[4].name, "d.jpg");
  EXPECT_EQ(terrain->columns, 4);
  EXPECT_EQ(terrain->rows, 3);
  EXPECT_FLOAT_EQ(terrain->spacingX, 100);
  EXPECT_FLOAT_EQ(terrain->spacingZ, 100);
  world::Vector3 n = terrain->NormalAt(1, 1);
  EXPECT_FLOAT_EQ(n.y, 1);
  // All corners share layer 1: every triangle is opaque on layer 1, nothing blends.
  EXPECT_EQ(terrain->layerLists[1].opaque.triangleCount, 2 * 3 * 2);
  EXPECT_EQ(terrain->layerLists[1].blend.triangleCount, 0);
  EXPECT_EQ(terrain->layerLists[0].opaque.triangleCount, 0);
}

TEST_F(TerrainTest, RefusesImagesBeyondItsLimits) {
  std::vector<std::string> fifty(50, "x.jpg");
  std::vector<std::string> fortyNine(49, "x.jpg");
  auto good = LandImage(kNames, 100, 100, 3, 3, Layer(1), Flat());
  struct Case { std::vector<uint8_t> bytes; const char* what; };
  std::vector<Case> cases = {
      {LandImage(fifty, 100, 100, 3, 3, Layer(1), Flat()), "50 names"},
      {LandImage(kNames, 100, 100, 1, 3, Layer(1), Flat()), "one column"},
      {LandImage(kNames, 100, 100, 3, 1, Layer(1), Flat()), "one row"},
      {LandImage(kNames, 100, 100, 3, 3, Layer(5), Flat()), "layer without a name"},
      {LandImage(kNames, 100, 100, 3, 3, Layer(-1), Flat()), "negative layer"},
      {std::vector<uint8_t>(good.begin(), good.end() - 1), "one byte short"},
      {std::vector<uint8_t>(good.begin(), good.begin() + 6), "cut inside the names"},
      {{}, "empty"},
  };
  for (Case& c : cases) {
    EXPECT_FALSE(terrain->LoadTerrain(c.bytes)) << c.what;
    EXPECT_FALSE(terrain->loaded()) << c.what;
    for (const auto& lists : terrain->layerLists) {
      EXPECT_EQ(lists.opaque.triangleCount + lists.blend.triangleCount, 0) << c.what;
    }
  }
  EXPECT_TRUE(terrain->LoadTerrain(LandImage(fortyNine, 100, 100, 3, 3, Layer(49), Flat())));
}

TEST_F(TerrainTest, CellLayoutsAlternateLikeACheckerboard) {
  ASSERT_TRUE(terrain->LoadTerrain(LandImage(kNames, 300, 300, 4, 4, Layer(1), Flat())));
  EXPECT_FALSE(terrain->UsesLayoutA(0, 0));
  EXPECT_FALSE(terrain->UsesLayoutA(1, 1));
  EXPECT_TRUE(terrain->UsesLayoutA(1, 0));
  EXPECT_TRUE(terrain->UsesLayoutA(0, 1));
  // Cell (0, 0) is drawn first: layout B, triangle (c, r), (c+1, r), (c+1, r+1).
  const auto& v = terrain->layerLists[1].opaque.vertices;
  EXPECT_FLOAT_EQ(v[0].x, -150);
  EXPECT_FLOAT_EQ(v[0].z, 150);
  EXPECT_FLOAT_EQ(v[1].x, -50);
  EXPECT_FLOAT_EQ(v[2].z, 50);
  // Texture coordinates: u against the rows, v along the columns, one repetition per 3 cells.
  EXPECT_FLOAT_EQ(v[0].tu, 1);
  EXPECT_FLOAT_EQ(v[0].tv, 0);
  EXPECT_FLOAT_EQ(v[2].tu, 1 - 1 / 3.0f);
  EXPECT_FLOAT_EQ(v[2].tv, 1 / 3.0f);
  // Cell (1, 0): layout A, triangle (c, r+1), (c, r), (c+1, r).
  EXPECT_FLOAT_EQ(v[6].x, -50);
  EXPECT_FLOAT_EQ(v[6].z, 50);
  terrain->uniformDiagonal = true;
  EXPECT_TRUE(terrain->UsesLayoutA(0, 0));
}

TEST_F(TerrainTest, SharedLayerCellIsOpaqueOnThatLayerOnly) {
  // A 2 x 2 grid: a single cell, all corners in layer 3.
  ASSERT_TRUE(terrain->LoadTerrain(LandImage(kNames, 10, 10, 2, 2, Layer(3), Flat())));
  for (int l = 0; l < terrain->layerCount; ++l) {
    EXPECT_EQ(terrain->layerLists[l].opaque.triangleCount, l == 3 ? 2 : 0) << l;
    EXPECT_EQ(terrain->layerLists[l].blend.triangleCount, 0) << l;
  }
}

TEST_F(TerrainTest, MixedTriangleBlendsEveryLayerItTouches) {
  // Cell (0, 0), layout B; its first triangle is (0,0) (1,0) (1,1) owned by (0,0).
  // Layers: (0,0) = 1, (1,0) = 1, (1,1) = 2, (0,1) = 1.
  auto layers = [](int c, int r) { return c == 1 && r == 1 ? 2 : 1; };
  ASSERT_TRUE(terrain->LoadTerrain(LandImage(kNames, 10, 10, 2, 2, layers, Flat())));
  const auto& lists = terrain->layerLists;
  // Both triangles hold the layer-2 corner.
  ASSERT_EQ(lists[1].blend.triangleCount, 2);
  EXPECT_EQ(AlphaOf(lists[1].blend.vertices[0]), 255);
  EXPECT_EQ(AlphaOf(lists[1].blend.vertices[1]), 255);
  EXPECT_EQ(AlphaOf(lists[1].blend.vertices[2]), 0);
  ASSERT_EQ(lists[0].opaque.triangleCount, 2);
  EXPECT_EQ(AlphaOf(lists[0].opaque.vertices[2]), 0);
  ASSERT_EQ(lists[2].blend.triangleCount, 2);
  EXPECT_EQ(AlphaOf(lists[2].blend.vertices[0]), 0);
  EXPECT_EQ(AlphaOf(lists[2].blend.vertices[1]), 0);
  EXPECT_EQ(AlphaOf(lists[2].blend.vertices[2]), 255);
  EXPECT_EQ(lists[1].opaque.triangleCount, 0);
  EXPECT_EQ(lists[2].opaque.triangleCount, 0);
}

TEST_F(TerrainTest, BlendWeightsSumToOneAtEveryCorner) {
  auto layers = [](int c, int r) { return 1 + (c * 7 + r * 3 + c * r) % 4; };
  ASSERT_TRUE(terrain->LoadTerrain(LandImage(kNames, 90, 90, 10, 10, layers, Flat())));
  // Per triangle corner (keyed by the triangle's position in the walk), add up the blend alphas.
  std::map<std::tuple<float, float, float, float, float, float, int>, int> weight;
  for (int l = 1; l < terrain->layerCount; ++l) {
    for (const auto* list : {&terrain->layerLists[l].opaque, &terrain->layerLists[l].blend}) {
      const auto& v = list->vertices;
      for (size_t t = 0; t + 2 < v.size(); t += 3) {
        for (int i = 0; i < 3; ++i) {
          auto key = std::make_tuple(v[t].x, v[t].z, v[t + 1].x, v[t + 1].z, v[t + 2].x, v[t + 2].z, i);
          weight[key] += AlphaOf(v[t + i]);
        }
      }
    }
  }
  ASSERT_FALSE(weight.empty());
  for (const auto& [key, sum] : weight) EXPECT_EQ(sum, 255);
}

TEST_F(TerrainTest, HeightQueries) {
  auto hill = [](int c, int r) { return float(c * 10 + r * r); };
  ASSERT_TRUE(terrain->LoadTerrain(LandImage(kNames, 40, 40, 5, 5, Layer(1), hill)));
  // Exactly over a vertex: its height plus the lift of level 0.
  for (int c : {0, 2, 3}) {
    for (int r : {0, 1, 3}) {
      world::Vector3 p = terrain->PositionAt(c, r);
      EXPECT_NEAR(terrain->GetTerrainHeight(p.x, p.z, 0), p.y + 0.075f, 1e-3f) << c << "," << r;
    }
  }
  EXPECT_NEAR(terrain->GetTerrainHeight(-10, 20, 2), 10 + 3 * 0.075f, 1e-3f);
  // Outside the grid: the nearest edge cell's plane.
  EXPECT_NEAR(terrain->GetTerrainHeight(-25, 20, 0), terrain->GetTerrainHeight(-20, 20, 0) - 5 * 10 / 10.0f,
              1e-2f);
  EXPECT_TRUE(std::isfinite(terrain->GetTerrainHeight(1e30f, -1e30f, 0)));
}

// Height of the drawn surface under (x, z): the triangle of the built lists that holds the point in
// plan, interpolated with barycentric weights.
std::optional<float> DrawnHeight(const Terrain& t, float x, float z) {
  for (int l = 0; l < t.layerCount; ++l) {
    const auto& v = t.layerLists[l].opaque.vertices;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      const auto &a = v[i], &b = v[i + 1], &c = v[i + 2];
      float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
      float wa = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
      float wb = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
      float wc = 1 - wa - wb;
      if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
      return wa * a.y + wb * b.y + wc * c.y;
    }
  }
  return std::nullopt;
}

TEST_F(TerrainTest, HeightQueryFollowsTheDrawnTriangleOnBothDiagonals) {
  // Corners of one parity high, of the other low: a cell's centre lies at the height of whichever
  // diagonal it is cut along (0 or 40), so a query that picks the wrong split misses by 20.
  auto checker = [](int c, int r) { return (c + r) % 2 == 0 ? 40.0f : 0.0f; };
  auto bumpy = [](int c, int r) { return float((c * 37 + r * 53 + c * r * 11) % 17) * 3; };
  struct Cell { int c, r; bool layoutA; };
  const Cell cells[] = {{0, 0, false}, {1, 0, true}, {2, 1, true}, {2, 2, false}};
  const float fractions[][2] = {{0.5f, 0.5f}, {0.2f, 0.3f}, {0.7f, 0.6f}, {0.3f, 0.8f}, {0.85f, 0.1f}};
  for (const auto& height : {std::function<float(int, int)>(checker), std::function<float(int, int)>(bumpy)}) {
    ASSERT_TRUE(terrain->LoadTerrain(LandImage(kNames, 40, 40, 5, 5, Layer(1), height)));
    for (const Cell& cell : cells) {
      ASSERT_EQ(terrain->UsesLayoutA(cell.c, cell.r), cell.layoutA);
      for (const auto& f : fractions) {
        float x = -20 + (float(cell.c) + f[0]) * 10, z = 20 - (float(cell.r) + f[1]) * 10;
        std::optional<float> drawn = DrawnHeight(*terrain, x, z);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_NEAR(terrain->GetTerrainHeight(x, z, 0), *drawn + 0.075f, 1e-3f)
            << "cell " << cell.c << "," << cell.r << " at " << f[0] << "," << f[1];
      }
    }
  }
  // On the checkerboard the alternating diagonals always join the two high corners, so every drawn
  // cell centre is at 40; splitting a layout-A cell such as (1, 0) the other way would give 0.
  ASSERT_TRUE(terrain->LoadTerrain(LandImage(kNames, 40, 40, 5, 5, Layer(1), checker)));
  for (float x : {-15.0f, -5.0f, 5.0f}) EXPECT_NEAR(terrain->GetTerrainHeight(x, 15, 0), 40.075f, 1e-3f) << x;
}

TEST_F(TerrainTest, OnePatchCoversTheGridWithInsetCoordinates) {
  auto layers = [](int c, int r) { return 1 + (c + r) % 2; };
  ASSERT_TRUE(terrain->LoadTerrain(LandImage(kNames, 2500, 2500, 40, 40, layers, Flat(5))));
  world::TerrainPatchGrid grid;
  grid.terrain = terrain.get();
  grid.BuildPatchGeometry();
  ASSERT_EQ(grid.patches.size(), 1u);
  const world::TerrainPatch& p = grid.patches[0];
  EXPECT_EQ(p.width, 39);
  EXPECT_EQ(p.height, 39);
  EXPECT_EQ(p.triangleCount, 39 * 39 * 2);
  ASSERT_EQ(p.vertices.size(), size_t(39 * 39 * 6));
  float lo = 1, hi = 0;
  for (const auto& v : p.vertices) {
    lo = std::min({lo, v.tu, v.tv});
    hi = std::max({hi, v.tu, v.tv});
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
  }
  EXPECT_FLOAT_EQ(lo, 0.00048828125f);
  EXPECT_LE(hi, 0.9995117f);
  EXPECT_FLOAT_EQ(p.boundsMin.y, 5);
  EXPECT_FLOAT_EQ(p.boundsMin.x, -1250);
  EXPECT_FLOAT_EQ(p.boundsMax.z, 1250);
}

}  // namespace
