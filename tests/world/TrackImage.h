// Builds Cam_Tracks images key by key for the track tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "world/VectorMath.h"

namespace testing_world {

struct KeyDesc {
  world::Vector3 position;
  float speed = 1;
  float pause = 0;
  bool hasTarget = false;
  world::Vector3 target;
};

inline KeyDesc Key(world::Vector3 position, float speed = 1) {
  KeyDesc k;
  k.position = position;
  k.speed = speed;
  return k;
}

class TrackImage {
 public:
  explicit TrackImage(uint32_t trackCount) { Put(trackCount); }

  TrackImage& Track(const std::vector<KeyDesc>& keys, bool closedLoop = false, bool exclude = false,
                    bool lookAt = false) {
    Put(uint16_t(keys.size()));
    Put(uint16_t(0xBEEF));
    Put(uint8_t(closedLoop ? 1 : 0));
    Put(uint8_t(exclude ? 1 : 0));
    Put(uint8_t(lookAt ? 1 : 0));
    for (const KeyDesc& k : keys) {
      Put(k.position.x), Put(k.position.y), Put(k.position.z);
      Put(uint8_t(k.hasTarget ? 1 : 0));
      if (k.hasTarget) Put(k.target.x), Put(k.target.y), Put(k.target.z);
      Put(k.speed);
      Put(k.pause);
    }
    return *this;
  }

  template <typename T>
  void Put(T value) {
    size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
  }

  std::vector<uint8_t> bytes;
};

// A straight segment along direction (dx, 0, dz) of the given length whose handles sit at the thirds,
// so that the Bezier parameter runs uniformly with the distance.
inline std::vector<KeyDesc> StraightSegments(int segments, float length, float dx = 1, float dz = 0,
                                             float speed = 1) {
  std::vector<KeyDesc> keys;
  for (int i = 0; i <= segments * 3; ++i) {
    float s = length * float(i) / 3.0f;
    keys.push_back(Key({dx * s, 0, dz * s}, speed));
  }
  return keys;
}

}  // namespace testing_world
