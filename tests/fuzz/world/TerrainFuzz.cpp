// Any bytes as a terrain file: refused with nothing built, or a mesh whose queries and patches stay
// inside the grid.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "world/Terrain.h"
#include "world/TerrainPatchGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto terrain = std::make_unique<world::Terrain>();
  if (!terrain->LoadTerrain(std::span<const uint8_t>(data, size))) {
    if (terrain->loaded()) __builtin_trap();
    return 0;
  }
  for (float x : {-1e30f, -5.0f, 0.0f, 12.5f, 1e30f}) {
    for (float z : {-1e30f, 0.0f, 3.0f, 1e30f}) terrain->GetTerrainHeight(x, z, 0);
  }
  world::TerrainPatchGrid grid;
  grid.terrain = terrain.get();
  grid.BuildPatchGeometry();
  return 0;
}
