// The world the build generated (its folder before packing, GLENMOOR_WORLD_DIR), read once for all
// tests of this binary, and small readers of our own for the two files the world readers do not
// cover (river paths and grass clumps).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "world/Model.h"
#include "world/ObjectMap.h"
#include "world/Terrain.h"
#include "world/TrackSet.h"

namespace worldgen_test {

// The bytes of one file of the world folder ('/' separated path); fails the test (empty span) when
// there is none.
std::span<const uint8_t> FileBytes(std::string_view path);

struct RoadPath {
  std::string texture;
  float tiling = 0;
  int32_t closed = 0;
  struct Point {
    float x, y, z, width;
  };
  std::vector<Point> points;
};
// Parses Data/Road.erd; empty on a malformed image.
std::vector<RoadPath> ParseRoads(std::span<const uint8_t> bytes);

struct Clump {
  float x, y, z;
  int32_t blades;
};
std::vector<Clump> ParseGrass(std::span<const uint8_t> bytes);

// The drawn ground height: cell diagonals alternate in a checkerboard.
float RenderedHeight(const world::Terrain& t, float x, float z);
// The higher of the drawn surface and the height query (without its lift).
float GroundHeight(const world::Terrain& t, float x, float z);

// Where a model-space point of an object ends up in the world (scaled to the object's height about
// the model's box centre, turned by its orientation, moved to its position).
world::Vector3 ObjectPoint(const world::PlacedObject& o, const world::Model& m, world::Vector3 p);

// The world's readers loaded from the generated files.
struct LoadedWorld {
  world::Terrain terrain;
  world::TrackSet tracks;
  world::ObjectMap map;
  std::vector<world::Model> models;  // one per map entry, loaded from its file
  std::vector<RoadPath> roads;
};
const LoadedWorld& Loaded();

}  // namespace worldgen_test
