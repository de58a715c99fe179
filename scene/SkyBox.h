// SkyBox: the six faces of the sky on a large box that moves with the camera, so it shows no parallax.
//
// Call order: BuildSkyBox (the 36 vertices into the buffer pool), LoadSkyBox (the face names of every
// set from the sky-box file), LoadSkyTextures (one texture per face); then DrawSkyBox every frame, first
// in the frame, with depth testing off. The box only turns with the view: DrawSkyBox draws it under the
// view with its translation cleared and puts the caller's view back.
//
// Owns: the buffer slot and the face records (fixed capacity). Of a file with more sets than fit, the
// first kMaxSkySets are kept; a file that runs out before the last name of those, or holds a name
// longer than a record, is refused whole: no set is kept. Never allocates after loading.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "media/TextureTable.h"
#include "media/VertexFormats.h"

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

constexpr int kMaxSkySets = 8;
constexpr int kSkyFaces = 6;

// Position, normal, diffuse colour, one texture pair.
struct SkyVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(SkyVertex) == media::VertexStride(media::kFvfLit));

// The box's 36 vertices, face after face, each face two triangles with its inward normal.
std::array<SkyVertex, 36> SkyBoxVertices();

class SkyBox {
 public:
  int buffer = -1;
  int setCount = 0;
  std::array<std::array<media::TextureRecord, kSkyFaces>, kMaxSkySets> sets{};

  void BuildSkyBox(gfx::Device* device, media::DeviceResources& pools);
  // Parses the file image; false (and no sets) when it is damaged.
  bool LoadSkyBox(std::span<const uint8_t> file);
  void LoadSkyTextures(world::WorldAssets& assets);
  // Nothing is drawn for a set outside 0 .. setCount - 1.
  void DrawSkyBox(gfx::Device* device, media::DeviceResources& pools, int set);
};

}  // namespace scene
