#include "tools/worldgen/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/assetkit/ImageWriters.h"
#include "tools/assetkit/Rng.h"
#include "tools/worldgen/ByteWriter.h"
#include "tools/worldgen/GrassPlan.h"
#include "tools/worldgen/LightMap.h"
#include "tools/worldgen/Shaders.h"
#include "tools/worldgen/WorldMap.h"

namespace worldgen {

namespace {

// The smoke of the house rises from this point; the house is placed to put its chimney there.
constexpr Vec3 kChimneyTop{-357, 199, -468};
constexpr double kHouseYaw = 90;  // long side along z, door toward the river in the east
constexpr double kCameraMargin = 30;

// The model list, in file order. Ten entries have no animation.
enum Entry {
  kTree100,
  kTree200,
  kTree300,
  kTree400,
  kTree500,
  kBgTrees,
  kFern,
  kShrub,
  kRock1,
  kRock2,
  kRock3,
  kRock4,
  kRock5,
  kStump,
  kHouse,
  kBridge,
  kMoth,
  kDragonfly,
  kBird,
  kTree100b,
  kBgTreesB,
  kEntryCount
};

struct Obstacle {
  Vec3 base;
  double radius;  // horizontal
  double top;     // world height of its top
};

Vec3 RiverPointAt(const RiverCourse& c, double along, double* halfWidth = nullptr, Vec3* tangent = nullptr) {
  const auto& s = c.samples;
  size_t i = 0;
  while (i + 2 < s.size() && s[i + 1].distance < along) ++i;
  double span = s[i + 1].distance - s[i].distance;
  double t = span > 0 ? Clamp((along - s[i].distance) / span, 0.0, 1.0) : 0.0;
  if (halfWidth) *halfWidth = Lerp(s[i].halfWidth, s[i + 1].halfWidth, t);
  if (tangent) *tangent = Normalize(Vec3{s[i + 1].p.x - s[i].p.x, 0, s[i + 1].p.z - s[i].p.z});
  return Lerp(s[i].p, s[i + 1].p, t);
}

// A point beside the river: `side` half-widths off the centre line (positive to the left of the
// flow), at a height above the water.
Waypoint Beside(const RiverCourse& c, double along, double side, double aboveWater, double speed) {
  double w;
  Vec3 t;
  Vec3 p = RiverPointAt(c, along, &w, &t);
  Vec3 left{-t.z, 0, t.x};
  Vec3 q = p + left * (side * w);
  return {q.x, q.z, p.y + aboveWater, speed, std::nullopt};
}

std::vector<Waypoint> Circle(double cx, double cz, double radius, int points, double startDeg, double height,
                             double speed, double wobble) {
  std::vector<Waypoint> w;
  for (int i = 0; i < points; ++i) {
    double a = (startDeg + 360.0 * i / points) * kDegToRad;
    double r = radius * (1 + wobble * std::sin(3 * a));
    w.push_back({cx + std::cos(a) * r, cz + std::sin(a) * r, height + wobble * 40 * std::cos(2 * a), speed,
                 std::nullopt});
  }
  return w;
}

double DistanceToSegment2D(Vec3 p, Vec3 a, Vec3 b) {
  double dx = b.x - a.x, dz = b.z - a.z;
  double len2 = dx * dx + dz * dz;
  double t = len2 > 0 ? Clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + dx * t), p.z - (a.z + dz * t));
}

struct Planner {
  WorldPlan& plan;
  std::vector<Vec3> trackSamples;  // every point of every track, for clearances
  std::vector<Obstacle> obstacles;  // trunks, rocks, house, bridge
  Vec3 houseCentre;                 // footprint centre on the ground
  DirtPath path;
  std::vector<Vec3> bridgeEnds;

  explicit Planner(WorldPlan& p) : plan(p) {}

  double Ground(double x, double z) const { return plan.terrain.LowestHeight(x, z); }

  bool ClearOfTracks(Vec3 base, double radius, double top) const {
    for (const Vec3& s : trackSamples) {
      if (s.y > top + 40) continue;
      if (std::hypot(s.x - base.x, s.z - base.z) < radius) return false;
    }
    return true;
  }

  bool ClearOfObstacles(Vec3 base, double radius) const {
    for (const Obstacle& o : obstacles) {
      if (std::hypot(o.base.x - base.x, o.base.z - base.z) < o.radius + radius) return false;
    }
    return true;
  }

  double DistanceToPath(Vec3 p) const {
    double best = 1e30;
    for (size_t i = 0; i + 1 < path.points.size(); ++i)
      best = std::min(best, DistanceToSegment2D(p, path.points[i], path.points[i + 1]));
    return best;
  }

