// The grass: blades planted from the generated clumps, cells that always hold y = 0, the blade's
// shape at its stored scale, and the shipped shader keeping the feet still while the tips sway.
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
#include "scene/GrassField.h"
#include "scene/SceneRandom.h"
#include "world/Terrain.h"

namespace {

using scene::GrassField;
using scene::GrassVertex;

// Builds the bytes of a grass file: a 4-byte count followed by 16 bytes for each clump, so two
// clumps make 36 bytes. The declared count is written as given and never compared with the number
// of clumps, which lets a test store a count that lies.
std::vector<uint8_t> GrassFile(int32_t declared, const std::vector<scene::GrassPatch>& patches) {
  std::vector<uint8_t> out(4);
  std::memcpy(out.data(), &declared, 4);
  for (const scene::GrassPatch& p : patches) {
    const size_t at = out.size();
    out.resize(at + 16);
    std::memcpy(out.data() + at, &p, 16);
  }
  return out;
}

// A bad count or a damaged file must cost no more than the clumps it affects. A clump with an
// impossible blade count is left out while those after it are still read, so three clumps with a
// bad middle one leave 2.
TEST(GrassLoad, CountsAreCheckedAgainstTheBytes) {
  struct Case { const char* what; std::vector<uint8_t> file; size_t patches; };
  std::vector<uint8_t> cut = GrassFile(3, {{1, 2, 3, 14}, {4, 5, 6, 20}, {7, 8, 9, 30}});
  // Three clumps take 4 + 3 * 16 = 52 bytes. With 51 left, the 47 bytes after the count hold two
  // whole records and 15 bytes of a third, which must not be read.
  cut.resize(cut.size() - 1);
  const Case cases[] = {
      {"empty", {}, 0},
      {"whole", GrassFile(2, {{1, 2, 3, 14}, {4, 5, 6, 20}}), 2},
      {"count beyond the records", GrassFile(1000000, {{1, 2, 3, 14}}), 1},
      {"last record cut short", cut, 2},
      {"negative count", GrassFile(-5, {{1, 2, 3, 14}}), 0},
      {"a clump of 1.5e9 blades", GrassFile(3, {{1, 2, 3, 14}, {4, 5, 6, 1500000000}, {7, 8, 9, 30}}), 2},
      {"a clump of a negative count", GrassFile(2, {{1, 2, 3, -14}, {4, 5, 6, 20}}), 1},
      {"the most blades a clump may have", GrassFile(1, {{1, 2, 3, GrassField::kMaxBladesPerPatch}}), 1},
      {"more blades in all than a field holds",
       GrassFile(100, std::vector<scene::GrassPatch>(100, {1, 2, 3, GrassField::kMaxBladesPerPatch})),
       size_t(GrassField::kMaxGrassBlades / GrassField::kMaxBladesPerPatch)},
  };
  for (const Case& c : cases) {
    // A new field for each case, so no clumps are carried over from the one before.
    GrassField grass;
    grass.LoadGrassPatches(c.file);
    EXPECT_EQ(grass.patches.size(), c.patches) << c.what;
  }
}

// WriteBlade multiplies the position by 4, so the foot at (10, 2, -5) comes out at (40, 8, -20).
// The first six vertices are one quad and the last six the other.
TEST(GrassBlade, TwoCrossedQuadsAtFourTimesTheWorldSize) {
  GrassVertex v[12];
  GrassField::WriteBlade({10, 2, -5}, 2, v);
  for (int i = 0; i < 12; ++i) {
    const bool foot = v[i].v == 1;
    // The texture's v is 1 at the foot, which tells the two heights apart. At scale 2 the tips
    // stand at 8 + 30 * 2.25 * 2 = 143.
    EXPECT_FLOAT_EQ(v[i].y, foot ? 8 : 8 + 30 * 2.25f * 2) << i;
  }
  // Quad A spreads along x, quad B (turned a quarter) along z; both 60 x s wide about the foot.
  float minAX = 1e9f, maxAX = -1e9f, minBZ = 1e9f, maxBZ = -1e9f;
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(v[i].z, -20, 1e-4);
    minAX = std::min(minAX, v[i].x), maxAX = std::max(maxAX, v[i].x);
    EXPECT_NEAR(v[6 + i].x, 40, 1e-3);
    minBZ = std::min(minBZ, v[6 + i].z), maxBZ = std::max(maxBZ, v[6 + i].z);
    // Both quads list their corners in the same order across the texture, so vertex i and vertex 6
    // + i share the same u.
    EXPECT_EQ(v[i].u, v[6 + i].u);
  }
  EXPECT_NEAR(minAX, 40 - 60, 1e-3);
  EXPECT_NEAR(maxAX, 40 + 60, 1e-3);
  EXPECT_NEAR(maxBZ - minBZ, 120, 1e-3);
}

