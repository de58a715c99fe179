// River: the water ribbons laid along smooth paths over the terrain, each drawn as one triangle strip
// that the river vertex shader rolls with two waves and scrolls downstream.
//
// Every course is stored twice with different textures, so two transparent layers slide over each
// other. Call order: CreateShader, then Load (both once, at load time); Update every frame (the first
// two calls build the meshes, later ones do nothing); Draw every frame inside the world pass, after
// the scene has set c0, c1 and c4-c7.
//
// Owns: the paths (fixed arrays), one pool vertex slot per built path, the shader handle. Never
// allocates after loading; a path with less than one whole segment gets no mesh. Units: world units;
// texture u counts repeats along the length (length / tiling).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "gfx/ShaderDeclaration.h"
#include "media/VertexFormats.h"
#include "scene/ShaderConstant.h"
#include "world/MathTypes.h"

namespace gfx {
class Device;
}
namespace world {
class WorldAssets;
}

namespace media {
struct DeviceResources;
}  // namespace media

namespace scene {

constexpr int kMaxRiverPaths = 25;
constexpr int kMaxRiverPoints = 300;

// Stream 0: v0 position, v3 normal, v5 colour, v7 texture u, v.
inline constexpr uint32_t kRiverDeclaration[] = {
    gfx::DeclarationStream(0),
    gfx::DeclarationRegister(0, gfx::VertexElementType::Float3),
    gfx::DeclarationRegister(3, gfx::VertexElementType::Float3),
    gfx::DeclarationRegister(5, gfx::VertexElementType::Color),
    gfx::DeclarationRegister(7, gfx::VertexElementType::Float2),
    gfx::kDeclarationEnd,
};

// The river shader's own constants: a cosine series, the circle, the two waves' frequencies and
// heights. c0, c1 (time) and the transform c4-c7 are the world pass's.
inline constexpr ShaderConstant kRiverConstants[] = {
    {20, {1.0f, -0.5f, 0.041f, -0.001388f}},
    {21, {3.1415927f, 0.15915494f, 6.2831855f, 10.05f}},
    {22, {5, 1, 2, 0.75f}},
    {23, {0.25f, 0.25f, 7, 0.75f}},
};

struct RiverPoint {
  float x = 0, y = 0, z = 0;
  float width = 0;  // half-width of the ribbon at an on-curve point
};

struct RiverPath {
  bool closedLoop = false;
  uint16_t pointCount = 0;
  std::array<RiverPoint, kMaxRiverPoints> points{};
  int crossSections = 0;
  int mesh = -1;
  float tiling = 1;
  int segmentCount = 0;
  int texture = -1;
};

// Position, normal (unused, zero), diffuse colour, one texture pair: 36 bytes.
struct RiverVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(RiverVertex) == media::VertexStride(media::kFvfLit));

class River {
 public:
  virtual ~River() = default;

  // Parses a "Data/Road.erd" image into paths (at most 25 of at most 300 points; a truncated file
  // keeps the paths read whole) and loads each path's texture from "Texture\".
  virtual void Load(gfx::Device* device, world::WorldAssets& assets, std::span<const uint8_t> file);
  // Resets the river and makes the shader from "shaders\River.vsh"; without it nothing is drawn.
  virtual void CreateShader(gfx::Device* device, world::WorldAssets& assets);
  virtual void Update(media::DeviceResources& pools);
  virtual void Draw(gfx::Device* device, media::DeviceResources& pools);

  // Writes the strip of one path into out (room for MeshCapacity vertices) and returns
  // crossSections; 0 for a path with no whole segment.
  int WriteMesh(const RiverPath& path, RiverVertex* out) const;
  // Vertices the pool buffer of a path holds.
  int MeshCapacity(const RiverPath& path) const { return samplesPerSegment * path.segmentCount * 6; }

  int rebuildCount = 2;
  int samplesPerSegment = 55;
  int pathCount = 0;
  std::array<RiverPath, kMaxRiverPaths> paths{};
  uint32_t shader = 0;

 private:
  void BuildMesh(media::DeviceResources& pools, RiverPath& path);
};

}  // namespace scene
