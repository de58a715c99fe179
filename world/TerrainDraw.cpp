// The terrain's textures, buffers and two drawing passes.
#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/TextureTable.h"
#include "world/Terrain.h"
#include "world/TerrainChunks.h"

namespace world {
namespace {

using gfx::RenderState;

void Upload(TerrainTriangleList& list, const Terrain& terrain) {
  if (list.triangleCount == 0) return;
  list.ranges = SortIntoChunks(list.vertices, terrain);
  media::bufferPool.CreatePoolVertexBuffer(list.buffer, media::kFvfLit, uint32_t(list.vertices.size()));
  media::bufferPool.CopyVertices(list.buffer, list.vertices.data(),
                                 uint32_t(list.vertices.size() * sizeof(TerrainDrawVertex)));
  list.vertices.clear();
  list.vertices.shrink_to_fit();
}

}  // namespace

void Terrain::LoadTerrainTextures(WorldAssets& assets) {
  for (int l = 0; l < layerCount; ++l) layers[l].texture = assets.LoadTexture("Texture/Terra/", layers[l].name);
}

void Terrain::CreateBuffers() {
  for (int l = 0; l < layerCount; ++l) {
    Upload(layerLists[l].opaque, *this);
    Upload(layerLists[l].blend, *this);
  }
}

void Terrain::DrawTerrain(gfx::Device* device, const FrustumPlanes* frustum) const {
  if (!loaded()) return;
  device->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
  device->SetRenderState(RenderState::ZWriteEnable, gfx::kTrue);
  device->SetVertexShader(media::kFvfLit);
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
  for (int l = 0; l < layerCount; ++l) {
    const TerrainTriangleList& list = layerLists[l].opaque;
    if (list.triangleCount == 0) continue;
    media::textureTable.SetTexture(0, layerCount > 1 ? layers[l].texture : -1);
    media::bufferPool.UseVertexBuffer(list.buffer);
    DrawChunks(device, list.ranges, cullChunks ? frustum : nullptr);
  }
  // The blend lists add each layer's share, weighted by vertex alpha, onto the black base.
  device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  for (int l = 0; l < layerCount; ++l) {
    const TerrainTriangleList& list = layerLists[l].blend;
    if (list.triangleCount == 0) continue;
    media::textureTable.SetTexture(0, layers[l].texture);
    media::bufferPool.UseVertexBuffer(list.buffer);
    DrawChunks(device, list.ranges, cullChunks ? frustum : nullptr);
  }
  device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  device->SetRenderState(RenderState::ZWriteEnable, gfx::kTrue);
}

}  // namespace world
