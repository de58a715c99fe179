// World: the whole generated world, planned in one pass and turned into the archive's files.
//
// BuildWorld lays the rivers, cuts the terrain, sets down the house and the bridge, draws the
// camera tracks and the creature loops, plants trees, rocks, ferns, shrubs and grass where the
// plan leaves room, builds every model and animation, renders the light map and a top-down map, and
// watches every camera track through a ray-cast stand-in of the world (ShotCheck).
// It is a pure function: no clock, no environment, the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetkit/Image.h"
#include "tools/worldgen/Models.h"
#include "tools/worldgen/ObjectPlan.h"
#include "tools/worldgen/RiverCourse.h"
#include "tools/worldgen/ShotCheck.h"
#include "tools/worldgen/TerrainGrid.h"
#include "tools/worldgen/Tracks.h"

namespace worldgen {

struct WorldFile {
  std::string path;  // below the archive's root, '/' separated, e.g. "Data/Land.eld"
  std::vector<uint8_t> bytes;
};

struct GrassClump {
  Vec3 centre;
  int blades;
};

struct WorldPlan {
  RiverCourses rivers;
  TerrainGrid terrain;
  HouseShape house;
  Vec3 chimneyTop;  // in the world
  BridgeShape bridge;
  Vec3 bridgeCentre;
  double bridgeYaw = 0;
  std::vector<TrackData> tracks;
  std::vector<ModelEntry> models;
  std::vector<BuiltModel> built;  // one per distinct model file, in the order of first use
  std::vector<PlannedObject> objects;
  std::vector<GrassClump> grass;
};

struct TrackFault {
  int track;
  ShotFault fault;
};

struct World {
  WorldPlan plan;
  std::vector<WorldFile> files;
  assetkit::Image map;  // top-down picture of the plan
  std::vector<TrackFault> shotFaults;  // camera tracks not worth watching; the generator refuses them
};

World BuildWorld();

// The stand-in of the planned world that the camera tracks are checked against.
ShotScene MakeShotScene(const WorldPlan& plan);

}  // namespace worldgen