  int AddObject(PlannedObject o) {
    plan.objects.push_back(o);
    return int(plan.objects.size() - 1);
  }
};

void PlaceHouseAndBridge(Planner& pl) {
  WorldPlan& plan = pl.plan;
  BuiltModel house = MakeHouse(plan.house);
  Vec3 lo, hi;
  house.model.Bounds(lo, hi);
  Mat3 r = YawMatrix(kHouseYaw);
  // The anchor (floor centre) follows from where the chimney must stand.
  Vec3 anchor = kChimneyTop - r.Apply(plan.house.chimneyTop - house.anchor);
  plan.chimneyTop = kChimneyTop;
  pl.houseCentre = anchor;
  plan.built.push_back(std::move(house));

  // The bridge crosses where the river narrows above the house.
  const RiverCourse& main = plan.rivers.main;
  RiverNearest n = NearestOnCourse(main, -165, -280);
  Vec3 across{-n.tangent.z, 0, n.tangent.x};
  plan.bridgeCentre = {n.point.x, n.water + 14, n.point.z};
  plan.bridgeYaw = std::atan2(across.z, across.x) / kDegToRad;
  plan.bridge.length = 190;
  for (double side : {-1.0, 1.0}) {
    pl.bridgeEnds.push_back(plan.bridgeCentre + across * (side * plan.bridge.length / 2));
  }
  std::sort(pl.bridgeEnds.begin(), pl.bridgeEnds.end(), [](Vec3 a, Vec3 b) { return a.x < b.x; });

  // Trodden ground from the door down to the bridge and on into the meadow beyond it.
  Vec3 door = anchor + r.Apply({0, 0, -(plan.house.depth / 2 + 10)});
  pl.path.points = {door, door + Vec3{40, 0, 60}, pl.bridgeEnds[0], pl.bridgeEnds[1],
                    pl.bridgeEnds[1] + Vec3{120, 0, -20}, pl.bridgeEnds[1] + Vec3{260, 0, 30}};
  pl.path.halfWidth = 34;
}

void BuildTerrain(Planner& pl) {
  WorldPlan& plan = pl.plan;
  std::vector<HousePad> pads;
  pads.push_back({pl.houseCentre.x, pl.houseCentre.z, 112, pl.houseCentre.y - 2});
  for (Vec3 e : pl.bridgeEnds) pads.push_back({e.x, e.z, 22, e.y - 4});
  plan.terrain = MakeTerrain(plan.rivers, pads, pl.path);
}

