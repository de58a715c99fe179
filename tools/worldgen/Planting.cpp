// Everything that grows or lies in the valley: trees, rocks, stumps, ferns and shrubs, the strips of
// distant trees on the rim, the creatures on their loops and the grass.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/assetkit/Rng.h"
#include "tools/worldgen/GrassPlan.h"
#include "tools/worldgen/WorldPlanner.h"

namespace worldgen {

struct TreeKind {
  int entry;
  double minScale, maxScale;
};

// Plants three fixed trees, then fills up from shuffled grid points. Each tree becomes an object,
// an obstacle for later planting and a shadow caster. Terrain, rivers, tracks and the built models
// must be ready before this runs.
void PlantTrees(Planner& pl, std::vector<TreeCaster>& casters) {
  WorldPlan& plan = pl.plan;
  const TerrainGrid& g = plan.terrain;
  assetkit::Rng rng(5001);
  auto shapeOf = [&](int entry) -> const TreeShape& {
    // Entry kTree100b has no build of its own and borrows the shape of kTree100. The other tree
    // entries must be numbered in the order they were built.
    int built = entry == kTree100b ? kTree100 : entry;
    return plan.built[size_t(built) + 1].tree;  // the house is built first
  };
  // Returns false before anything is added or drawn from rng when the spot is taken.
  auto plant = [&](int entry, double x, double z, double scale, bool checkTracks) {
    TreeShape s = shapeOf(entry);
    double crown = s.crownRadius * scale, top = s.height * scale;
    Vec3 base{x, 0, z};
    if (checkTracks && !pl.ClearOfTracks(base, crown + 35, top)) return false;
    // The same 0.45 of the crown radius is recorded as an obstacle below; change both together.
    if (!pl.ClearOfObstacles(base, crown * 0.45)) return false;
    double foot = 1e30;
    for (int k = 0; k < 8; ++k) {
      double a = k * kPi / 4, r = s.trunkRadius * scale * 1.3;
      // Takes the lowest ground at eight points round the trunk, so the downhill side does not
      // hang in the air on a slope. If the lowest is 50, the foot goes to 47.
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
    // The light map wants the shape in world units, so every length is scaled, not just the
    // height.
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
  // The fixed trees count toward the limit of 38, which leaves at most 35 for the forest.
  int planted = 3;
  // Then the forest: conifers up the slopes, broadleaves lower down, birches near the water.
  std::vector<Vec3> candidates;
  // 26 by 26 points, 88 apart and each moved by up to 30 per axis, so neighbours in a row or
  // column stay at least 28 apart.
  for (double x = -1100; x <= 1100; x += 88)
    for (double z = -1100; z <= 1100; z += 88)
      candidates.push_back({x + rng.Range(-30, 30), 0, z + rng.Range(-30, 30)});
  // Shuffles the points. Without this, the limit of 38 would be used up from the low x side of the
  // valley first.
  for (size_t i = candidates.size(); i > 1; --i) std::swap(candidates[i - 1], candidates[rng.Int(0, int(i - 1))]);
  const TreeKind kinds[] = {{kTree100, 0.85, 1.1}, {kTree100b, 0.85, 1.1}, {kTree200, 0.8, 1.1},
                            {kTree300, 0.75, 1.05}, {kTree400, 0.8, 1.05}, {kTree500, 0.85, 1.1}};
  // Moves on whenever one of the two pine entries is picked, even if the tree then finds no room,
  // so planted ones need not alternate strictly.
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
      // Of the trees between 130 and 230 high, 30 percent are pines, 25 percent kTree300, 25
      // percent kTree400 and 20 percent kTree500.
      double r = rng.Uniform();
      kind = r < 0.3 ? &kinds[(pineTurn++) % 2] : (r < 0.55 ? &kinds[3] : (r < 0.8 ? &kinds[4] : &kinds[5]));
    } else {
      // Within 220 of the water this gives 40 percent kTree300 and 30 percent each of the other
      // two; farther off, half and half.
      kind = edge < 220 && rng.Chance(0.4) ? &kinds[3] : (rng.Chance(0.5) ? &kinds[4] : &kinds[5]);
    }
    // Refuses ground steeper than about 45 degrees. The test stands after the draws for the kind,
    // so moving it up would change the random sequence for all later trees.
    if (n.y < 0.7) continue;
    double scale = rng.Range(kind->minScale, kind->maxScale);
    if (plant(kind->entry, c.x, c.z, scale, true)) ++planted;
  }
  if (planted < 38) std::fprintf(stderr, "worldgen: only %d trees found room\n", planted);
}

// Places rocks, stumps, then ferns and shrubs, each recorded as an obstacle for the next.
// PlantTrees must have run, since the undergrowth is placed round its trees.
void Scatter(Planner& pl) {
  WorldPlan& plan = pl.plan;
  const TerrainGrid& g = plan.terrain;
  const RiverCourse& main = plan.rivers.main;
  assetkit::Rng rng(6001);
  // Rocks along the banks, half in the mud.
  int rocks = 0;
  double total = main.samples.back().distance;
  // The cap on attempts ends the search when the banks have no room, with fewer rocks and no
  // message.
  for (int attempt = 0; rocks < 14 && attempt < 2000; ++attempt) {
    double along = rng.Range(150, total - 150);
    double side = rng.Chance(0.5) ? 1 : -1;
    double w;
    Vec3 t;
    Vec3 p = RiverPointAt(main, along, &w, &t);
    // The river's direction turned a quarter in the ground plane: (1, 0, 0) gives (0, 0, 1).
    Vec3 left{-t.z, 0, t.x};
    Vec3 at = p + left * (side * (w + rng.Range(8, 40)));
    if (HorizontalDistance(at, plan.bridgeCentre) < 130 || HorizontalDistance(at, pl.houseCentre) < 160) continue;
    // The point was set off from the main river only; a bend or other water may still be too near.
    if (DistanceToWaterEdge(plan.rivers, at.x, at.z) < 4) continue;
    if (!pl.ClearOfObstacles(at, 35) || !pl.ClearOfTracks(at, 40, at.y + 60)) continue;
    PlannedObject o;
    // Cycles through five entries that must be numbered in a row from kRock1. Of 14 rocks the
    // first four kinds get three each and the fifth two.
    o.model = kRock1 + rocks % 5;
    o.scale = rng.Range(0.7, 1.5);
    at.y = g.LowestHeight(at.x, at.z);
    o.anchor = at;
    // The tilt comes first and the yaw second, so the rock leans in its own frame and is then
    // turned.
    o.orientation = TiltMatrix(rng.Range(-8, 8), rng.Range(-8, 8)) * YawMatrix(rng.Range(0, 360));
    pl.AddObject(o);
    pl.obstacles.push_back({at, 30 * o.scale, at.y + 40 * o.scale});
    ++rocks;
  }
  // Stumps in the meadow by the house and beside the path.
  Vec3 stumps[2] = {pl.houseCentre + Vec3{-40, 0, 170}, pl.bridgeEnds[1] + Vec3{150, 0, 60}};
  // The stumps skip the clearance tests, but are recorded so that ferns and shrubs keep away.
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
    // With one kind full the other is forced. The loop runs only while one is short, so neither
    // passes its limit.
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
  const double side = kTerrainSize - 2 * 30;
  for (int i = 0; i < kCards; ++i) {
    // Every other strip stands a little further in, so the forest edge has depth and the strips
    // overlap instead of meeting in a line.
    const double inset = i % 2 == 0 ? 30 : 70;
    // Spreads the strips evenly along the square's outline, six to an edge. With a side of 2440
    // the step is about 407, and the first strip has f near -1017.
    double t = (i + 0.5) * 4 * side / kCards;
    int edge = int(t / side);
    double f = t - edge * side - side / 2;
    double half = kTerrainHalf - inset;
    Vec3 at;
    double yaw;
    switch (edge) {
      // The four cases follow the outline round without a jump, and each yaw points the model's +X
      // out of the valley.
      case 0: at = {half, 0, f}, yaw = 0; break;
      case 1: at = {-f, 0, half}, yaw = 90; break;
      case 2: at = {-half, 0, -f}, yaw = 180; break;
      default: at = {f, 0, -half}, yaw = 270; break;
    }
    double scale = rng.Range(0.9, 1.15);
    // The strip's foot goes below the lowest ground along its width.
    Vec3 along = HeadingVector(yaw + 90);
    double low = 1e30;
    // Thirteen samples reach 570 times the scale to either side. Near a corner that runs past the
    // terrain, hence the clamping.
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

// The tracks must be planned first, as the flights pick them by index.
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
      // Spaces the creatures evenly by whole segments: four on a track of 12 start at 0, 3, 6 and
      // 9.
      o.startSegment = (k * t.SegmentCount()) / f.count;
      // Birds fly as a loose flock, the insects spread round their loops.
      if (f.entry == kBird) o.trackOffset = {rng.Range(-30, 30), rng.Range(-20, 20), rng.Range(-30, 30)};
      // Each segment begins three keys after the last, so segment 4 starts at key 12.
      o.anchor = t.keys[size_t(o.startSegment) * 3].position - o.trackOffset;
      o.orientation = Mat3{};
      o.animationClock = rng.Range(0, 400);
      pl.AddObject(o);
    }
  }
}

