/*
 * Reads the generated world files, decodes the road and grass images, and works out ground heights
 * and placed model points for the layout tests. File contents are cached for the whole run, and
 * the spans handed out point into that cache. Both parsers move one bounds-checked cursor over
 * such a span and judge its state once at the end. The shared world is built on first use, its
 * model list parallel to the map's.
 */
#include "tests/worldgen/WorldFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

namespace worldgen_test {

// The span stays valid for the rest of the run: entries are never removed, and std::map does not
// move its elements when others are added. A missing file is not cached, so asking again records
// another failure.
std::span<const uint8_t> FileBytes(std::string_view path) {
  static std::map<std::string, std::vector<uint8_t>, std::less<>> cache;
  auto it = cache.find(path);
  if (it == cache.end()) {
    std::ifstream in(std::string(GLENMOOR_WORLD_DIR) + "/" + std::string(path), std::ios::binary);
    if (!in) {
      ADD_FAILURE() << "no generated file " << path;
      return {};
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    it = cache.emplace(std::string(path), std::move(bytes)).first;
  }
  return it->second;
}

namespace {

// Once cleared, ok stays false, so a caller can read several fields in a row and test it
// afterwards.
struct Reader {
  std::span<const uint8_t> b;
  size_t at = 0;
  bool ok = true;
  template <typename T>
  T Get() {
    T v{};
    if (at + sizeof(T) > b.size()) {
      ok = false;
      return v;
    }
    std::memcpy(&v, b.data() + at, sizeof(T));
    at += sizeof(T);
    return v;
  }
  std::string String() {
    std::string s;
    while (at < b.size() && b[at] != 0) s.push_back(char(b[at++]));
    if (at >= b.size()) ok = false;
    ++at;
    return s;
  }
};

}  // namespace

std::vector<RoadPath> ParseRoads(std::span<const uint8_t> bytes) {
  Reader r{bytes};
  uint32_t count = r.Get<uint32_t>();
  std::vector<RoadPath> out;
  for (uint32_t i = 0; r.ok && i < count && i < 25; ++i) {
    RoadPath p;
    uint16_t points = r.Get<uint16_t>();
    r.Get<uint16_t>();
    p.texture = r.String();
    p.tiling = r.Get<float>();
    p.closed = r.Get<int32_t>();
    for (uint16_t k = 0; r.ok && k < points; ++k) {
      RoadPath::Point q;
      q.x = r.Get<float>(), q.y = r.Get<float>(), q.z = r.Get<float>(), q.width = r.Get<float>();
      p.points.push_back(q);
    }
    out.push_back(p);
  }
  // Leftover bytes also count as malformed, so an image holding more than 25 paths comes back
  // empty.
  if (!r.ok || r.at != bytes.size()) return {};
  return out;
}

std::vector<Clump> ParseGrass(std::span<const uint8_t> bytes) {
  Reader r{bytes};
  int32_t count = r.Get<int32_t>();
  std::vector<Clump> out;
  for (int32_t i = 0; r.ok && i < count; ++i) {
    Clump c;
    c.x = r.Get<float>(), c.y = r.Get<float>(), c.z = r.Get<float>(), c.blades = r.Get<int32_t>();
    out.push_back(c);
  }
  if (!r.ok || r.at != bytes.size()) return {};
  return out;
}

float RenderedHeight(const world::Terrain& t, float x, float z) {
  // Columns grow with x, but rows grow as z falls.
  float gx = (t.sizeX / 2 + x) / t.spacingX, gz = (t.sizeZ / 2 - z) / t.spacingZ;
  int c = std::clamp(int(std::floor(gx)), 0, t.columns - 2), r = std::clamp(int(std::floor(gz)), 0, t.rows - 2);
  float fx = gx - c, fz = gz - r;
  float h00 = t.At(c, r).y, h10 = t.At(c + 1, r).y, h01 = t.At(c, r + 1).y, h11 = t.At(c + 1, r + 1).y;
  // Each formula is the plane through one triangle's three corners. With fx 0.25 and fz 0.5 the
  // sum is 0.75, so an odd cell uses h00, h10 and h01.
  if ((c + r) % 2 == 1) {  // diagonal from (c, r+1) to (c+1, r)
    if (fx + fz <= 1) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
    return h11 + (1 - fx) * (h01 - h11) + (1 - fz) * (h10 - h11);
  }
  if (fx >= fz) return h00 + fx * (h10 - h00) + fz * (h11 - h10);
  return h00 + fz * (h01 - h00) + fx * (h11 - h01);
}

float GroundHeight(const world::Terrain& t, float x, float z) {
  return std::max(RenderedHeight(t, x, z), t.GetTerrainHeight(x, z, 0) - 0.075f);
}

world::Vector3 ObjectPoint(const world::PlacedObject& o, const world::Model& m, world::Vector3 p) {
  float scale = o.height / (m.boundsMax.y - m.boundsMin.y);
  float c[3] = {(m.boundsMin.x + m.boundsMax.x) / 2, (m.boundsMin.y + m.boundsMax.y) / 2,
                (m.boundsMin.z + m.boundsMax.z) / 2};
  float q[3] = {(p.x - c[0]) * scale, (p.y - c[1]) * scale, (p.z - c[2]) * scale};
  float w[3];
  const float* r = o.orientation.m();
  // The point is a row vector multiplied by the upper 3x3 of the matrix; the box centre gives q =
  // 0 and lands on the object's position.
  for (int j = 0; j < 3; ++j) w[j] = q[0] * r[0 * 4 + j] + q[1] * r[1 * 4 + j] + q[2] * r[2 * 4 + j];
  return {w[0] + o.x, w[1] + o.y, w[2] + o.z};
}

const LoadedWorld& Loaded() {
  static const LoadedWorld* loaded = [] {
    auto* w = new LoadedWorld;
    EXPECT_TRUE(w->terrain.LoadTerrain(FileBytes("Data/Land.eld")));
    EXPECT_TRUE(w->tracks.LoadTracks(FileBytes("Data/Cam_Tracks.evd")));
    EXPECT_TRUE(w->map.ParseObjectMap(FileBytes("Data/Map.emp")));
    for (const world::ModelEntry& e : w->map.models) {
      world::Model m;
      EXPECT_TRUE(m.LoadModel(FileBytes("Models/" + e.modelFile))) << e.modelFile;
      if (e.animationFile != "none") {
        EXPECT_TRUE(m.LoadAnimation(FileBytes("Models/" + e.animationFile))) << e.animationFile;
      }
      // Added even when loading failed, so an object's model index still fits this list.
      w->models.push_back(std::move(m));
    }
    w->roads = ParseRoads(FileBytes("Data/Road.erd"));
    return w;
  }();
  return *loaded;
}

}  // namespace worldgen_test