// Loads the terrain and the clumps from the archive for each test. A skip or a failed assertion in
// SetUp keeps the test body from running, so the bodies can rely on both being loaded.
class ShippedGrass : public ::testing::Test {
 protected:
  void SetUp() override {
    media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
    if (blob.size == 0) GTEST_SKIP() << "no world archive in this build";
    scene::ArchiveAssets assets(&blob, textures);
    std::vector<uint8_t> file;
    ASSERT_TRUE(assets.Extract("Data/Land.eld", &file));
    ASSERT_TRUE(terrain->LoadTerrain(file));
    ASSERT_TRUE(assets.Extract("Data/grass.egr", &file));
    grass->LoadGrassPatches(file);
  }
  // Kept as a member because the shader test extracts another file from it after SetUp has
  // returned.
  media::ResourceBlob blob;
  media::TextureTable textures;  // what the archive loads textures into; none is loaded here
  std::unique_ptr<world::Terrain> terrain = std::make_unique<world::Terrain>();
  std::unique_ptr<GrassField> grass = std::make_unique<GrassField>();
};

TEST_F(ShippedGrass, BladeCountsFollowTheDensityOption) {
  ASSERT_EQ(grass->patches.size(), 114u);
  int total = 0;
  for (const scene::GrassPatch& p : grass->patches) {
    EXPECT_TRUE(p.bladeCount >= 14 && p.bladeCount <= 32) << p.bladeCount;
    total += p.bladeCount;
  }
  EXPECT_EQ(total, 2596);
  struct Case { bool more; int planted; };
  for (const Case& c : {Case{true, 2813}, Case{false, 1913}}) {
    scene::SceneRandom random;
    random.Seed(12345);
    // The return value counts the blades planted, including those that no cell keeps. Both rounds
    // use the same field, so planting has to replace the old blades: if they piled up, the second
    // round would hold far more than its 1913.
    EXPECT_EQ(grass->PlantBlades(*terrain, random, c.more), c.planted) << c.more;
    size_t kept = 0;
    for (const scene::GrassCell& cell : grass->cells) kept += cell.blades.size();
    EXPECT_LE(kept, size_t(c.planted));
    // Integer arithmetic: 2813 * 9 / 10 is 2531, so at least 2532 blades must be kept in the first
    // round.
    EXPECT_GT(kept, size_t(c.planted) * 9 / 10) << "blades of the valley fall off the terrain";
  }
}

TEST_F(ShippedGrass, CellsTileTheTerrainAndHoldTheirBlades) {
  scene::SceneRandom random;
  grass->PlantBlades(*terrain, random, true);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // The index i steps along x and j along z, over a terrain centred on the origin. For i = 1
      // the cell starts at a quarter of sizeX below zero.
      const scene::GrassCell& cell = grass->cells[size_t(4 * i + j)];
      EXPECT_FLOAT_EQ(cell.minX, -terrain->sizeX / 2 + float(i) * terrain->sizeX / 4);
      EXPECT_FLOAT_EQ(cell.maxZ, -terrain->sizeZ / 2 + float(j + 1) * terrain->sizeZ / 4);
      EXPECT_LE(cell.minY, 0);
      EXPECT_GE(cell.maxY, 0);
      for (const world::Vector3& b : cell.blades) {
        // The comparisons are strict, so a blade lying exactly on a border would fail here.
        EXPECT_TRUE(cell.minX < b.x && b.x < cell.maxX && cell.minZ < b.z && b.z < cell.maxZ);
        EXPECT_TRUE(cell.minY <= b.y && b.y <= cell.maxY);
        EXPECT_FLOAT_EQ(b.y, terrain->GetTerrainHeight(b.x, b.z, 0));
      }
    }
  }
}

