/*
 * Places the sun's glow on the screen and draws it as one textured quad. DrawSun reads the world,
 * view and projection transforms and the viewport back from the device, so they must be set first;
 * Place turns them into a view angle, screen position and size, and DrawSun rewrites the quad from
 * these whenever the sun is in view. Blend and depth states are left to the caller.
 */
#include "scene/Sun.h"

#include <algorithm>
#include <cmath>

#include "gfx/D3dxMath.h"
#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "media/TextureTable.h"
#include "scene/ScreenQuad.h"
#include "world/VectorMath.h"
#include "world/WorldAssets.h"

namespace scene {
namespace {

constexpr float kDegreesPerRadian = 1 / world::kRadiansPerDegree;

struct Vector4 {
  float x, y, z, w;
};

Vector4 Transform(world::Vector3 p, const world::Matrix& m) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43, p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44};
}

}  // namespace

void Sun::CreateSunQuad(gfx::Device*, media::DeviceResources& pools) {
  pools.buffers.CreatePoolVertexBuffer(quad, media::kFvfScreen, 4);
  if (!FillStillQuad(pools, quad)) quad = -1;
}

// Also sets the sizes, angles and colour that Place and DrawSun read, so it must run before the
// first DrawSun.
void Sun::LoadSunTextures(world::WorldAssets& assets) {
  textures[0] = assets.LoadTexture("Texture\\", "corona.tga");
  textures[1] = assets.LoadTexture("Texture\\", "coronacircle.tga");
  textures[2] = assets.LoadTexture("Texture\\", "coronaringa.tga");
  textures[3] = assets.LoadTexture("Texture\\", "coronaringa.tga");
  baseSize = 0.35f;
  growth = 0.75f;
  growAngle = 22;
  maxAngle = 32;
  colour = {230, 180, 55};
}

SunPlacement Sun::Place(const world::Matrix& worldTransform, const world::Matrix& view,
                        const world::Matrix& projection) const {
  const float y = yaw * world::kRadiansPerDegree, p = pitch * world::kRadiansPerDegree;
  // Yaw 0 and pitch 0 point along +x; yaw turns towards +z and pitch lifts towards +y.
  const world::Vector3 sun{distance * std::cos(p) * std::cos(y), distance * std::sin(p),
                           distance * std::cos(p) * std::sin(y)};
  // Only the camera's turn counts: the sun is infinitely far away.
  world::Matrix turn = view;
  turn._41 = turn._42 = turn._43 = 0;
  world::Matrix m;
  gfx::MatrixMultiply(&m, &worldTransform, &turn);
  const Vector4 q = Transform(sun, m);

  SunPlacement out;
  // Distance off the view axis over depth along it: equal amounts give 45 degrees, beyond the
  // limit of 32.
  out.viewAngle = std::atan(std::sqrt(q.x * q.x + q.y * q.y) / q.z) * kDegreesPerRadian;
  // Behind the camera the angle comes out negative; a degenerate view gives no angle at all.
  if (!(out.viewAngle >= 0 && out.viewAngle <= maxAngle)) return out;
  out.visible = true;
  world::Matrix clip;
  gfx::MatrixMultiply(&clip, &m, &projection);
  const Vector4 c = Transform(sun, clip);
  // Maps -1 to 1 onto 0 to 1 across the viewport; y is flipped because screen y runs downwards.
  out.x = (c.x / c.w + 1) * 0.5f;
  out.y = (1 - c.y / c.w) * 0.5f;
  out.size = baseSize;
  // The glow swells towards the view's centre: 0.35 at 22 degrees, 0.725 at 11 and 1.1 at 0.
  if (out.viewAngle < growAngle) out.size = (growAngle - out.viewAngle) / growAngle * growth + baseSize;
  return out;
}

void Sun::DrawSun(gfx::Device* device, media::DeviceResources& pools, float brightness) {
  gfx::Viewport viewport;
  world::Matrix worldTransform, view, projection;
  device->GetViewport(&viewport);
  device->GetTransform(gfx::TransformState::World, &worldTransform);
  device->GetTransform(gfx::TransformState::View, &view);
  device->GetTransform(gfx::TransformState::Projection, &projection);
  const SunPlacement place = Place(worldTransform, view, projection);
  // Stored before the early return, so a frame without the sun replaces the last frame's result.
  placement = place;
  viewAngle = place.viewAngle;
  visible = place.visible;
  if (!visible) return;

  pools.textures.SetTexture(0, textures[0]);
  // Capped so a channel cannot spill into its neighbour: brightness 1.5 turns 230, 180, 55 into
  // 255, 255, 82.
  const auto channel = [&](int i) { return std::min(255u, uint32_t(brightness * float(colour[size_t(i)]))); };
  const gfx::Color color = 0xFF000000u | channel(0) << 16 | channel(1) << 8 | channel(2);
  uint8_t* data = pools.buffers.LockVertices(quad);
  if (data == nullptr) return;
  // The width factor 0.75 makes the glow square on a 4:3 viewport: at 800 x 600, size 0.4 gives
  // 240 by 240 pixels.
  media::WriteScreenQuad(reinterpret_cast<media::ScreenVertex*>(data), viewport, place.x - place.size * 0.5f * 0.75f,
                         place.y - place.size * 0.5f, place.size * 0.75f, place.size, color, 0, 0, 1, 1);
  pools.buffers.UnlockVertices(quad);
  pools.buffers.UseVertexBuffer(quad);
  device->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
}

}  // namespace scene
