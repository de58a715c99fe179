#include "scene/SkyBox.h"

#include <cstring>
#include <string_view>

#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "world/WorldAssets.h"

namespace scene {

namespace {

// Half-extents: the box is lower than it is wide, so the horizon sits where the faces were painted.
constexpr float X = 1000, Y = 750, Z = 1000;
// Texture coordinates stop short of the images' edges, so filtering never reaches across a seam.
constexpr float lo = 0.0025f, hi = 0.9975f;
constexpr uint32_t kWhite = 0xFFFFFFFF;

struct Corner {
  float x, y, z, u, v;
};

constexpr Corner kFaces[kSkyFaces][6] = {
    {{-X, -Y, Z, hi, hi}, {-X, Y, Z, hi, lo}, {X, Y, Z, lo, lo}, {X, Y, Z, lo, lo}, {X, -Y, Z, lo, hi}, {-X, -Y, Z, hi, hi}},
    {{-X, Y, -Z, lo, lo}, {-X, -Y, -Z, lo, hi}, {X, Y, -Z, hi, lo}, {X, -Y, -Z, hi, hi}, {X, Y, -Z, hi, lo}, {-X, -Y, -Z, lo, hi}},
    {{-X, -Y, -Z, hi, hi}, {-X, Y, -Z, hi, lo}, {-X, Y, Z, lo, lo}, {-X, Y, Z, lo, lo}, {-X, -Y, Z, lo, hi}, {-X, -Y, -Z, hi, hi}},
    {{X, Y, -Z, lo, lo}, {X, -Y, -Z, lo, hi}, {X, Y, Z, hi, lo}, {X, Y, Z, hi, lo}, {X, -Y, -Z, lo, hi}, {X, -Y, Z, hi, hi}},
    {{-X, Y, -Z, lo, lo}, {X, Y, -Z, lo, hi}, {X, Y, Z, hi, hi}, {X, Y, Z, hi, hi}, {-X, Y, Z, hi, lo}, {-X, Y, -Z, lo, lo}},
    {{X, -Y, -Z, hi, hi}, {-X, -Y, -Z, lo, hi}, {X, -Y, Z, hi, lo}, {X, -Y, Z, hi, lo}, {-X, -Y, -Z, lo, hi}, {-X, -Y, Z, lo, lo}},
};
constexpr float kNormals[kSkyFaces][3] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}};

}  // namespace

std::array<SkyVertex, 36> SkyBoxVertices() {
  std::array<SkyVertex, 36> vertices{};
  for (int face = 0; face < kSkyFaces; ++face) {
    for (int i = 0; i < 6; ++i) {
      const Corner& c = kFaces[face][i];
      vertices[size_t(face * 6 + i)] = {c.x, c.y, c.z, kNormals[face][0], kNormals[face][1], kNormals[face][2],
                                        kWhite, c.u, c.v};
    }
  }
  return vertices;
}

void SkyBox::BuildSkyBox(gfx::Device*, media::DeviceResources& pools) {
  pools.buffers.CreatePoolVertexBuffer(buffer, media::kFvfLit, 36);
  const std::array<SkyVertex, 36> vertices = SkyBoxVertices();
  pools.buffers.CopyVertices(buffer, vertices.data(), uint32_t(sizeof(vertices)));
}

bool SkyBox::LoadSkyBox(std::span<const uint8_t> file) {
  setCount = 0;
  if (file.size() < 4) return false;
  int32_t count = 0;
  std::memcpy(&count, file.data(), 4);
  if (count < 0) return false;
  // Only the first set is ever drawn, so a file of more sets than the table holds keeps the first
  // ones; what follows them is not read at all.
  const int kept = count < kMaxSkySets ? int(count) : kMaxSkySets;
  size_t at = 4;
  decltype(sets) parsed{};
  for (int s = 0; s < kept; ++s) {
    for (int face = 0; face < kSkyFaces; ++face) {
      const uint8_t* start = file.data() + at;
      const void* end = std::memchr(start, 0, file.size() - at);
      if (end == nullptr) return false;
      const size_t length = size_t(static_cast<const uint8_t*>(end) - start);
      // The name is kept in the record's text until the texture is made; one that cannot fit is damage.
      if (length >= sizeof(parsed[0][0].textA)) return false;
      std::memcpy(parsed[size_t(s)][size_t(face)].textA, start, length);
      at += length + 1;
    }
  }
  sets = parsed;
  setCount = kept;
  return true;
}

void SkyBox::LoadSkyTextures(world::WorldAssets& assets) {
  for (int s = 0; s < setCount; ++s) {
    for (media::TextureRecord& face : sets[size_t(s)]) {
      // The stored path names the file whole, so the folder is empty.
      const std::string_view path(face.textA);
      face.index = assets.LoadTexture("", path);
    }
  }
}

void SkyBox::DrawSkyBox(gfx::Device* device, media::DeviceResources& pools, int set) {
  if (set < 0 || set >= setCount || buffer < 0) return;
  gfx::Matrix view;
  device->GetTransform(gfx::TransformState::View, &view);
  gfx::Matrix turnOnly = view;
  turnOnly._41 = turnOnly._42 = turnOnly._43 = 0;
  turnOnly._44 = 1;
  device->SetTransform(gfx::TransformState::View, &turnOnly);
  pools.buffers.UseVertexBuffer(buffer);
  for (int face = 0; face < kSkyFaces; ++face) {
    pools.textures.SetTexture(0, sets[size_t(set)][size_t(face)].index);
    device->DrawPrimitive(gfx::PrimitiveType::TriangleList, uint32_t(6 * face), 2);
  }
  device->SetTransform(gfx::TransformState::View, &view);
}

}  // namespace scene
