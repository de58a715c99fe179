// Any bytes as a grass file: the clumps read are within the limits, and planting them on a small
// terrain stays bounded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "scene/GrassField.h"
#include "scene/SceneRandom.h"
#include "world/Terrain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scene::GrassField grass;
  grass.LoadGrassPatches(std::span<const uint8_t>(data, size));
  int64_t asked = 0;
  for (const scene::GrassPatch& p : grass.patches) {
    if (p.bladeCount < 0 || p.bladeCount > scene::GrassField::kMaxBladesPerPatch) __builtin_trap();
    asked += p.bladeCount;
  }
  if (asked > scene::GrassField::kMaxGrassBlades) __builtin_trap();
  world::Terrain terrain;
  terrain.sizeX = terrain.sizeZ = 2500;
  terrain.spacingX = terrain.spacingZ = 64.1f;
  scene::SceneRandom random;
  const int planted = grass.PlantBlades(terrain, random, true);
  if (planted > scene::GrassField::kMaxGrassBlades * 11 / 10 + 1) __builtin_trap();
  return 0;
}
