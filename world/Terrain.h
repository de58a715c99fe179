// Terrain: the landscape's height grid, its ground layers and the triangle lists that draw them.
//
// LoadTerrain parses a Land image and builds, once, two triangle lists per layer: the opaque list
// (cells whose triangle corners share the owner's layer, plus the black base under every blended
// triangle) and the blend list (each layer's share of the triangles where layers meet, weighted by
// vertex alpha so that the weights sum to one at every corner). CreateBuffers puts the lists into
// the buffer pool, each list sorted block by block of cells (world/TerrainChunks.h); DrawTerrain draws
// them in two passes, leaving the blocks out of view out. GetTerrainHeight answers height queries.
//
// Call order: LoadTerrain, LoadTerrainTextures, CreateBuffers; then DrawTerrain every frame.
// Owns: the grid and the per-layer lists (filled at load, never resized after).
// Never draws anything from a refused file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/VertexFormats.h"
#include "world/Frustum.h"
#include "world/MathTypes.h"
#include "world/WorldAssets.h"

namespace gfx {
class Device;
}

namespace media {
struct DeviceResources;
}  // namespace media

namespace world {

struct TerrainVertex {
  int layer = 0;
  float x = 0, y = 0, z = 0;
  uint8_t grey = 255;
};

// One drawn vertex: position, normal, diffuse colour, one texture coordinate pair (36 bytes).
struct TerrainDrawVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
  float tu, tv;
};
static_assert(sizeof(TerrainDrawVertex) == media::VertexStride(media::kFvfLit));

struct TerrainLayer {
  std::string name;
  int texture = -1;  // texture table slot, -1 = none
};

// Triangles of one block of cells in a list's buffer (world/TerrainChunks.h).
struct TerrainRange {
  int firstTriangle = 0, triangleCount = 0;
  Vector3 boundsMin{}, boundsMax{};  // of the range's own vertices
};

struct TerrainTriangleList {
  int triangleCount = 0;
  int buffer = -1;  // buffer pool slot, -1 until CreateBuffers
  std::vector<TerrainDrawVertex> vertices;
  std::vector<TerrainRange> ranges;  // block by block, made by CreateBuffers
};

struct TerrainLayerLists {
  TerrainTriangleList opaque;
  TerrainTriangleList blend;
};

constexpr int kMaxTerrainLayers = 50;

class Terrain {
 public:
  bool uniformDiagonal = false;
  int textureRepeat = 3;
  int layerCount = 0;
  std::array<TerrainLayer, kMaxTerrainLayers> layers{};
  int columns = 0;
  int rows = 0;
  std::array<TerrainLayerLists, kMaxTerrainLayers> layerLists{};
  std::vector<TerrainVertex> vertices;
  float sizeX = 0, spacingX = 0, sizeZ = 0, spacingZ = 0;
  // False draws the blocks out of view too: what the culled draw must look like.
  bool cullChunks = true;

  // False for a refused image (more than 49 names, fewer than 2 vertices per axis, a vertex layer
  // without a name, or an image shorter than its counts); the terrain is then empty.
  bool LoadTerrain(std::span<const uint8_t> bytes);
  bool loaded() const { return columns > 0; }

  // Loads Texture/Terra/ + each layer's name; a layer whose file is missing keeps no texture.
  void LoadTerrainTextures(WorldAssets& assets);
  // Sorts every non-empty list into blocks, puts it into the buffer pool and drops the CPU copy.
  void CreateBuffers(media::DeviceResources& pools);
  // Pass 1 the opaque lists, pass 2 the blend lists added by vertex alpha, each without its blocks
  // outside the frustum (all of them without one). Leaves blending on with source alpha / one and
  // depth writes on.
  void DrawTerrain(gfx::Device* device, media::DeviceResources& pools, const FrustumPlanes* frustum = nullptr) const;

  // The ground height under (x, z) plus a small lift for the given level.
  float GetTerrainHeight(float x, float z, int level) const;

  const TerrainVertex& At(int c, int r) const { return vertices[size_t(r) * columns + c]; }
  Vector3 PositionAt(int c, int r) const;
  Vector3 NormalAt(int c, int r) const { return normals_[size_t(r) * columns + c]; }

  // True when cell (c, r) is split along the diagonal from (c, r+1) to (c+1, r).
  bool UsesLayoutA(int c, int r) const { return uniformDiagonal || (c + r) % 2 == 1; }

 private:
  void ComputeNormals();
  void BuildLists();
  void AppendTriangle(TerrainTriangleList& list, const int (&corners)[3][2],
                      const uint8_t (&alpha)[3], int cellC, int cellR);

  std::vector<Vector3> normals_;
};

// The corners of the two triangles of cell (c, r) in drawing order, as (column, row) pairs, and
// which corner owns each triangle (the cell's (c, r) when the triangle holds it, else (c+1, r+1)).
struct CellTriangles {
  int corner[2][3][2];
  int owner[2];  // which of the three corners owns each triangle
};
CellTriangles TrianglesOfCell(int c, int r, bool layoutA);

}  // namespace world