void DrawTracks(Planner& pl) {
  WorldPlan& plan = pl.plan;
  const TerrainGrid& g = plan.terrain;
  const RiverCourse& main = plan.rivers.main;
  Vec3 houseLook = pl.houseCentre + Vec3{0, 80, 0};
  Vec3 chimney = plan.chimneyTop;
  Vec3 pool = RiverPointAt(main, 1250);
  Vec3 oak{-430, g.RenderedHeight(-430, 180) + 240, 180};
  auto T = [](std::optional<Vec3> t) { return t; };
  std::vector<std::vector<Waypoint>> camera = {
      // 0: a push in toward the house from across the river.
      {{-40, -650, 95, 1.3, T(houseLook)}, {-150, -600, 75, 1.0, {}}},
      // 1: the long glide down the river from the north rim past the bridge.
      {{330, 1060, 160, 2.2, {}},
       {345, 780, 140, 2.4, {}},
       {300, 540, 120, 2.4, {}},
       {170, 320, 110, 2.2, {}},
       {0, 120, 100, 2.2, {}},
       {-120, -120, 95, 2.0, {}},
       {-170, -330, 100, 1.8, {}},
       {-150, -720, 130, 1.6, {}}},
      // 2: walking the path over the bridge toward the house.
      {{60, -330, 55, 1.4, {}}, {-80, -300, 60, 1.2, {}}, {-235, -265, 60, 1.2, T(houseLook)}, {-300, -370, 70, 1.0, {}}},
      // 3: rising from the pool's edge above the trees.
      {{240, 230, 35, 0.9, T(pool)}, {190, 190, 200, 1.3, {}}, {120, 120, 430, 1.0, {}}},
      // 4: down the side stream from the east.
      {{1020, -190, 110, 2.3, {}}, {760, -80, 100, 2.3, {}}, {520, 20, 90, 2.0, {}}, {300, 90, 80, 1.8, {}},
       {140, 170, 90, 1.5, {}}},
      // 5: round the great oak of the west meadow, looking at it.
      {{-430 + 330 * std::cos(5.2), 180 + 330 * std::sin(5.2), 130, 1.5, T(oak)},
       {-430 + 330 * std::cos(5.9), 180 + 330 * std::sin(5.9), 140, 1.5, T(oak)},
       {-430 + 330 * std::cos(0.6), 180 + 330 * std::sin(0.6), 150, 1.5, T(oak)},
       {-430 + 330 * std::cos(1.3), 180 + 330 * std::sin(1.3), 140, 1.5, {}},
       {-430 + 330 * std::cos(2.0), 180 + 330 * std::sin(2.0), 130, 1.5, {}}},
      // 6: low over the water past the house.
      {{-150, -380, 40, 1.5, {}}, {-200, -520, 38, 1.3, {}}, {-150, -700, 45, 1.4, {}}, {-100, -880, 55, 1.6, {}}},
      // 7: high over the valley from the south.
      {{-50, -1000, 360, 3.0, {}}, {120, -350, 320, 3.75, {}}, {220, 250, 300, 3.0, {}}},
      // 8: along the wooded east slope.
      {{760, 560, 190, 2.0, {}}, {640, 260, 180, 2.0, {}}, {560, -80, 180, 2.0, {}}, {380, -380, 170, 1.8, {}}},
      // 9: drifting slowly along the house's front.
      {{-200, -680, 80, 0.8, T(chimney)}, {-215, -560, 70, 0.7, T(houseLook)}, {-225, -420, 80, 0.8, {}}},
      // 10: skimming the meadow grass.
      {{420, 120, 32, 1.6, {}}, {260, 0, 30, 1.5, {}}, {80, -60, 32, 1.5, {}}, {-20, -160, 36, 1.4, {}}},
      // 11: down the west slope toward the house.
      {{-800, 300, 200, 2.2, {}}, {-720, -50, 180, 2.2, {}}, {-640, -380, 170, 2.0, {}},
       {-560, -720, 160, 1.8, T(houseLook)}, {-420, -820, 140, 1.6, {}}},
      // 12: over the pool from the north-east.
      {{600, 700, 150, 2.0, {}}, {430, 540, 110, 1.8, T(pool)}, {260, 470, 90, 1.6, {}}, {80, 430, 100, 1.6, {}}},
      // 13: from the house up the river.
      {{-240, -660, 70, 1.4, {}}, {-230, -430, 90, 1.6, {}}, {-130, -170, 100, 1.8, {}}, {20, 80, 110, 2.0, {}},
       {200, 330, 120, 2.0, {}}},
      // 14: where the stream runs into the river.
      {{300, -100, 80, 1.4, {}}, {150, 60, 70, 1.2, T(Vec3{75, 4, 150})}, {40, 200, 80, 1.2, {}}},
      // 15: following the river out to the south.
      {{-230, -620, 90, 1.8, {}}, {-120, -860, 90, 2.0, {}}, {-140, -1020, 110, 2.0, {}}},
      // 16: up from the bridge, looking back at the chimney.
      {{-40, -250, 50, 1.2, {}}, {-165, -285, 100, 1.0, T(chimney)}, {-270, -300, 150, 1.0, {}}},
      // 17: along the pine hillside under the north rim.
      {{900, 880, 260, 2.4, {}}, {600, 940, 240, 2.4, {}}, {280, 990, 220, 2.4, {}}, {-60, 950, 220, 2.2, {}},
       {-380, 880, 230, 2.2, {}}},
  };
  std::vector<Waypoint> glade = Circle(150, 0, 330, 6, 200, 150, 2.2, 0.08);
  glade.push_back(glade.front());  // 23: once round the glade

  for (auto& way : camera) plan.tracks.push_back(CameraTrack(g, way));

  // 18, 19: dragonflies darting over the pool and over the water below the bridge.
  double poolAt = 950, lowAt = 2010;
  std::vector<Waypoint> fly18 = {Beside(main, poolAt - 150, 0.5, 16, 3.75), Beside(main, poolAt + 20, 0.65, 22, 3.75),
                                 Beside(main, poolAt + 200, 0.2, 18, 3.75), Beside(main, poolAt + 60, -0.6, 24, 3.75),
                                 Beside(main, poolAt - 120, -0.3, 15, 3.75)};
  std::vector<Waypoint> fly19 = {Beside(main, lowAt - 200, 0.4, 15, 3.75), Beside(main, lowAt - 60, 0.6, 22, 3.75),
                                 Beside(main, lowAt + 100, 0.5, 18, 3.75), Beside(main, lowAt + 220, 0.1, 25, 3.75),
                                 Beside(main, lowAt + 120, -0.5, 17, 3.75), Beside(main, lowAt - 40, -0.6, 24, 3.75),
                                 Beside(main, lowAt - 180, -0.3, 16, 3.75)};
  // 20, 21: moths round the trunks of the great oak and of the birch by the house, under the leaves.
  Vec3 birch{-520, 0, -330};
  auto mothLoop = [&](Vec3 c, double radius, int points, double start, double above) {
    std::vector<Waypoint> w = Circle(c.x, c.z, radius, points, start, 0, 3.75, 0.15);
    for (size_t i = 0; i < w.size(); ++i) {
      w[i].height = g.MaxHeightAround(w[i].x, w[i].z, 20) + above + 25 * std::sin(i * 2.1);
    }
    return w;
  };
  std::vector<Waypoint> moth20 = mothLoop({-430, 0, 180}, 105, 7, 10, 75);
  std::vector<Waypoint> moth21 = mothLoop(birch, 90, 9, 80, 70);
  // 22: birds wheeling high over the valley, faster than anything else.
  std::vector<Waypoint> birds = Circle(40, -60, 620, 9, 30, 700, 6.0, 0.12);
  for (size_t i = 0; i < birds.size(); ++i) birds[i].speed = 6.0 + 0.3 * (0.5 + 0.5 * std::sin(i * 1.7));
  for (auto* loop : {&fly18, &fly19, &moth20, &moth21, &birds}) plan.tracks.push_back(CreatureLoop(*loop));
  plan.tracks.push_back(CameraTrack(g, glade));

  for (TrackData& t : plan.tracks) {
    if (!t.excludeFromCamera) Lift(t, g, kCameraMargin);
  }
  // The glade circle rests at its end for a while (the pause of a last key never starts a segment).
  plan.tracks.back().keys.back().pause = 30;
  // A handle of the slow drift by the house is marked nearly still; handles carry no speed.
  plan.tracks[9].keys[1].speed = 0.006;

  for (const TrackData& t : plan.tracks) {
    for (int s = 0; s < t.SegmentCount(); ++s)
      for (int i = 0; i <= 40; ++i) pl.trackSamples.push_back(t.Point(s, i / 40.0));
  }
}

