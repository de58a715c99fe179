// The model's textures, buffers and its two drawing passes.
#include <algorithm>

#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "media/TextureTable.h"
#include "world/Model.h"
#include "world/VectorMath.h"

namespace world {
namespace {

using gfx::RenderState;
using gfx::TextureStageState;

// Any value other than 1 selects mirroring.
uint32_t Addressing(int wrap) { return wrap == 1 ? gfx::TextureAddress::Wrap : gfx::TextureAddress::Mirror; }

}  // namespace

void Model::LoadModelTextures(WorldAssets& assets) {
  for (ModelMaterial& m : materials) {
    // An unnamed material keeps slot -1, which DrawModel passes on as no texture.
    if (!m.textureName.empty()) m.texture = assets.LoadTexture("Texture\\", m.textureName);
  }
}

// Needs a loaded model. Meshes and groups with nothing to draw get no buffer and keep slot -1.
// Indices are copied once here, because animation moves vertices but never changes which ones a
// triangle uses.
void Model::CreateBuffers(media::DeviceResources& pools) {
  for (Mesh& mesh : meshes) {
    if (mesh.renderVertexCount == 0) continue;
    pools.buffers.CreatePoolVertexBuffer(mesh.vertexBuffer, media::kFvfModel, uint32_t(mesh.renderVertexCount));
    for (FaceGroup& g : mesh.groups) {
      if (g.triangleCount == 0) continue;
      g.indexBuffer = pools.buffers.CreatePoolIndexBuffer(uint32_t(g.corners.size()));
      // The size is in bytes: 2 triangles have 6 corners, so 12 bytes.
      pools.buffers.CopyIndices(g.indexBuffer, g.corners.data(), uint32_t(g.corners.size() * sizeof(uint16_t)));
    }
  }
  UploadVertices(pools);
}

// Copies each mesh's whole vertex array, so the first fill and every animated frame take the same
// path. CreateBuffers must have assigned the slots first.
void Model::UploadVertices(media::DeviceResources& pools) const {
  for (const Mesh& mesh : meshes) {
    if (mesh.renderVertexCount == 0) continue;
    pools.buffers.CopyVertices(mesh.vertexBuffer, mesh.renderVertices.data(),
                               uint32_t(mesh.renderVertices.size() * sizeof(ModelVertex)));
  }
}

// Draws every mesh's opaque groups before any blended group, so the blended ones mix with the
// model's solid parts already in the frame. The world matrix is the one left by the last transform
// setter, which lets one model be drawn at many places in turn.
void Model::DrawModel(gfx::Device* device, media::DeviceResources& pools, const FrustumPlanes& frustum) const {
  Matrix saved;
  device->GetTransform(gfx::TransformState::World, &saved);
  device->SetTransform(gfx::TransformState::World, &world);
  int previousMaterial = -2;  // no group drawn yet: the first sets its material
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // Alpha becomes texture alpha times diffuse alpha. The blend then weighs the new colour by
      // alpha and the old one by the rest: at 0.25, a quarter new and three quarters old.
      device->SetTextureStageState(0, TextureStageState::AlphaOp, gfx::TextureOp::Modulate);
      device->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::TextureArg::Texture);
      device->SetTextureStageState(0, TextureStageState::AlphaArg2, gfx::TextureArg::Diffuse);
      device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
      device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
      device->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
      device->SetRenderState(RenderState::AlphaTestEnable, gfx::kTrue);
      device->SetRenderState(RenderState::AlphaRef, uint32_t(alphaRef));
    }
    for (const Mesh& mesh : meshes) {
      // A mesh or group the full pool gave no slot draws nothing: selecting no slot would leave the
      // previous draw's buffers in place, and this mesh's indices do not fit those.
      if (mesh.renderVertexCount == 0 || mesh.vertexBuffer < 0) continue;
      if (cullMeshes) {
        Vector3 lo{}, hi{};
        bool first = true;
        // The frustum planes are in world space, so the box is moved there and wrapped in a new
        // axis-aligned box. A 2 by 2 square turned 45 degrees becomes about 2.83 wide: the test
        // may keep a hidden mesh but the wrapping never shrinks the box.
        for (const Vector3& c : BoxCorners(mesh.boundsMin, mesh.boundsMax)) {
          Vector3 p = TransformCoord(c, world);
          // The first corner seeds both ends; starting from zero would pull the world origin into
          // the box.
          lo = first ? p : Vector3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
          hi = first ? p : Vector3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
          first = false;
        }
        if (!BoxInFrustum(frustum, BoxCorners(lo, hi))) continue;
      }
      pools.buffers.UseVertexBuffer(mesh.vertexBuffer);
      for (const FaceGroup& g : mesh.groups) {
        if (g.alphaPass != (pass == 1) || g.triangleCount == 0 || g.indexBuffer < 0) continue;
        // The last material is remembered across meshes and passes, so state changes only when the
        // material does. With useMaterials off, the textures already set stay in use.
        if (useMaterials && g.material != previousMaterial) {
          // Material -1 means none: no texture, and repeat addressing.
          const ModelMaterial* m = g.material >= 0 ? &materials[g.material] : nullptr;
          pools.textures.SetTexture(0, m ? m->texture : -1);
          device->SetTextureStageState(0, TextureStageState::AddressU, Addressing(m ? m->wrapU : 1));
          device->SetTextureStageState(0, TextureStageState::AddressV, Addressing(m ? m->wrapV : 1));
          if (useSecondTexture) pools.textures.SetTexture(1, m ? m->secondTexture : -1);
          previousMaterial = g.material;
        }
        pools.buffers.UseIndexBuffer(g.indexBuffer);
        // Corners number the mesh's own vertices from 0, so every group passes the full vertex
        // count.
        device->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, uint32_t(mesh.renderVertexCount), 0,
                                     uint32_t(g.triangleCount));
      }
    }
    if (pass == 1) {
      // The earlier blend state is not saved: DestBlend ends as One, while SrcBlend and AlphaRef
      // keep this pass's values.
      device->SetRenderState(RenderState::AlphaTestEnable, gfx::kFalse);
      device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
      device->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
    }
  }
  // Mirror addressing and the second texture would otherwise carry over into whatever is drawn
  // next.
  device->SetTextureStageState(0, TextureStageState::AddressU, gfx::TextureAddress::Wrap);
  device->SetTextureStageState(0, TextureStageState::AddressV, gfx::TextureAddress::Wrap);
  pools.textures.SetTexture(1, -1);
  device->SetTransform(gfx::TransformState::World, &saved);
}

}  // namespace world
