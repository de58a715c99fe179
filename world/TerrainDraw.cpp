// The terrain's textures, buffers and two drawing passes.
#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "media/TextureTable.h"
#include "world/Terrain.h"
#include "world/TerrainChunks.h"

namespace world {
namespace {

using gfx::RenderState;

// Prepares one list for drawing. An empty list gets neither ranges nor a buffer, and DrawTerrain
// skips it by the same triangleCount test.
void Upload(media::DeviceResources& pools, TerrainTriangleList& list, const Terrain& terrain) {
  if (list.triangleCount == 0) return;
  // Must come before the copy: the sort reorders the vertices in place, and the ranges describe
  // that new order in the buffer.
  list.ranges = SortIntoChunks(list.vertices, terrain);
  pools.buffers.CreatePoolVertexBuffer(list.buffer, media::kFvfLit, uint32_t(list.vertices.size()));
  pools.buffers.CopyVertices(list.buffer, list.vertices.data(),
                                 uint32_t(list.vertices.size() * sizeof(TerrainDrawVertex)));
  // From here on the vertices are gone from the list, so later code has to go by triangleCount,
  // which stays set.
  list.vertices.clear();
  list.vertices.shrink_to_fit();
}

}  // namespace

void Terrain::LoadTerrainTextures(WorldAssets& assets) {
  // The layers cover the ground of nearly every shot, several times over where they blend.
  for (int l = 0; l < layerCount; ++l) {
    // A failed load leaves -1 in the layer, and loading goes on with the next one.
    layers[l].texture = assets.LoadTexture("Texture/Terra/", layers[l].name);
    if (layers[l].texture >= 0) assets.SampleOften(layers[l].texture);
  }
}

void Terrain::CreateBuffers(media::DeviceResources& pools) {
  for (int l = 0; l < layerCount; ++l) {
    Upload(pools, layerLists[l].opaque, *this);
    Upload(pools, layerLists[l].blend, *this);
  }
}

void Terrain::DrawTerrain(gfx::Device* device, media::DeviceResources& pools, const FrustumPlanes* frustum) const {
  // An unloaded terrain returns before any render state is touched.
  if (!loaded()) return;
  device->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
  device->SetRenderState(RenderState::ZWriteEnable, gfx::kTrue);
  device->SetVertexShader(media::kFvfLit);
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
  // All opaque lists go first, because the blend pass adds to the colour already in the frame.
  for (int l = 0; l < layerCount; ++l) {
    const TerrainTriangleList& list = layerLists[l].opaque;
    if (list.triangleCount == 0) continue;
    pools.textures.SetTexture(0, layerCount > 1 ? layers[l].texture : -1);
    pools.buffers.UseVertexBuffer(list.buffer);
    // With cullChunks off the null frustum makes DrawChunks draw every range.
    DrawChunks(device, list.ranges, cullChunks ? frustum : nullptr);
  }
  // The blend lists add each layer's share, weighted by vertex alpha, onto the black base.
  device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  // The frame keeps its full value: a colour of 0.8 at alpha 0.25 adds 0.2 to it.
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  for (int l = 0; l < layerCount; ++l) {
    const TerrainTriangleList& list = layerLists[l].blend;
    if (list.triangleCount == 0) continue;
    pools.textures.SetTexture(0, layers[l].texture);
    pools.buffers.UseVertexBuffer(list.buffer);
    DrawChunks(device, list.ranges, cullChunks ? frustum : nullptr);
  }
  // On return blending is on with source alpha / one, and depth writes are on.
  device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  device->SetRenderState(RenderState::ZWriteEnable, gfx::kTrue);
}

}  // namespace world