struct TreeKind {
  int entry;
  double minScale, maxScale;
};

void PlantTrees(Planner& pl, std::vector<TreeCaster>& casters) {
  WorldPlan& plan = pl.plan;
  const TerrainGrid& g = plan.terrain;
  assetkit::Rng rng(5001);
  auto shapeOf = [&](int entry) -> const TreeShape& {
    int built = entry == kTree100b ? kTree100 : entry;
    return plan.built[size_t(built) + 1].tree;  // the house is built first
  };
  auto plant = [&](int entry, double x, double z, double scale, bool checkTracks) {
    TreeShape s = shapeOf(entry);
    double crown = s.crownRadius * scale, top = s.height * scale;
    Vec3 base{x, 0, z};
    if (checkTracks && !pl.ClearOfTracks(base, crown + 35, top)) return false;
    if (!pl.ClearOfObstacles(base, crown * 0.45)) return false;
    double foot = 1e30;
    for (int k = 0; k < 8; ++k) {
      double a = k * kPi / 4, r = s.trunkRadius * scale * 1.3;
      foot = std::min(foot, g.LowestHeight(x + std::cos(a) * r, z + std::sin(a) * r));
    }
    base.y = foot - 3;
    PlannedObject o;
    o.model = entry;
    o.anchor = base;
    o.scale = scale;
    o.orientation = YawMatrix(rng.Range(0, 360));
    o.animationClock = 0;
    pl.AddObject(o);
    pl.obstacles.push_back({base, crown * 0.45, base.y + top});
    TreeShape w = s;
    w.height *= scale;
    w.trunkRadius *= scale;
    w.crownBottom *= scale;
    w.crownRadius *= scale;
    w.crownCentre *= scale;
    casters.push_back({base, w});
    return true;
  };
  // Trees the tracks are drawn around: the great oak of the west meadow and the birches by the house.
  plant(kTree400, -430, 180, 1.0, false);
  plant(kTree300, -520, -330, 0.95, false);
  plant(kTree300, -470, -700, 0.85, false);
  int planted = 3;
  // Then the forest: conifers up the slopes, broadleaves lower down, birches near the water.
  std::vector<Vec3> candidates;
  for (double x = -1100; x <= 1100; x += 88)
    for (double z = -1100; z <= 1100; z += 88)
      candidates.push_back({x + rng.Range(-30, 30), 0, z + rng.Range(-30, 30)});
  for (size_t i = candidates.size(); i > 1; --i) std::swap(candidates[i - 1], candidates[rng.Int(0, int(i - 1))]);
  const TreeKind kinds[] = {{kTree100, 0.85, 1.1}, {kTree100b, 0.85, 1.1}, {kTree200, 0.8, 1.1},
                            {kTree300, 0.75, 1.05}, {kTree400, 0.8, 1.05}, {kTree500, 0.85, 1.1}};
  int pineTurn = 0;
  for (const Vec3& c : candidates) {
    if (planted >= 38) break;
    double edge = DistanceToWaterEdge(plan.rivers, c.x, c.z);
    if (edge < 90) continue;
    if (HorizontalDistance(c, pl.houseCentre) < 240 || HorizontalDistance(c, plan.bridgeCentre) < 170) continue;
    if (pl.DistanceToPath(c) < 70) continue;
    double h = g.RenderedHeight(c.x, c.z);
    Vec3 n = g.Normal(c.x, c.z);
    // Open meadow in the valley floor; woods on the slopes.
    if (h < 60 && rng.Chance(0.85)) continue;
    const TreeKind* kind;
    if (h > 230) {
      kind = rng.Chance(0.55) ? &kinds[(pineTurn++) % 2] : &kinds[2];
    } else if (h > 130) {
      double r = rng.Uniform();
      kind = r < 0.3 ? &kinds[(pineTurn++) % 2] : (r < 0.55 ? &kinds[3] : (r < 0.8 ? &kinds[4] : &kinds[5]));
    } else {
      kind = edge < 220 && rng.Chance(0.4) ? &kinds[3] : (rng.Chance(0.5) ? &kinds[4] : &kinds[5]);
    }
    if (n.y < 0.7) continue;
    double scale = rng.Range(kind->minScale, kind->maxScale);
    if (plant(kind->entry, c.x, c.z, scale, true)) ++planted;
  }
  if (planted < 38) std::fprintf(stderr, "worldgen: only %d trees found room\n", planted);
}

