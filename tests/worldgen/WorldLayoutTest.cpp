// Where things stand in the generated world, checked from the files as the program will read them:
// cameras and creatures above the ground and clear of trunks and the house, water above the ground
// along its whole ribbon, nothing solid or green in the water, the chimney where the smoke rises.
#include <algorithm>
#include <cmath>

#include "tests/worldgen/WorldFixture.h"

namespace worldgen_test {
namespace {

constexpr float kPi = 3.14159265f;

// The program's ribbon: 55 cross-sections per segment, widths of the on-curve points only.
struct RibbonPoint {
  float x, y, z;
  float halfWidth;
};
std::vector<RibbonPoint> Centreline(const RoadPath& p, int perSegment) {
  std::vector<RibbonPoint> out;
  int segments = int(p.points.size() - 1) / 3;
  for (int s = 0; s < segments; ++s) {
    for (int j = 0; j <= perSegment; ++j) {
      float u = float(j) / perSegment, a = 1 - u;
      const auto* q = &p.points[size_t(s) * 3];
      auto bz = [&](float RoadPath::Point::*f) {
        return a * a * a * (q[0].*f) + 3 * u * a * a * (q[1].*f) + 3 * u * u * a * (q[2].*f) + u * u * u * (q[3].*f);
      };
      out.push_back({bz(&RoadPath::Point::x), bz(&RoadPath::Point::y), bz(&RoadPath::Point::z),
                     q[0].width + u * (q[3].width - q[0].width)});
    }
  }
  return out;
}

// Distance from (x, z) to the nearest water edge of any ribbon (negative in the water).
float WaterEdgeDistance(float x, float z) {
  static const std::vector<std::vector<RibbonPoint>> lines = [] {
    std::vector<std::vector<RibbonPoint>> l;
    for (const RoadPath& p : Loaded().roads) l.push_back(Centreline(p, 200));
    return l;
  }();
  float best = 1e9f;
  for (const auto& line : lines)
    for (const RibbonPoint& r : line) best = std::min(best, std::hypot(r.x - x, r.z - z) - r.halfWidth);
  return best;
}

bool IsTree(const std::string& file) { return file.rfind("tree", 0) == 0; }

struct Trunk {
  world::Vector3 foot;
  float top;
  // The foliage as a standing cylinder round the trunk: from the leaf cards of the model.
  float crownRadius, crownBottom;
};
std::vector<Trunk> Trunks() {
  const LoadedWorld& w = Loaded();
  std::vector<Trunk> out;
  for (const world::PlacedObject& o : w.map.objects) {
    const world::Model& m = w.models[size_t(o.model)];
    if (!IsTree(w.map.models[size_t(o.model)].modelFile)) continue;
    world::Vector3 foot = ObjectPoint(o, m, {0, 0, 0});
    float scale = o.height / (m.boundsMax.y - m.boundsMin.y);
    float radius = 0, bottom = 1e9f;
    for (const world::Mesh& mesh : m.meshes) {
      for (const world::FaceGroup& g : mesh.groups) {
        if (!g.alphaPass) continue;
        for (uint16_t c : g.corners) {
          const world::ModelVertex& v = mesh.renderVertices[c];
          radius = std::max(radius, std::hypot(v.x, v.z));
          bottom = std::min(bottom, v.y);
        }
      }
    }
    out.push_back({foot, foot.y + o.height, radius * scale, foot.y + bottom * scale});
  }
  return out;
}

TEST(CameraTracks, StayAboveTheGroundAndClearOfTrunksAndTheHouse) {
  const LoadedWorld& w = Loaded();
  std::vector<Trunk> trunks = Trunks();
  ASSERT_GE(trunks.size(), 30u);
  const world::PlacedObject* house = nullptr;
  for (const world::PlacedObject& o : w.map.objects)
    if (w.map.models[size_t(o.model)].modelFile == "house.EMD") house = &o;
  ASSERT_NE(house, nullptr);
  const world::Model& hm = w.models[size_t(house->model)];
  for (int i = 0; i < w.tracks.trackCount; ++i) {
    const world::Track& t = w.tracks.tracks[i];
    const float margin = t.excludeFromCamera ? 10.0f : 25.0f;
    float lowest = 1e9f;
    for (int s = 0; s < t.segmentCount; ++s) {
      for (int k = 0; k <= 150; ++k) {
        world::Vector3 p = world::TrackSet::SegmentPoint(t, s, k / 150.0f);
        lowest = std::min(lowest, p.y - GroundHeight(w.terrain, p.x, p.z));
        if (t.excludeFromCamera) continue;
        // Cameras stay over the ground and away from the rim, where the world ends.
        EXPECT_LT(std::fabs(p.x), 1150.0f) << "track " << i;
        EXPECT_LT(std::fabs(p.z), 1150.0f) << "track " << i;
        for (const Trunk& tr : trunks) {
          if (p.y > tr.top) continue;
          float d = std::hypot(p.x - tr.foot.x, p.z - tr.foot.z);
          ASSERT_GT(d, 40.0f) << "track " << i << " passes a trunk at " << tr.foot.x << ", " << tr.foot.z;
          // Grazing the outermost twigs is fine, flying through the leaves is not.
          ASSERT_FALSE(p.y > tr.crownBottom && d < 0.8f * tr.crownRadius)
              << "track " << i << " runs through the crown of the tree at " << tr.foot.x << ", " << tr.foot.z;
        }
        // Into the house's frame: the box of the model, scaled and turned as placed.
        const float* r = house->orientation.m();
        float dx = p.x - house->x, dy = p.y - house->y, dz = p.z - house->z;
        float scale = house->height / (hm.boundsMax.y - hm.boundsMin.y);
        float lx = (dx * r[0] + dy * r[1] + dz * r[2]) / scale, lz = (dx * r[8] + dy * r[9] + dz * r[10]) / scale;
        // Not only outside the house: far enough that it does not fill the whole picture.
        float halfX = (hm.boundsMax.x - hm.boundsMin.x) / 2 + 50, halfZ = (hm.boundsMax.z - hm.boundsMin.z) / 2 + 50;
        bool inside = std::fabs(lx) < halfX && std::fabs(lz) < halfZ && dy < house->height / 2 + 50;
        ASSERT_FALSE(inside) << "track " << i << " runs through or against the house";
      }
    }
    EXPECT_GE(lowest, margin) << "track " << i << " comes within " << lowest << " of the ground";
  }
}

TEST(CameraTracks, NeverFaceTheRimFromClose) {
  const LoadedWorld& w = Loaded();
  const float rim = w.terrain.sizeX / 2 - 30;  // where the strips of distant trees stand
  for (int i = 0; i < w.tracks.trackCount; ++i) {
    const world::Track& t = w.tracks.tracks[i];
    if (t.excludeFromCamera) continue;
    for (int s = 0; s < t.segmentCount; ++s) {
      const world::TrackKey& start = t.keys[3 * s];
      for (int k = 0; k < 100; ++k) {
        world::Vector3 p = world::TrackSet::SegmentPoint(t, s, k / 100.0f);
        world::Vector3 q = world::TrackSet::SegmentPoint(t, s, (k + 1) / 100.0f);
        // The camera faces along the path, or at the segment's target.
        float dx = q.x - p.x, dz = q.z - p.z;
        if (start.hasTarget) dx = start.target.x - p.x, dz = start.target.z - p.z;
        float len = std::hypot(dx, dz);
        if (len < 1e-3f) continue;
        dx /= len, dz /= len;
        float ahead = 1e9f;
        if (dx > 0) ahead = std::min(ahead, (rim - p.x) / dx);
        if (dx < 0) ahead = std::min(ahead, (-rim - p.x) / dx);
        if (dz > 0) ahead = std::min(ahead, (rim - p.z) / dz);
        if (dz < 0) ahead = std::min(ahead, (-rim - p.z) / dz);
        ASSERT_GT(ahead, 400.0f) << "track " << i << " looks at the edge of the world from " << p.x << ", " << p.z;
      }
    }
  }
}

TEST(CreatureLoops, KeepClearOfTrunks) {
  const LoadedWorld& w = Loaded();
  std::vector<Trunk> trunks = Trunks();
  for (int i = 0; i < w.tracks.trackCount; ++i) {
    const world::Track& t = w.tracks.tracks[i];
    if (!t.excludeFromCamera) continue;
    for (int s = 0; s < t.segmentCount; ++s) {
      for (int k = 0; k <= 150; ++k) {
        world::Vector3 p = world::TrackSet::SegmentPoint(t, s, k / 150.0f);
        for (const Trunk& tr : trunks) {
          if (p.y > tr.top) continue;
          float d = std::hypot(p.x - tr.foot.x, p.z - tr.foot.z);
          // Moths may flutter under the leaves; nothing flies into the wood.
          ASSERT_GT(d, 35.0f) << "loop " << i << " hits the trunk at " << tr.foot.x << ", " << tr.foot.z;
          if (i == 22) {
            ASSERT_FALSE(p.y > tr.crownBottom && d < 0.8f * tr.crownRadius)
                << "the birds fly through the crown of the tree at " << tr.foot.x << ", " << tr.foot.z;
          }
        }
      }
    }
  }
}

TEST(Water, SurfaceStaysAboveTheGroundAlongEveryRibbon) {
  const LoadedWorld& w = Loaded();
  ASSERT_EQ(w.roads.size(), 4u);
  for (size_t i = 0; i < w.roads.size(); ++i) {
    std::vector<RibbonPoint> line = Centreline(w.roads[i], 54);
    for (size_t k = 0; k + 1 < line.size(); ++k) {
      const RibbonPoint& p = line[k];
      const RibbonPoint& q = line[k + 1];
      float h = std::atan2(p.z - q.z, p.x - q.x);
      float sx = std::cos(h + kPi / 2), sz = std::sin(h + kPi / 2);
      for (int a = -10; a <= 10; ++a) {
        float f = a / 10.0f;
        float x = p.x + sx * f * p.halfWidth, z = p.z + sz * f * p.halfWidth;
        // Waves lower the surface by half a unit at most.
        ASSERT_LT(GroundHeight(w.terrain, x, z), p.y - 0.5f) << "ribbon " << i << " at " << x << ", " << z;
      }
    }
  }
}

TEST(Placement, NoTreeRockOrGrassInTheWater) {
  const LoadedWorld& w = Loaded();
  for (const Trunk& t : Trunks()) {
    EXPECT_GT(WaterEdgeDistance(t.foot.x, t.foot.z), 40.0f) << "tree at " << t.foot.x << ", " << t.foot.z;
    // On the ground, not floating.
    EXPECT_LE(t.foot.y, RenderedHeight(w.terrain, t.foot.x, t.foot.z) + 0.5f);
  }
  for (const world::PlacedObject& o : w.map.objects) {
    const std::string& f = w.map.models[size_t(o.model)].modelFile;
    if (f == "fern.EMD" || f == "shrub.EMD" || f == "stump.EMD" || f == "house.EMD") {
      EXPECT_GT(WaterEdgeDistance(o.x, o.z), 20.0f) << f << " at " << o.x << ", " << o.z;
    }
  }
  // Blades scatter up to 0.75 of a grid spacing round their clump's centre.
  const float reach = 0.75f * w.terrain.spacingX;
  for (const Clump& c : ParseGrass(FileBytes("Data/grass.egr"))) {
    EXPECT_GT(WaterEdgeDistance(c.x, c.z), reach) << "grass at " << c.x << ", " << c.z;
    EXPECT_LT(std::fabs(c.x) + reach, 1250.0f);
    EXPECT_LT(std::fabs(c.z) + reach, 1250.0f);
  }
}

TEST(Placement, ChimneyTopStandsWhereTheSmokeRises) {
  const LoadedWorld& w = Loaded();
  for (size_t i = 0; i < w.map.objects.size(); ++i) {
    const world::PlacedObject& o = w.map.objects[i];
    if (w.map.models[size_t(o.model)].modelFile != "house.EMD") continue;
    const world::Model& m = w.models[size_t(o.model)];
    // The chimney is the highest part of the house; its top face is the centre of the highest points.
    float top = m.boundsMax.y;
    world::Vector3 sum{0, 0, 0};
    int n = 0;
    for (const world::Mesh& mesh : m.meshes)
      for (const world::SourceVertex& v : mesh.vertices)
        if (v.position.y > top - 0.01f) sum = {sum.x + v.position.x, sum.y + v.position.y, sum.z + v.position.z}, ++n;
    ASSERT_GE(n, 3);
    world::Vector3 c = ObjectPoint(o, m, {sum.x / n, sum.y / n, sum.z / n});
    EXPECT_NEAR(c.x, -357.0f, 0.5f);
    EXPECT_NEAR(c.y, 199.0f, 0.5f);
    EXPECT_NEAR(c.z, -468.0f, 0.5f);
    // By the water, on dry ground.
    float edge = WaterEdgeDistance(o.x, o.z);
    EXPECT_GT(edge, 60.0f);
    EXPECT_LT(edge, 250.0f);
    return;
  }
  FAIL() << "no house in the map";
}

TEST(Placement, BridgeSpansTheRiver) {
  const LoadedWorld& w = Loaded();
  for (const world::PlacedObject& o : w.map.objects) {
    if (w.map.models[size_t(o.model)].modelFile != "bridge.EMD") continue;
    const world::Model& m = w.models[size_t(o.model)];
    world::Vector3 a = ObjectPoint(o, m, {m.boundsMin.x, 0, 0}), b = ObjectPoint(o, m, {m.boundsMax.x, 0, 0});
    world::Vector3 mid = ObjectPoint(o, m, {0, 0, 0});
    EXPECT_LT(WaterEdgeDistance(mid.x, mid.z), -10.0f) << "the middle is not over the water";
    EXPECT_GT(WaterEdgeDistance(a.x, a.z), 10.0f) << "an end stands in the water";
    EXPECT_GT(WaterEdgeDistance(b.x, b.z), 10.0f) << "an end stands in the water";
    // The deck's ends rest on the banks.
    EXPECT_NEAR(a.y, RenderedHeight(w.terrain, a.x, a.z), 12.0f);
    EXPECT_NEAR(b.y, RenderedHeight(w.terrain, b.x, b.z), 12.0f);
    return;
  }
  FAIL() << "no bridge in the map";
}

}  // namespace
}  // namespace worldgen_test
