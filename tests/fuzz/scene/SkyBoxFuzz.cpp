// Any bytes as a sky-box file: refused with no set, or at most the table's sets of six names that
// each end inside their record, every one of which is asked for as a texture once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "scene/SkyBox.h"
#include "tests/world/FakeAssets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scene::SkyBox sky;
  if (!sky.LoadSkyBox(std::span<const uint8_t>(data, size))) {
    if (sky.setCount != 0) __builtin_trap();
    return 0;
  }
  if (sky.setCount < 0 || sky.setCount > scene::kMaxSkySets) __builtin_trap();
  for (int s = 0; s < sky.setCount; ++s) {
    for (const media::TextureRecord& face : sky.sets[size_t(s)]) {
      if (std::memchr(face.textA, 0, sizeof face.textA) == nullptr) __builtin_trap();
    }
  }
  testing_world::FakeAssets assets;
  sky.LoadSkyTextures(assets);
  if (assets.textures.size() != size_t(sky.setCount) * scene::kSkyFaces) __builtin_trap();
  return 0;
}