void Scatter(Planner& pl) {
  WorldPlan& plan = pl.plan;
  const TerrainGrid& g = plan.terrain;
  const RiverCourse& main = plan.rivers.main;
  assetkit::Rng rng(6001);
  // Rocks along the banks, half in the mud.
  int rocks = 0;
  double total = main.samples.back().distance;
  for (int attempt = 0; rocks < 14 && attempt < 2000; ++attempt) {
    double along = rng.Range(150, total - 150);
    double side = rng.Chance(0.5) ? 1 : -1;
    double w;
    Vec3 t;
    Vec3 p = RiverPointAt(main, along, &w, &t);
    Vec3 left{-t.z, 0, t.x};
    Vec3 at = p + left * (side * (w + rng.Range(8, 40)));
    if (HorizontalDistance(at, plan.bridgeCentre) < 130 || HorizontalDistance(at, pl.houseCentre) < 160) continue;
    if (DistanceToWaterEdge(plan.rivers, at.x, at.z) < 4) continue;
    if (!pl.ClearOfObstacles(at, 35) || !pl.ClearOfTracks(at, 40, at.y + 60)) continue;
    PlannedObject o;
    o.model = kRock1 + rocks % 5;
    o.scale = rng.Range(0.7, 1.5);
    at.y = g.LowestHeight(at.x, at.z);
    o.anchor = at;
    o.orientation = TiltMatrix(rng.Range(-8, 8), rng.Range(-8, 8)) * YawMatrix(rng.Range(0, 360));
    pl.AddObject(o);
    pl.obstacles.push_back({at, 30 * o.scale, at.y + 40 * o.scale});
    ++rocks;
  }
  // Stumps in the meadow by the house and beside the path.
  Vec3 stumps[2] = {pl.houseCentre + Vec3{-40, 0, 170}, pl.bridgeEnds[1] + Vec3{150, 0, 60}};
  for (Vec3 s : stumps) {
    PlannedObject o;
    o.model = kStump;
    o.scale = 1.0;
    s.y = g.LowestHeight(s.x, s.z) - 2;
    o.anchor = s;
    o.orientation = YawMatrix(rng.Range(0, 360));
    pl.AddObject(o);
    pl.obstacles.push_back({s, 30, s.y + 35});
  }
  // Ferns and shrubs under and beside the trees.
  int ferns = 0, shrubs = 0;
  std::vector<Vec3> trees;
  for (const PlannedObject& o : plan.objects)
    if (o.model <= kTree500 || o.model == kTree100b) trees.push_back(o.anchor);
  for (int attempt = 0; (ferns < 12 || shrubs < 10) && attempt < 5000; ++attempt) {
    Vec3 t = trees[size_t(rng.Int(0, int(trees.size()) - 1))];
    double a = rng.Range(0, 2 * kPi), r = rng.Range(60, 180);
    Vec3 at{t.x + std::cos(a) * r, 0, t.z + std::sin(a) * r};
    if (std::fabs(at.x) > 1100 || std::fabs(at.z) > 1100) continue;
    if (DistanceToWaterEdge(plan.rivers, at.x, at.z) < 45 || pl.DistanceToPath(at) < 50) continue;
    if (HorizontalDistance(at, pl.houseCentre) < 170) continue;
    if (g.Normal(at.x, at.z).y < 0.75) continue;
    bool fern = ferns < 12 && (shrubs >= 10 || rng.Chance(0.55));
    double radius = fern ? 45 : 70;
    if (!pl.ClearOfObstacles(at, radius * 0.5) || !pl.ClearOfTracks(at, radius + 10, 160)) continue;
    PlannedObject o;
    o.model = fern ? kFern : kShrub;
    o.scale = fern ? rng.Range(0.9, 1.3) : rng.Range(0.8, 1.15);
    at.y = g.LowestHeight(at.x, at.z) - 2;
    o.anchor = at;
    o.orientation = YawMatrix(rng.Range(0, 360));
    pl.AddObject(o);
    pl.obstacles.push_back({at, radius * 0.5 * o.scale, at.y + 100});
    (fern ? ferns : shrubs)++;
  }
}

