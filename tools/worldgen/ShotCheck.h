// ShotCheck: watches each camera track the way the program will play it and says what is wrong
// with the picture, so that the generator can refuse a shot nobody would want to watch.
//
// The camera is moved exactly as the program moves it (by arc length, speeds between the keys,
// yaw and pitch turned smoothly toward the path ahead or the key's target) and, once a second of
// the shot, a small picture is ray-cast with the program's field of view against a plain stand-in
// of the world: the drawn terrain, the water surfaces, tree trunks and crowns, the triangles of the
// house, the bridge, the rocks and the rim's tree strips, and the small plants as cylinders. A
// moment of the shot is at fault when
//   - the sky fills most of the picture,
//   - one surface fills it (one object, the water, or ground right under the lens),
//   - rays run off the end of the terrain below the horizon (the edge of the world is seen), or
//   - the camera comes within a short distance of a model, the ground or the water.
// Owns its stand-in; built once per world, then read only.
#pragma once

#include <string>
#include <vector>

#include "tools/worldgen/LightMap.h"
#include "tools/worldgen/RiverCourse.h"
#include "tools/worldgen/TerrainGrid.h"
#include "tools/worldgen/Tracks.h"

namespace worldgen {

struct ShotLimits {
  double maxSky = 0.6;          // share of the picture
  double maxOneModel = 0.7;     // share of the picture taken by one object
  double maxWater = 0.55;       // share taken by the water (one flat, moving surface)
  double maxNearGround = 0.75;  // share taken by ground within 120 units of the lens
  double maxEdge = 0;           // share of rays that leave the terrain 3 degrees or more below the horizon
  double modelClearance = 20;   // the lens keeps at least this far from any model
  double groundClearance = 20;  // and from the ground and the water below it
};

struct ShotFault {
  double seconds = 0;  // into the shot
  std::string what;
};

class ShotScene {
 public:
  ShotScene(const TerrainGrid& terrain, const RiverCourses& rivers);

  void AddTree(const TreeCaster& tree);
  // A solid made of triangles (world positions, three per triangle).
  void AddSolid(std::vector<Vec3> triangles);
  // A small plant or stone: a vertical cylinder.
  void AddCylinder(Vec3 base, double radius, double height);

  // Everything wrong with a camera track, in the order it is seen; empty when the shot is good.
  std::vector<ShotFault> Check(const TrackData& track, const ShotLimits& limits = {}) const;

  // What one ray from eye along dir meets first: the surface's id (kSky, kWater, kGround, kEdge,
  // or 0.. for objects) and its distance.
  static constexpr int kSky = -1, kWater = -2, kGround = -3, kEdge = -4;
  int Cast(Vec3 eye, Vec3 dir, double* distance) const;

 private:
  struct Tree {
    TreeCaster caster;
    int id;
  };
  struct Solid {
    std::vector<Vec3> triangles;
    Vec3 centre;
    double radius;
    int id;
  };
  struct Cylinder {
    Vec3 base;
    double radius, height;
    int id;
  };
  double WaterAt(double x, double z) const;  // water level, or a large negative value on dry land
  double ObjectClearance(Vec3 eye) const;

  const TerrainGrid& terrain_;
  std::vector<float> water_;  // level per cell of kWaterCell units, -1e9 where dry
  std::vector<Tree> trees_;
  std::vector<Solid> solids_;
  std::vector<Cylinder> cylinders_;
  int nextId_ = 0;
};

}  // namespace worldgen
