// Any bytes as a river-paths file: at most 25 paths of at most 300 points, each asking for its
// texture once, and every path's strip fits the buffer the pool would give it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "media/DeviceResources.h"
#include "scene/River.h"
#include "tests/world/FakeAssets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input starts from an empty pool, as the program does.
  auto pools = std::make_unique<media::DeviceResources>();
  auto river = std::make_unique<scene::River>();
  testing_world::FakeAssets assets;
  river->Load(nullptr, assets, std::span<const uint8_t>(data, size));
  if (river->pathCount < 0 || river->pathCount > scene::kMaxRiverPaths) __builtin_trap();
  if (assets.textures.size() != size_t(river->pathCount)) __builtin_trap();
  std::vector<scene::RiverVertex> mesh;
  for (int i = 0; i < river->pathCount; ++i) {
    const scene::RiverPath& path = river->paths[size_t(i)];
    if (path.pointCount > scene::kMaxRiverPoints || path.segmentCount != (int(path.pointCount) - 1) / 3)
      __builtin_trap();
    // Exactly the pool's size, so a vertex written past it is caught.
    mesh.assign(size_t(river->MeshCapacity(path)), {});
    const int crossSections = river->WriteMesh(path, mesh.data());
    if (size_t(crossSections) * 2 > mesh.size()) __builtin_trap();
  }
  // Without a device the pool hands out no buffers: the updates build nothing and draw nothing.
  river->Update(*pools);
  river->Update(*pools);
  return 0;
}
