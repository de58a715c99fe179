// World: the whole generated world, planned in one pass and turned into the archive's files.
//
// BuildWorld lays the rivers, cuts the terrain, sets down the house and the bridge, draws the
// camera tracks and the creature loops, plants trees, rocks, ferns, shrubs and grass where the
// plan leaves room, builds every model and animation, and renders the light map and a top-down map.
// It is a pure function: no clock, no environment, the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetkit/Image.h"
#include "tools/worldgen/Models.h"
#include "tools/worldgen/ObjectPlan.h"
#include "tools/worldgen/RiverCourse.h"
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

struct World {
  WorldPlan plan;
  std::vector<WorldFile> files;
  assetkit::Image map;  // top-down picture of the plan
};

World BuildWorld();

}  // namespace worldgen
