/*
 * Builds a second skin over the terrain, with one texture stretched across it, and multiplies that
 * texture onto the frame. The geometry reuses the terrain's positions, normals and cell splits, so
 * both surfaces coincide. BuildPatches makes the geometry, sorts it into blocks, uploads it and
 * drops the vertices; DrawPatches then tests the whole patch before its blocks. The terrain must
 * be loaded before building, or there are no patches.
 */
#include "world/TerrainPatchGrid.h"

#include "world/TerrainChunks.h"

#include <algorithm>

namespace world {
namespace {

// Coordinates close to the texture's border are moved to a value just inside 0 or 1.
constexpr float kLowEdge = 0.02f, kLowEdgeValue = 0.00048828125f;
constexpr float kHighEdge = 0.98f, kHighEdgeValue = 0.9995117f;

}  // namespace

void TerrainPatchGrid::BuildPatchGeometry() {
  patches.clear();
  if (!terrain || !terrain->loaded()) return;
  const Terrain& t = *terrain;
  // The patch size is taken from the terrain itself, so the rounded-up divisions below give one
  // patch: for 40 columns, (40 + 40 - 1) / 40 = 1.
  patchColumns = t.columns;
  patchRows = t.rows;
  int countX = (t.columns + patchColumns - 1) / patchColumns;
  int countZ = (t.rows + patchRows - 1) / patchRows;
  for (int j = 0; j < countZ; ++j) {
    for (int i = 0; i < countX; ++i) {
      TerrainPatch p;
      p.firstColumn = i * patchColumns;
      p.firstRow = j * patchRows;
      // Width and height count cells, one fewer than the vertices: 40 columns give a width of 39.
      p.width = std::min(patchColumns, t.columns - 1 - p.firstColumn);
      p.height = std::min(patchRows, t.rows - 1 - p.firstRow);
      if (p.width <= 0 || p.height <= 0) continue;
      // The texture spans patchColumns spacings, one more than the cells cover. With 40 evenly
      // spaced columns the last vertex therefore lies at u = 39 / 40 = 0.975.
      p.halfWidth = float(patchColumns) * t.spacingX / 2;
      p.halfDepth = float(patchRows) * t.spacingZ / 2;
      p.minX = -t.sizeX / 2 + float(p.firstColumn) * t.spacingX;
      p.maxZ = t.sizeZ / 2 - float(p.firstRow) * t.spacingZ;
      p.maxX = -t.sizeX / 2 + float(p.firstColumn + p.width + 1) * t.spacingX;
      p.minZ = t.sizeZ / 2 - float(p.firstRow + p.height + 1) * t.spacingZ;

      Vector3 first = t.PositionAt(p.firstColumn, p.firstRow);
      p.boundsMin = p.boundsMax = first;
      // Both ends are included, because a run of cells has one more vertex than it has cells.
      for (int r = p.firstRow; r <= p.firstRow + p.height; ++r) {
        for (int c = p.firstColumn; c <= p.firstColumn + p.width; ++c) {
          Vector3 v = t.PositionAt(c, r);
          p.boundsMin = {std::min(p.boundsMin.x, v.x), std::min(p.boundsMin.y, v.y),
                         std::min(p.boundsMin.z, v.z)};
          p.boundsMax = {std::max(p.boundsMax.x, v.x), std::max(p.boundsMax.y, v.y),
                         std::max(p.boundsMax.z, v.z)};
        }
      }

      auto u = [&](int c) { return (t.PositionAt(c, p.firstRow).x - p.minX) / (2 * p.halfWidth); };
      auto v = [&](int r) { return (p.maxZ - t.PositionAt(p.firstColumn, r).z) / (2 * p.halfDepth); };
      p.vertices.reserve(size_t(p.width) * p.height * 6);
      for (int r = p.firstRow; r < p.firstRow + p.height; ++r) {
        for (int c = p.firstColumn; c < p.firstColumn + p.width; ++c) {
          float uLeft = u(c), uRight = u(c + 1), vTop = v(r), vBottom = v(r + 1);
          // With 40 even columns, column 0 has u = 0 and is moved inside, while column 1 at 0.025
          // is past the low edge and stays.
          if (uLeft < kLowEdge) uLeft = kLowEdgeValue;
          if (vTop < kLowEdge) vTop = kLowEdgeValue;
          if (uRight > kHighEdge) uRight = kHighEdgeValue;
          if (vBottom > kHighEdge) vBottom = kHighEdgeValue;
          // Asking for the same split as the terrain keeps the two surfaces together; the other
          // diagonal would leave them apart on uneven cells.
          CellTriangles cell = TrianglesOfCell(c, r, t.UsesLayoutA(c, r));
          for (const auto& tri : cell.corner) {
            for (const auto& corner : tri) {
              int cc = corner[0], rr = corner[1];
              Vector3 pos = t.PositionAt(cc, rr);
              Vector3 n = t.NormalAt(cc, rr);
              uint8_t grey = t.At(cc, rr).grey;
              TerrainDrawVertex d;
              d.x = pos.x, d.y = pos.y, d.z = pos.z;
              d.nx = n.x, d.ny = n.y, d.nz = n.z;
              // Alpha is full at every vertex, since this skin is weighted by its colour alone.
              d.color = 0xFF000000u | uint32_t(grey) << 16 | uint32_t(grey) << 8 | grey;
              d.tu = cc == c ? uLeft : uRight;
              d.tv = rr == r ? vTop : vBottom;
              p.vertices.push_back(d);
            }
            p.triangleCount += 1;
          }
        }
      }
      patches.push_back(std::move(p));
    }
  }
}

}  // namespace world

#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "media/TextureTable.h"

namespace world {

void TerrainPatchGrid::BuildPatches(gfx::Device*, media::DeviceResources& pools) {
  BuildPatchGeometry();
  for (TerrainPatch& p : patches) {
    // The terrain pointer needs no check here: the loop has patches only if BuildPatchGeometry
    // found a loaded terrain.
    p.ranges = SortIntoChunks(p.vertices, *terrain);
    pools.buffers.CreatePoolVertexBuffer(p.buffer, media::kFvfLit, uint32_t(p.vertices.size()));
    pools.buffers.CopyVertices(p.buffer, p.vertices.data(),
                                   uint32_t(p.vertices.size() * sizeof(TerrainDrawVertex)));
    p.vertices.clear();
    p.vertices.shrink_to_fit();
  }
}

// Sets neither the vertex format nor the depth states, so the caller must have them in place, as
// DrawTerrain leaves them.
void TerrainPatchGrid::DrawPatches(gfx::Device* device, media::DeviceResources& pools,
                                   const FrustumPlanes& frustum) const {
  using gfx::RenderState;
  // The frame is multiplied by the texture: source zero, destination source colour.
  device->SetRenderState(RenderState::SrcBlend, gfx::Blend::Zero);
  // The result is frame colour times source colour: white leaves a pixel unchanged and black
  // darkens it fully.
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::SrcColor);
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  pools.textures.SetTexture(0, texture);
  for (const TerrainPatch& p : patches) {
    if (!BoxInFrustum(frustum, BoxCorners(p.boundsMin, p.boundsMax))) continue;
    pools.buffers.UseVertexBuffer(p.buffer);
    DrawChunks(device, p.ranges, cullChunks ? &frustum : nullptr);
  }
  // Blending ends switched off, unlike after DrawTerrain, but the factors return to the additive
  // pair that DrawTerrain also leaves.
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
  device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
}

}  // namespace world