void RimCards(Planner& pl) {
  WorldPlan& plan = pl.plan;
  const TerrainGrid& g = plan.terrain;
  assetkit::Rng rng(7001);
  constexpr int kCards = 24;
  const double inset = 45;
  const double side = kTerrainSize - 2 * inset;
  for (int i = 0; i < kCards; ++i) {
    double t = (i + 0.5) * 4 * side / kCards;
    int edge = int(t / side);
    double f = t - edge * side - side / 2;
    double half = kTerrainHalf - inset;
    Vec3 at;
    double yaw;
    switch (edge) {
      case 0: at = {half, 0, f}, yaw = 0; break;
      case 1: at = {-f, 0, half}, yaw = 90; break;
      case 2: at = {-half, 0, -f}, yaw = 180; break;
      default: at = {f, 0, -half}, yaw = 270; break;
    }
    double scale = rng.Range(0.75, 1.0);
    // The strip's foot goes below the lowest ground along its width.
    Vec3 along = HeadingVector(yaw + 90);
    double low = 1e30;
    for (int k = -6; k <= 6; ++k) {
      Vec3 q = at + along * (k * 95 * scale);
      q.x = Clamp(q.x, -kTerrainHalf, kTerrainHalf);
      q.z = Clamp(q.z, -kTerrainHalf, kTerrainHalf);
      low = std::min(low, g.LowestHeight(q.x, q.z));
    }
    at.y = low - 15;
    PlannedObject o;
    o.model = i % 2 == 0 ? kBgTrees : kBgTreesB;
    o.scale = scale;
    o.anchor = at;
    o.orientation = YawMatrix(yaw + rng.Range(-6, 6));
    pl.AddObject(o);
  }
}

void PlaceCreatures(Planner& pl) {
  WorldPlan& plan = pl.plan;
  struct Flight {
    int entry, track, count;
    double scale;
  };
  const Flight flights[] = {{kDragonfly, 18, 2, 1.0}, {kDragonfly, 19, 2, 1.0}, {kMoth, 20, 3, 1.0},
                            {kMoth, 21, 3, 1.0},      {kBird, 22, 4, 1.0}};
  assetkit::Rng rng(8001);
  for (const Flight& f : flights) {
    const TrackData& t = plan.tracks[size_t(f.track)];
    for (int k = 0; k < f.count; ++k) {
      PlannedObject o;
      o.model = f.entry;
      o.scale = f.scale * rng.Range(0.9, 1.1);
      o.track = f.track;
      o.startSegment = (k * t.SegmentCount()) / f.count;
      // Birds fly as a loose flock, the insects spread round their loops.
      if (f.entry == kBird) o.trackOffset = {rng.Range(-30, 30), rng.Range(-20, 20), rng.Range(-30, 30)};
      o.anchor = t.keys[size_t(o.startSegment) * 3].position - o.trackOffset;
      o.orientation = Mat3{};
      o.animationClock = rng.Range(0, 400);
      pl.AddObject(o);
    }
  }
}

