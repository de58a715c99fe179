// Any bytes as an object map: refused with nothing kept, or objects that update and place without
// touching a model or a track that is not there.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "world/ObjectMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto tracks = std::make_unique<world::TrackSet>();
  world::ObjectMap map;
  map.tracks = tracks.get();
  if (!map.ParseObjectMap(std::span<const uint8_t>(data, size))) {
    if (!map.objects.empty() || !map.models.empty()) __builtin_trap();
    return 0;
  }
  world::Matrix view;
  for (int frame = 0; frame < 3; ++frame) {
    map.UpdateObjects(1.5f);
    for (world::PlacedObject& o : map.objects) map.PlaceObject(o, view);
  }
  return 0;
}
