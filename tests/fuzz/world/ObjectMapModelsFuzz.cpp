// Any bytes as an object map together with the model and animation files it names: the loaded map
// keeps its limits, every object names a model that exists, and a few frames of animation and
// placement stay inside the models' own vertices.
//
// The input is the map image, then the files it asks for, each part after the separator below:
// the first name asked for gets the second part, the next new name the third, and so on (a name
// asked for again gets the same part; a name past the last part is missing).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/DeviceResources.h"
#include "world/ObjectMap.h"

namespace {

constexpr std::string_view kSeparator = "\n--glenmoor-file--\n";

class PartAssets final : public world::WorldAssets {
 public:
  explicit PartAssets(std::vector<std::span<const uint8_t>> parts) : parts_(std::move(parts)) {}
  bool Extract(std::string_view path, std::vector<uint8_t>* bytes) override {
    bytes->clear();
    auto [it, added] = named_.emplace(std::string(path), named_.size() + 1);
    if (it->second >= parts_.size()) return false;
    bytes->assign(parts_[it->second].begin(), parts_[it->second].end());
    return true;
  }
  // A texture is found for every other name, so materials both with and without one are drawn.
  int LoadTexture(std::string_view, std::string_view) override { return (++textures_ % 2) ? textures_ : -1; }

 private:
  std::vector<std::span<const uint8_t>> parts_;
  std::map<std::string, size_t> named_;
  int textures_ = 0;
};

std::vector<std::span<const uint8_t>> Split(const uint8_t* data, size_t size) {
  std::vector<std::span<const uint8_t>> parts;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (;;) {
    const size_t at = all.find(kSeparator, start);
    if (at == std::string_view::npos) break;
    parts.emplace_back(data + start, at - start);
    start = at + kSeparator.size();
  }
  parts.emplace_back(data + start, size - start);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto tracks = std::make_unique<world::TrackSet>();
  auto pools = std::make_unique<media::DeviceResources>();
  const std::vector<std::span<const uint8_t>> parts = Split(data, size);
  PartAssets assets(parts);
  world::ObjectMap map;
  map.tracks = tracks.get();
  if (!map.LoadObjectMap(parts.front(), assets)) {
    if (!map.objects.empty() || !map.models.empty()) __builtin_trap();
    return 0;
  }
  if (map.models.size() > world::kMaxModelEntries || map.objects.size() > world::kMaxObjects) __builtin_trap();
  for (const world::PlacedObject& o : map.objects) {
    if (o.model < 0 || size_t(o.model) >= map.models.size()) __builtin_trap();
  }
  map.CreateBuffers(*pools);
  world::Matrix view;
  for (float dt : {0.0f, 1.6f, 4.66f, 33.33f, 1e6f}) {
    map.UpdateObjects(dt);
    for (world::PlacedObject& o : map.objects) map.PlaceObject(o, view);
  }
  for (const world::ModelEntry& e : map.models) {
    for (const world::Mesh& mesh : e.model.meshes) {
      if (mesh.renderVertices.size() != size_t(mesh.renderVertexCount)) __builtin_trap();
      for (const world::FaceGroup& g : mesh.groups) {
        for (uint16_t c : g.corners) {
          if (c >= mesh.renderVertexCount) __builtin_trap();
        }
      }
    }
  }
  return 0;
}