void GrowGrass(Planner& pl) {
  WorldPlan& plan = pl.plan;
  const TerrainGrid& g = plan.terrain;
  std::vector<int> counts = DrawBladeCounts(9001);
  assetkit::Rng rng(9002);
  const double reach = TerrainGrid::Spacing() * 0.75;  // blades scatter this far round a centre
  std::vector<Vec3> centres;
  std::vector<Vec3> trunks;
  for (const PlannedObject& o : plan.objects)
    if (o.track < 0 && o.model != kBgTrees && o.model != kBgTreesB) trunks.push_back(o.anchor);
  for (int attempt = 0; centres.size() < size_t(kGrassClumps) && attempt < 200000; ++attempt) {
    Vec3 c{rng.Range(-1050, 1050), 0, rng.Range(-1050, 1050)};
    double edge = DistanceToWaterEdge(plan.rivers, c.x, c.z);
    // Mostly the meadows of the valley floor, some up into the woods.
    if (edge < reach + 12 || edge > (rng.Chance(0.8) ? 420 : 900)) continue;
    if (HorizontalDistance(c, pl.houseCentre) < 150 || HorizontalDistance(c, plan.bridgeCentre) < 120) continue;
    if (pl.DistanceToPath(c) < 40) continue;
    if (g.Normal(c.x, c.z).y < 0.85) continue;
    bool clear = true;
    for (const Vec3& t : trunks) clear = clear && HorizontalDistance(t, c) > 45;
    for (const Vec3& o : centres) clear = clear && HorizontalDistance(o, c) > 70;
    if (!clear) continue;
    c.y = g.QueryHeight(c.x, c.z);
    centres.push_back(c);
  }
  for (size_t i = 0; i < centres.size(); ++i) plan.grass.push_back({centres[i], counts[i]});
}

std::vector<uint8_t> EncodeRoads(const RiverCourses& rivers) {
  ByteWriter w;
  w.U32(4);
  struct Layer {
    const RiverCourse* course;
    const char* texture;
    double tiling;
    int widths;
  };
  const Layer layers[] = {{&rivers.main, "water.tga", 80, 0},
                          {&rivers.main, "water3.tga", 50, 1},
                          {&rivers.stream, "water.tga", 80, 0},
                          {&rivers.stream, "water3.tga", 50, 1}};
  for (const Layer& l : layers) {
    w.U16(uint16_t(l.course->controls.size()));
    w.U16(0);
    w.String(l.texture);
    w.F32(l.tiling);
    w.I32(0);
    for (size_t i = 0; i < l.course->controls.size(); ++i) {
      Vec3 p = l.course->controls[i];
      w.F32(p.x);
      w.F32(p.y);
      w.F32(p.z);
      w.F32(l.course->widths[l.widths][i]);
    }
  }
  return w.Take();
}

