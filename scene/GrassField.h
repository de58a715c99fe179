// GrassField: tufts of grass scattered around the clump points of "Data/grass.egr", planted on the
// terrain, sorted into a 4 x 4 grid of cells and drawn with the grass vertex shader, which bends the
// blades with four travelling waves and tints them.
//
// Call order: LoadGrassPatches (when the file exists), then BuildGrass once after the terrain is
// loaded (also with no patches); DrawGrass every frame as the last object of the world pass. Each
// blade is two crossed quads stored four times the world size in one static buffer per cell; the draw
// scales them back with a world matrix of 0.25 in the shader's transform (the device's world
// transform is left alone).
// Inside a cell the blades of one clump lie next to each other in the buffer: each such run keeps the
// box its blades can sway through, and the draw leaves the runs out of view off the rasteriser, the
// runs in view drawn in the buffer's order (a cell in view looks exactly as if drawn whole).
// Blades close to the camera are magnified at every pixel they cover: the texture is read from its
// first level there whatever the mip filter, so the draw gives them no mip filter and the rasteriser
// skips working out a level of detail per pixel. Which blades qualify is decided per frame from the
// blade's corners as the shader moves them (run on the CPU by the interpreter): an upper bound on
// texels per pixel over each triangle, well below one. The blades still go in the buffer's order.
//
// Owns: the patches and the cells' blade lists (filled at load), one pool vertex slot per cell with
// blades, the shader handle and its assembled program. Never allocates after BuildGrass. Units:
// world units.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/ShaderDeclaration.h"
#include "gfx/ShaderInterpreter.h"
#include "gfx/ShaderProgram.h"
#include "media/VertexFormats.h"
#include "scene/ShaderConstant.h"
#include "world/Frustum.h"
#include "world/MathTypes.h"

namespace gfx {
class Device;
}
namespace world {
class Terrain;
class WorldAssets;
}  // namespace world

namespace media {
struct DeviceResources;
}  // namespace media

namespace scene {

class SceneRandom;

constexpr int kGrassCellsPerSide = 4;
constexpr int kGrassVerticesPerBlade = 12;

// Stream 0: v0 position, v7 texture u, v.
inline constexpr uint32_t kGrassDeclaration[] = {
    gfx::DeclarationStream(0),
    gfx::DeclarationRegister(0, gfx::VertexElementType::Float3),
    gfx::DeclarationRegister(7, gfx::VertexElementType::Float2),
    gfx::kDeclarationEnd,
};

struct GrassPatch {
  float x = 0, y = 0, z = 0;
  int bladeCount = 0;
};

// The grass shader's own constants; c0, c1 (time) and the transform c4-c7 come with the draw.
inline constexpr ShaderConstant kGrassConstants[] = {
    {8, {-0.16161616f, 0.0083333f, -0.00019841f, 0.0000027557f}},  // sine series
    {10, {1.07f, 0, 0, 0}},
    {11, {4, 4, 0, 2.5f}},
    {12, {-2, -1.33f, -2.33f, -1}},
    {13, {1, 2, 3, 3}},
    {14, {-0.006f, -0.012f, 0.024f, 0.048f}},
    {15, {-0.003f, -0.006f, -0.012f, -0.048f}},
    {16, {0.105f, 0.21f, 0.245f, 0.35f}},
    {17, {4, 3.1415927f / 2, 3.1415927f, 2 * 3.1415927f}},
    {18, {0.35f, 0.1f, 0.1f, 0.03f}},
    {19, {0.6f, 0.7f, 0.2f, 0}},
};

struct GrassVertex {
  float x, y, z;
  float u, v;
};
static_assert(sizeof(GrassVertex) == media::VertexStride(media::kFvfTextured));

// Consecutive blades of one clump in a cell's buffer and the box their swaying blades stay inside.
struct GrassRun {
  int patch = -1;  // the clump the blades came from
  int firstBlade = 0, bladeCount = 0;
  world::Vector3 boundsMin{}, boundsMax{};
};

struct GrassCell {
  float minX = 0, minY = 0, minZ = 0;
  float maxX = 0, maxY = 0, maxZ = 0;
  std::vector<world::Vector3> blades;
  std::vector<float> sizes;    // each blade's size factor s, as its vertices were written
  std::vector<GrassRun> runs;  // in buffer order, covering every blade
  int vertexBuffer = -1;
};

class GrassField {
 public:
  // Parses the file image; a damaged file keeps the patches read whole. A clump that asks for a
  // negative count or more than kMaxBladesPerPatch blades is left out, and clumps stop once they
  // would ask for more than kMaxGrassBlades in all: the shipped field has 114 clumps of 14 to 32
  // blades, 2596 in all, and a damaged count must not plant billions.
  static constexpr int32_t kMaxBladesPerPatch = 4096;
  static constexpr int64_t kMaxGrassBlades = 262144;
  void LoadGrassPatches(std::span<const uint8_t> file);
  // Cells, blades, buffers and the shader from "shaders\grass.vsh".
  void BuildGrass(gfx::Device* device, media::DeviceResources& pools, const world::Terrain& terrain, SceneRandom& random,
                  bool useMoreGrass, world::WorldAssets& assets);
  void DrawGrass(gfx::Device* device, media::DeviceResources& pools, const world::FrustumPlanes& frustum,
                 float shaderTime);

