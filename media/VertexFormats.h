// VertexFormats: the vertex formats the program draws with, one named code each, and the stride a
// buffer gives each of them.
//
// Every struct that fills one of these buffers checks its size against VertexStride where it is
// declared, so a field added to a vertex without its format (or the other way round) fails to build.
#pragma once

#include <cstdint>

#include "gfx/Types.h"

namespace media {

// x, y, z, rhw, colour, u, v (28 bytes): screen quads.
constexpr uint32_t kFvfScreen = gfx::Fvf::XyzRhw | gfx::Fvf::Diffuse | gfx::Fvf::Tex1;
// Position, normal, colour, u, v (36 bytes): terrain, river, sky box, smoke.
constexpr uint32_t kFvfLit = gfx::Fvf::Xyz | gfx::Fvf::Normal | gfx::Fvf::Diffuse | gfx::Fvf::Tex1;
// Position, normal, colour, three pairs and a trailing float (56 bytes): models.
constexpr uint32_t kFvfModel = gfx::Fvf::Xyz | gfx::Fvf::Normal | gfx::Fvf::Diffuse | gfx::Fvf::Tex3;
// Position, u, v (20 bytes): grass blades.
constexpr uint32_t kFvfTextured = gfx::Fvf::Xyz | gfx::Fvf::Tex1;

// Bytes one vertex of a format takes in a buffer.
constexpr uint32_t VertexStride(uint32_t fvf) {
  // The model vertex carries a normalised normal after its three pairs. The third set is read as a
  // pair, so the code's own size (52) leaves out the normal's last float.
  if (fvf == kFvfModel) return gfx::FvfVertexSize(fvf) + uint32_t(sizeof(float));
  return gfx::FvfVertexSize(fvf);
}

}  // namespace media