std::vector<uint8_t> EncodeSkyBox() {
  ByteWriter w;
  w.I32(1);
  for (const char* face : {"bk", "ft", "rt", "lf", "up", "dn"}) {
    w.String(std::string("Texture/SkyBox/valley_day_") + face + ".jpg");
  }
  return w.Take();
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

World BuildWorld() {
  World world;
  WorldPlan& plan = world.plan;
  plan.rivers = MakeRiverCourses();
  Planner pl(plan);
  PlaceHouseAndBridge(pl);
  // Models in entry order after the house (built[0]); the list index of entry e is e + 1 for the
  // first nineteen distinct files.
  plan.built.push_back(MakePine("tree100", 620, 1.0, 1001));
  plan.built.push_back(MakePine("tree200", 430, 1.15, 1002));
  plan.built.push_back(MakeBroadleaf("tree300", "bark_birch.jpg", "birch_leaves.tga", 480, 125, 8, 5, 1003));
  plan.built.push_back(MakeBroadleaf("tree400", "bark_oak.jpg", "oak_leaves.tga", 520, 230, 26, 6, 1004));
  plan.built.push_back(MakeBroadleaf("tree500", "bark_oak.jpg", "oak_leaves.tga", 380, 160, 16, 5, 1005));
  plan.built.push_back(MakeBackgroundTrees());
  plan.built.push_back(MakeFern());
  plan.built.push_back(MakeShrub());
  plan.built.push_back(MakeRock("rock1", "rockred.jpg", 30, 0.55, 1101));
  plan.built.push_back(MakeRock("rock2", "rockgrey.jpg", 34, 0.6, 1102));
  plan.built.push_back(MakeRock("rock3", "rockred.jpg", 24, 0.8, 1103));
  plan.built.push_back(MakeRock("rock4", "rockgrey.jpg", 40, 0.45, 1104));
  plan.built.push_back(MakeRock("rock5", "rockgrey.jpg", 28, 0.7, 1105));
  plan.built.push_back(MakeStump());
  // The house is built[0]; the bridge needs its length, known now.
  plan.built.push_back(MakeBridge(plan.bridge));
  plan.built.push_back(MakeMoth());
  plan.built.push_back(MakeDragonfly());
  plan.built.push_back(MakeBird());
  // Entry -> built model. The house's slot comes first in `built`, so entry e < kHouse is at e + 1.
  auto builtFor = [&](int e) -> BuiltModel& {
    if (e == kTree100b) return plan.built[1];
    if (e == kBgTreesB) return plan.built[6];
    if (e == kHouse) return plan.built[0];
    if (e < kHouse) return plan.built[size_t(e) + 1];
    return plan.built[size_t(e)];
  };
  const int alphaRefs[kEntryCount] = {150, 150, 150, 150, 150, 150, 150, 150, 50, 50, 50,
                                      50,  50,  50,  100, 150, 150, 50,  50,  150, 150};
  for (int e = 0; e < kEntryCount; ++e) {
    BuiltModel& b = builtFor(e);
    ModelEntry m;
    m.model = b.model.name;
    m.animation = b.animation ? b.animation->name : "none";
    m.alphaRef = alphaRefs[e];
    b.model.Bounds(m.boundsMin, m.boundsMax);
    m.anchor = b.anchor;
    plan.models.push_back(m);
  }

  BuildTerrain(pl);
  DrawTracks(pl);

  // The house and the bridge first: everything else keeps clear of them.
  {
    PlannedObject house;
    house.model = kHouse;
    house.anchor = kChimneyTop - YawMatrix(kHouseYaw).Apply(plan.house.chimneyTop);
    house.orientation = YawMatrix(kHouseYaw);
    pl.AddObject(house);
    pl.obstacles.push_back({pl.houseCentre, 110, pl.houseCentre.y + 190});
    PlannedObject bridge;
    bridge.model = kBridge;
    bridge.anchor = plan.bridgeCentre;
    bridge.orientation = YawMatrix(plan.bridgeYaw);
    pl.AddObject(bridge);
    pl.obstacles.push_back({plan.bridgeCentre, 95, plan.bridgeCentre.y + 45});
  }
  std::vector<TreeCaster> trees;
  PlantTrees(pl, trees);
  Scatter(pl);
  RimCards(pl);
  PlaceCreatures(pl);
  GrowGrass(pl);

  // Files.
  std::vector<WorldFile>& f = world.files;
  f.push_back({"Data/Cam_Tracks.evd", EncodeTracks(plan.tracks)});
  f.push_back({"Data/Land.eld", plan.terrain.Encode()});
  f.push_back({"Data/Map.emp", EncodeMap(plan.models, plan.objects)});
  f.push_back({"Data/Road.erd", EncodeRoads(plan.rivers)});
  {
    std::vector<Vec3> centres;
    std::vector<int> counts;
    for (const GrassClump& c : plan.grass) centres.push_back(c.centre), counts.push_back(c.blades);
    f.push_back({"Data/grass.egr", EncodeGrass(centres, counts)});
  }
  f.push_back({"Data/SkyBox.esb", EncodeSkyBox()});
  for (const BuiltModel& b : plan.built) {
    f.push_back({"Models/" + b.model.name, b.model.Encode()});
    if (b.animation) f.push_back({"Models/" + b.animation->name, b.animation->Encode()});
  }
  f.push_back({"shaders/River.vsh", Bytes(RiverShaderText())});
  f.push_back({"shaders/grass.vsh", Bytes(GrassShaderText())});

  std::vector<BoxCaster> boxes;
  boxes.push_back({pl.houseCentre + Vec3{0, 70, 0}, {plan.house.length / 2 + 10, 75, plan.house.depth / 2 + 10},
                   kHouseYaw});
  assetkit::Image light = RenderLightMap(plan.terrain, trees, boxes, 1024);
  f.push_back({"Texture/Shadow.jpg", assetkit::EncodeJpeg(light, 92)});
  world.map = DrawWorldMap(plan, light);
  return world;
}

}  // namespace worldgen
