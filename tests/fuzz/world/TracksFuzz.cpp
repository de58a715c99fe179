// Any bytes as a camera tracks file: refused, or every track can be started and followed for a while
// without leaving its arrays or spinning.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "world/TrackSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto set = std::make_unique<world::TrackSet>();
  if (!set->LoadTracks(std::span<const uint8_t>(data, size))) {
    if (set->trackCount != 0) __builtin_trap();
    return 0;
  }
  for (int t = 0; t < set->trackCount; ++t) {
    for (int s : {0, 1, 1000}) {
      set->StartSegment(t, s);
      for (float dt : {0.0f, 1.0f, 37.5f, 1e6f}) {
        set->AdvanceTrack(dt);
        if (set->segment < 0 || (set->tracks[t].segmentCount > 0 && set->segment >= set->tracks[t].segmentCount)) {
          __builtin_trap();
        }
      }
    }
  }
  return 0;
}
