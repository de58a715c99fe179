// TerrainChunks: a triangle list of the terrain cut into square blocks of cells, so that a draw can
// leave the blocks out of view off the rasteriser.
//
// SortIntoChunks reorders a list once, at upload: triangles go block by block (blocks row by row),
// and inside a block they keep the list's own order. Every triangle of a list lies in one layer of
// the terrain and is depth tested against a surface that the opaque pass has already written, so no
// pixel sees two triangles of one list in a different order: the picture does not change.
// DrawChunks draws the blocks whose boxes are in view, neighbours in the buffer in one draw.
// Owns nothing; the ranges live in the list or patch they were made for, filled before the first frame.
#pragma once

#include <span>
#include <vector>

#include "world/Frustum.h"
#include "world/Terrain.h"

namespace gfx {
class Device;
}

namespace world {

// Cells along each side of a block: 5 x 5 blocks over the shipped 39 x 39 cells.
constexpr int kChunkCells = 8;

// Reorders the triangles of `vertices` (three per triangle) block by block and returns one range
// per block that holds any, in buffer order.
std::vector<TerrainRange> SortIntoChunks(std::vector<TerrainDrawVertex>& vertices, const Terrain& terrain);

// Draws the ranges in view from the selected vertex buffer, as triangle lists; a null frustum draws
// them all. Returns the triangles drawn.
int DrawChunks(gfx::Device* device, std::span<const TerrainRange> ranges, const FrustumPlanes* frustum);

}  // namespace world
