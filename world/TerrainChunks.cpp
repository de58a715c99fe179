/*
 * Groups a triangle list into blocks of cells and later draws the blocks in view. Sorting rewrites
 * the vertices in place and returns ranges that follow each other without gaps. Drawing relies on
 * that to join visible neighbours, so the ranges must stay in order and match the uploaded
 * vertices.
 */
#include "world/TerrainChunks.h"

#include <algorithm>
#include <cmath>

#include "gfx/Device.h"

namespace world {
namespace {

// The block of the cell under a triangle's centre, which lies inside the triangle's own cell.
int ChunkOf(const TerrainDrawVertex* t, const Terrain& terrain, int chunksPerRow) {
  const float x = (t[0].x + t[1].x + t[2].x) / 3, z = (t[0].z + t[1].z + t[2].z) / 3;
  const auto cell = [](float v, int cells) { return std::clamp(int(std::floor(v)), 0, cells - 1); };
  const int c = cell((x + terrain.sizeX / 2) / terrain.spacingX, terrain.columns - 1);
  const int r = cell((terrain.sizeZ / 2 - z) / terrain.spacingZ, terrain.rows - 1);
  // With 39 cells a row there are 5 blocks, so the cell at column 17, row 9 falls into block 1 * 5
  // + 2 = 7.
  return (r / kChunkCells) * chunksPerRow + c / kChunkCells;
}

}  // namespace

std::vector<TerrainRange> SortIntoChunks(std::vector<TerrainDrawVertex>& vertices, const Terrain& terrain) {
  std::vector<TerrainRange> ranges;
  const size_t triangles = vertices.size() / 3;
  // Nothing to sort or no usable grid gives no ranges and leaves the vertices as they were. The
  // negated comparisons also turn away a spacing that is not a number.
  if (triangles == 0 || !terrain.loaded() || !(terrain.spacingX > 0) || !(terrain.spacingZ > 0)) return ranges;
  const int chunksPerRow = (terrain.columns - 1 + kChunkCells - 1) / kChunkCells;
  std::vector<std::pair<int, size_t>> order(triangles);
  for (size_t i = 0; i < triangles; ++i) order[i] = {ChunkOf(&vertices[3 * i], terrain, chunksPerRow), i};
  // Only the block number is compared, and the stable sort keeps the list's order within a block.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TerrainDrawVertex> sorted;
  sorted.reserve(vertices.size());
  int current = -1;
  for (const auto& [chunk, i] : order) {
    if (chunk != current) {
      // The box starts at the block's first vertex. Starting from zero would stretch it to the
      // origin.
      ranges.push_back({int(sorted.size() / 3), 0, {vertices[3 * i].x, vertices[3 * i].y, vertices[3 * i].z}, {}});
      ranges.back().boundsMax = ranges.back().boundsMin;
      current = chunk;
    }
    TerrainRange& range = ranges.back();
    for (size_t k = 0; k < 3; ++k) {
      const TerrainDrawVertex& v = vertices[3 * i + k];
      range.boundsMin = {std::min(range.boundsMin.x, v.x), std::min(range.boundsMin.y, v.y),
                         std::min(range.boundsMin.z, v.z)};
      range.boundsMax = {std::max(range.boundsMax.x, v.x), std::max(range.boundsMax.y, v.y),
                         std::max(range.boundsMax.z, v.z)};
      sorted.push_back(v);
    }
    ++range.triangleCount;
  }
  vertices.swap(sorted);
  return ranges;
}

int DrawChunks(gfx::Device* device, std::span<const TerrainRange> ranges, const FrustumPlanes* frustum) {
  int first = 0, count = 0, drawn = 0;
  const auto flush = [&] {
    if (count == 0) return;
    device->DrawPrimitive(gfx::PrimitiveType::TriangleList, uint32_t(3 * first), uint32_t(count));
    drawn += count;
    count = 0;
  };
  for (const TerrainRange& r : ranges) {
    if (frustum && !BoxInFrustum(*frustum, BoxCorners(r.boundsMin, r.boundsMax))) {
      // A hidden block ends the run: with blocks 0, 1 and 2 of ten triangles and block 1 hidden,
      // triangles 0 to 9 and 20 to 29 go out as two draws.
      flush();
      continue;
    }
    if (count == 0) first = r.firstTriangle;
    count += r.triangleCount;
  }
  flush();
  return drawn;
}

}  // namespace world
