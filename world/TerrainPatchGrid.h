// TerrainPatchGrid: the terrain drawn once more in patches with one texture stretched over the whole
// surface and multiplied onto the frame (the scene's shadow map).
//
// BuildPatches cuts the grid into patches and writes each patch's triangles once, sorted block by
// block of cells (world/TerrainChunks.h); DrawPatches draws the blocks in view of the patches whose
// boxes are in view. The grid never changes the terrain it points at.
// Call order: the terrain is loaded; BuildPatches; then DrawPatches every frame, after the terrain.
#pragma once

#include <vector>

#include "world/Frustum.h"
#include "world/Terrain.h"

namespace media {
struct DeviceResources;
}  // namespace media

namespace world {

struct TerrainPatch {
  int firstColumn = 0, firstRow = 0;
  int width = 0, height = 0;  // in cells
  float halfWidth = 0, halfDepth = 0;
  int triangleCount = 0;
  int buffer = -1;
  float minX = 0, maxZ = 0, maxX = 0, minZ = 0;
  Vector3 boundsMin, boundsMax;
  std::vector<TerrainDrawVertex> vertices;
  std::vector<TerrainRange> ranges;  // the patch's blocks of cells, made by BuildPatches
};

class TerrainPatchGrid {
 public:
  const Terrain* terrain = nullptr;
  int patchColumns = 0, patchRows = 0;
  std::vector<TerrainPatch> patches;
  int texture = -1;
  // False draws the blocks out of view of a patch in view too.
  bool cullChunks = true;

  // Builds the patches' geometry from the terrain (nothing for a terrain that did not load).
  void BuildPatchGeometry();
  // The geometry, then one pool buffer per patch.
  void BuildPatches(gfx::Device* device, media::DeviceResources& pools);
  // Multiplies the frame by the grid's texture over every patch in view; leaves blending off with
  // source alpha / one.
  void DrawPatches(gfx::Device* device, media::DeviceResources& pools, const FrustumPlanes& frustum) const;
};

}  // namespace world
