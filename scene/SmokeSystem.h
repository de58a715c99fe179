// SmokeSystem: chimney smoke, a fixed pool of camera-facing textured squares that grow, drift
// upward and fade in and out.
//
// The scene spawns at most one particle per frame and advances the pool every frame; DrawSmoke writes
// every live particle into one vertex buffer and draws them with one call (unsorted).
// Call order: InitSmoke once with the device; then per frame SpawnSmoke (sometimes), UpdateSmoke,
// DrawSmoke. Owns: the pool (1500 particles) and the buffer slot. Never allocates after InitSmoke.
// Units: time in tenths of a second, sizes in world units, alpha 0 to 255.
#pragma once

#include <array>
#include <cstdint>

#include "media/VertexFormats.h"
#include "world/MathTypes.h"
#include "world/VectorMath.h"

namespace gfx {
class Device;
}

namespace media {
struct DeviceResources;
}  // namespace media

namespace scene {

struct SmokeParticle {
  world::Vector3 position;
  float speed = 0;
  world::Vector3 direction;
  bool alive = false;
  float age = 0;
  float lifetime = 0;
  float peakAlpha = 0;
  float fadeOutAge = 0;
  float size = 0;
  float startSize = 0;
  float endSize = 0;
};

// Position, normal, diffuse colour, one texture pair: the lit vertex.
struct SmokeVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(SmokeVertex) == media::VertexStride(media::kFvfLit));

constexpr int kMaxSmokeParticles = 1500;

class SmokeSystem {
 public:
  std::array<SmokeParticle, kMaxSmokeParticles> particles{};
  int texture = -1;
  int liveCount = 0;
  int buffer = -1;
  std::array<SmokeVertex, 6> vertexTemplate{};

  SmokeSystem();

  // The pool buffer for every particle's two triangles.
  void InitSmoke(gfx::Device* device, media::DeviceResources& pools);
  // One buffer write and one draw for all live particles; leaves depth writes on, blending and
  // alpha testing off and the destination factor at one.
  void DrawSmoke(gfx::Device* device, media::DeviceResources& pools, float yaw, float pitch);

  void SpawnSmoke(world::Vector3 position, world::Vector3 direction, float speed, float startSize,
                  float endSize, float lifetime, float peakAlpha, float fadeOutAge);
  void UpdateSmoke(float dt);
  // Writes the six vertices of every live particle, facing a camera of the given yaw and pitch
  // (degrees), into out (room for 6 x 1500); sets and returns liveCount.
  int WriteParticles(SmokeVertex* out, float yaw, float pitch);
  // The particle's alpha at its age (0 to 255).
  static uint32_t AlphaOf(const SmokeParticle& p);
};

}  // namespace scene