// Without a terrain every blade is dropped from the cells, yet the returned count stays at the
// full 2813.
TEST_F(ShippedGrass, NoTerrainKeepsNoBlade) {
  world::Terrain none;
  scene::SceneRandom random;
  EXPECT_EQ(grass->PlantBlades(none, random, true), 2813);
  for (const scene::GrassCell& cell : grass->cells) EXPECT_TRUE(cell.blades.empty());
}

TEST_F(ShippedGrass, ShaderKeepsTheFeetAndSwaysTheTips) {
  scene::ArchiveAssets assets(&blob, textures);
  std::vector<uint8_t> text;
  ASSERT_TRUE(assets.Extract("shaders\\grass.vsh", &text));
  const gfx::ShaderAssembly a = gfx::AssembleShader(std::string_view((const char*)text.data(), text.size()));
  ASSERT_TRUE(a.ok) << a.message;
  gfx::VertexDeclaration declaration;
  ASSERT_TRUE(gfx::ParseVertexDeclaration(scene::kGrassDeclaration, declaration, nullptr));

  gfx::ShaderConstants k;
  k.c[0] = {0, 0.5f, 1, 2};
  // An identity matrix in c4 to c7 leaves positions untransformed, so the output can be compared
  // directly with the vertex that went in.
  k.c[4] = {1, 0, 0, 0};
  k.c[5] = {0, 1, 0, 0};
  k.c[6] = {0, 0, 1, 0};
  k.c[7] = {0, 0, 0, 1};
  for (const scene::ShaderConstant& c : scene::kGrassConstants) k.c[c.reg] = c.value;

  GrassVertex blade[12];
  GrassField::WriteBlade({120, 30, -340}, 2, blade);
  auto run = [&](const GrassVertex& v, float t) {
    k.c[1] = {t, 0, 0, 0};
    gfx::ShaderInputs in;
    const std::span<const uint8_t> stream((const uint8_t*)&v, sizeof v);
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function returning void
    // and this lambda returns the outputs.
    EXPECT_TRUE(gfx::LoadShaderInputs(declaration, std::span(&stream, 1), in));
    gfx::ShaderOutputs out;
    gfx::RunShader(a.program, in, k, out);
    return out;
  };
  float tipTravel = 0, footColour = 0;
  for (const GrassVertex& v : blade) {
    const gfx::ShaderOutputs first = run(v, 0);
    // Several times are tried and the largest change is kept, so one moment at which a tip happens
    // to be back near its starting place does not fail the test.
    for (float t : {3.0f, 7.5f, 40.0f}) {
      const gfx::ShaderOutputs later = run(v, t);
      if (v.v == 1) {
        // Feet are compared with the stored vertex and not with the run at time 0, so a constant
        // offset would be caught as well.
        EXPECT_FLOAT_EQ(later.pos[0], v.x);
        EXPECT_FLOAT_EQ(later.pos[1], v.y);
        EXPECT_FLOAT_EQ(later.pos[2], v.z);
        footColour = std::max(footColour, std::fabs(later.d0[1] - first.d0[1]));
      } else {
        tipTravel = std::max(tipTravel, std::fabs(later.pos[0] - first.pos[0]) + std::fabs(later.pos[2] - first.pos[2]));
      }
      EXPECT_FLOAT_EQ(later.t[0][1], v.v);
    }
  }
  // Positions are in the scaled units WriteBlade produces, so 1 here is a quarter of a terrain
  // unit.
  EXPECT_GT(tipTravel, 1.0f);
  EXPECT_GT(footColour, 0.01f);
}

}  // namespace
