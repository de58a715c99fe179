/*
 * Simulates smoke in a fixed array and turns it into one triangle list per draw. Spawning fills a
 * dead slot, updating moves and ages the live ones, and drawing rebuilds the vertices from each
 * particle's age, so size and alpha are not accumulated between frames. The alive flag decides
 * which slots take part, and liveCount carries the number written over to the draw call. The
 * buffer must be created before the first draw.
 */
#include "scene/SmokeSystem.h"

#include <cmath>

#include "gfx/D3dxMath.h"
#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "media/TextureTable.h"

namespace scene {
namespace {

// In the units of age, tenths of a second, so the fade-in lasts a quarter of a second.
constexpr float kFadeInAge = 2.5f;

SmokeVertex TemplateVertex(float x, float y, float u, float v) {
  return {x, y, 0, 0, 0, 1, 0xFFFFFFFFu, u, v};
}

}  // namespace

SmokeSystem::SmokeSystem() {
  // Both triangles wind clockwise seen with y up, so culling treats the halves alike. v runs
  // downward: the top edge, y = 1, has v = 0.
  vertexTemplate = {TemplateVertex(-1, -1, 0, 1), TemplateVertex(-1, 1, 0, 0),
                    TemplateVertex(1, -1, 1, 1),  TemplateVertex(1, 1, 1, 0),
                    TemplateVertex(1, -1, 1, 1),  TemplateVertex(-1, 1, 0, 0)};
}

void SmokeSystem::InitSmoke(gfx::Device*, media::DeviceResources& pools) {
  pools.buffers.CreatePoolVertexBuffer(buffer, media::kFvfLit, 6 * kMaxSmokeParticles);
}

void SmokeSystem::DrawSmoke(gfx::Device* device, media::DeviceResources& pools, float yaw, float pitch) {
  using gfx::RenderState;
  using gfx::TextureStageState;
  // Particles are drawn in slot order, not by depth; with depth writes on, a near square drawn
  // first would hide those behind it.
  device->SetRenderState(RenderState::ZWriteEnable, gfx::kFalse);
  device->SetRenderState(RenderState::AlphaRef, 100);
  device->SetTextureStageState(0, TextureStageState::AlphaOp, gfx::TextureOp::Modulate);
  device->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::TextureArg::Texture);
  device->SetTextureStageState(0, TextureStageState::AlphaArg2, gfx::TextureArg::Diffuse);
  device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
  device->SetTextureStageState(0, TextureStageState::ColorOp, gfx::TextureOp::Modulate);
  device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TextureArg::Diffuse);
  // Cleared before the lock so that a failed lock skips the draw instead of reusing the last
  // frame's count.
  liveCount = 0;
  // Only the live particles are written and drawn: the rest of the buffer is not needed.
  if (uint8_t* data = pools.buffers.LockVerticesToReplace(buffer)) {
    WriteParticles(reinterpret_cast<SmokeVertex*>(data), yaw, pitch);
    pools.buffers.UnlockVertices(buffer);
  }
  if (liveCount > 0) {
    pools.buffers.UseVertexBuffer(buffer);
    pools.textures.SetTexture(0, texture);
    device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, uint32_t(2 * liveCount));
  }
  device->SetRenderState(RenderState::ZWriteEnable, gfx::kTrue);
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
  device->SetRenderState(RenderState::AlphaTestEnable, gfx::kFalse);
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
}

// Takes the first dead slot; when all are alive the request is dropped silently. The direction is
// not normalized, so its length scales the speed.
void SmokeSystem::SpawnSmoke(world::Vector3 position, world::Vector3 direction, float speed,
                             float startSize, float endSize, float lifetime, float peakAlpha,
                             float fadeOutAge) {
  for (SmokeParticle& p : particles) {
    if (p.alive) continue;
    p.position = position;
    p.direction = direction;
    p.speed = speed;
    p.startSize = startSize;
    p.endSize = endSize;
    p.size = startSize;
    p.lifetime = lifetime;
    p.peakAlpha = peakAlpha;
    p.fadeOutAge = fadeOutAge;
    p.age = 0;
    p.alive = true;
    return;
  }
}

void SmokeSystem::UpdateSmoke(float dt) {
  for (SmokeParticle& p : particles) {
    if (!p.alive) continue;
    p.position = p.position + p.direction * (p.speed * dt);
    p.age += dt;
    if (p.age > p.lifetime) p.alive = false;
  }
}

// With peak 200, fade-out at 10 and lifetime 20, age 1 gives 80, age 5 gives 200 and age 15 gives
// 100. The fade-in test comes first, so it wins even if fadeOutAge is below kFadeInAge.
uint32_t SmokeSystem::AlphaOf(const SmokeParticle& p) {
  float a;
  if (p.age < kFadeInAge) {
    a = p.age * p.peakAlpha / kFadeInAge;
  } else if (p.age > p.fadeOutAge) {
    float span = p.lifetime - p.fadeOutAge;
    a = span > 0 ? p.peakAlpha * (p.lifetime - p.age) / span : 0;
  } else {
    a = p.peakAlpha;
  }
  // Truncated into a byte; a value out of range (or undefined) must not wrap into the colour.
  if (!(a > 0)) return 0;
  if (a >= 255) return 255;
  return uint32_t(a);
}

int SmokeSystem::WriteParticles(SmokeVertex* out, float yaw, float pitch) {
  // Rotation about x by -pitch, then about y by (90 - yaw), as row-vector matrices.
  float ax = -pitch * world::kRadiansPerDegree, ay = (90 - yaw) * world::kRadiansPerDegree;
  float cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
  world::Matrix rx, ry;
  rx._22 = cx, rx._23 = sx, rx._32 = -sx, rx._33 = cx;
  ry._11 = cy, ry._13 = -sy, ry._31 = sy, ry._33 = cy;
  world::Matrix turn;
  gfx::MatrixMultiply(&turn, &rx, &ry);
  liveCount = 0;
  for (SmokeParticle& p : particles) {
    if (!p.alive) continue;
    // Linear in age: from 1 to 5 over a lifetime of 20, age 5 gives 2. The template spans -1 to 1,
    // so the square's side is twice this.
    p.size = p.lifetime != 0 ? p.startSize + (p.endSize - p.startSize) * p.age / p.lifetime : p.startSize;
    world::Matrix scale;
    scale._11 = p.size, scale._22 = p.size, scale._33 = 0;
    world::Matrix m;
    gfx::MatrixMultiply(&m, &scale, &turn);
    // Alpha goes in the top byte above white: 128 gives 0x80FFFFFF.
    const uint32_t color = AlphaOf(p) * 0x1000000u + 0xFFFFFFu;
    for (const SmokeVertex& t : vertexTemplate) {
      world::Vector3 pos = world::TransformNormal({t.x, t.y, t.z}, m) + p.position;
      world::Vector3 n = world::TransformNormal({t.nx, t.ny, t.nz}, m);
      *out++ = {pos.x, pos.y, pos.z, n.x, n.y, n.z, color, t.u, t.v};
    }
    liveCount += 1;
  }
  return liveCount;
}

}  // namespace scene
