// WorldPlanner: the steps BuildWorld takes to lay out the world, and the state they share.
//
// The steps run in a fixed order (house and bridge, terrain, tracks, trees, the small things, the rim,
// the creatures, the grass), each keeping clear of what the earlier ones put down: every track point
// and every obstacle is remembered here for the later steps to avoid. Internal to the generator.
#pragma once

#include <vector>

#include "tools/worldgen/LightMap.h"
#include "tools/worldgen/World.h"

namespace worldgen {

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

// A point on a river course by arc length, with its half-width and downstream direction.
Vec3 RiverPointAt(const RiverCourse& c, double along, double* halfWidth = nullptr, Vec3* tangent = nullptr);
// A point beside the river: `side` half-widths off the centre line (positive to the left of the
// flow), at a height above the water.
Waypoint Beside(const RiverCourse& c, double along, double side, double aboveWater, double speed);
// Points round a circle, its radius and height wobbling a little.
std::vector<Waypoint> Circle(double cx, double cz, double radius, int points, double startDeg, double height,
                             double speed, double wobble);
double DistanceToSegment2D(Vec3 p, Vec3 a, Vec3 b);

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

void PlaceHouseAndBridge(Planner& pl);
void BuildTerrain(Planner& pl);
void DrawTracks(Planner& pl);
void PlantTrees(Planner& pl, std::vector<TreeCaster>& casters);
void Scatter(Planner& pl);
void RimCards(Planner& pl);
void PlaceCreatures(Planner& pl);
void GrowGrass(Planner& pl);

}  // namespace worldgen