// Runs after the other planting, because it keeps clear of what already stands in plan.objects.
void GrowGrass(Planner& pl) {
  WorldPlan& plan = pl.plan;
  const TerrainGrid& g = plan.terrain;
  std::vector<int> counts = DrawBladeCounts(9001);
  assetkit::Rng rng(9002);
  const double reach = TerrainGrid::Spacing() * 0.75;  // blades scatter this far round a centre
  std::vector<Vec3> centres;
  std::vector<Vec3> trunks;
  // Despite the name, this takes in rocks, stumps, ferns and shrubs too; only objects on tracks
  // and the rim strips are left out.
  for (const PlannedObject& o : plan.objects)
    if (o.track < 0 && o.model != kBgTrees && o.model != kBgTreesB) trunks.push_back(o.anchor);
  for (int attempt = 0; centres.size() < size_t(kGrassClumps) && attempt < 200000; ++attempt) {
    Vec3 c{rng.Range(-1050, 1050), 0, rng.Range(-1050, 1050)};
    // The outer limit is drawn anew for each point: one 600 from the water passes one time in
    // five.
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
  // The counts were drawn for the full number of clumps. If fewer found room, the rest go unused
  // and the blade totals fall short.
  for (size_t i = 0; i < centres.size(); ++i) plan.grass.push_back({centres[i], counts[i]});
}

}  // namespace worldgen