  // Steps 1 to 3 of BuildGrass: the cells and the blades sorted into them. Returns the blades
  // planted before the cell test.
  int PlantBlades(const world::Terrain& terrain, SceneRandom& random, bool useMoreGrass);
  // The 12 vertices of one blade at foot (x, y, z) with size factor s.
  static void WriteBlade(world::Vector3 foot, float s, GrassVertex* out);
  // Which of the blade's two quads (bit 0: the first six vertices, bit 1: the other six) reach the
  // screen and are magnified at every pixel: an upper bound on the texels a step of one pixel
  // crosses, over the part of each triangle on the screen as the shader places it with the constants,
  // viewport and texture of the last DrawGrass, is at most kMagnifiedTexelsPerPixel (a level of
  // detail of -0.4 or less); a triangle seen edge on has no bound. Bits 2 and 3: the quads reach the
  // screen at all.
  static constexpr double kMagnifiedTexelsPerPixel = 0.75;
  static constexpr uint32_t kQuadsOnScreen = 12;
  uint32_t MagnifiedQuads(world::Vector3 foot, float s) const;

  std::vector<GrassPatch> patches;
  std::array<GrassCell, kGrassCellsPerSide * kGrassCellsPerSide> cells{};
  int texture = -1;
  uint32_t shader = 0;
  int cellsDrawn = 0;  // cells that passed the frustum test in the last DrawGrass
  // False draws every cell in view whole (the runs are not tested): what the culled draw must look like.
  bool cullRuns = true;
  // False draws every blade with the frame's mip filter: what the magnified blades must look like.
  bool magnifiedWithoutMips = true;
  int bladesMagnified = 0;  // blades with a quad drawn without the mip filter in the last DrawGrass

 private:
  struct Sway {
    bool ok = false;  // the program assembled
    gfx::ShaderProgram program;
    gfx::VertexDeclaration declaration;
    gfx::ShaderConstants constants;  // as the last DrawGrass set them
    float viewportWidth = 0, viewportHeight = 0;
    float texelsU = 0, texelsV = 0;  // the texture's first level
  };
  void MakeShader(gfx::Device* device, world::WorldAssets& assets);
  // Once per render target: one quad drawn without the mip filter wholly behind the eye (nothing
  // reaches a pixel), so that the rasteriser makes its code for these states while the first frames
  // are drawn, not in the middle of a shot when a blade first comes near.
  void PrimeWithoutMips(gfx::Device* device, media::DeviceResources& pools, const float* transform,
                        uint32_t mipFilter);
  void SetConstant(gfx::Device* device, uint32_t reg, const float* value, uint32_t count);
  // Whether this frame may leave out the mip filter at all, and, per unit of size factor, the eye
  // depth of a blade's nearest point beyond which it is not worth trying; fills the sway's viewport
  // and texture sizes.
  bool PrepareMagnified(gfx::Device* device, media::DeviceResources& pools, const gfx::Matrix& projection,
                        float* depthPerSize);
  Sway sway_;
  std::array<const void*, 4> primedTargets_{};  // render targets PrimeWithoutMips has drawn to
  int nextPrimed_ = 0;
};

}  // namespace scene
