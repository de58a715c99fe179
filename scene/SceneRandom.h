// SceneRandom: the scene's pseudo-random numbers, integers 0 to 32767 as the scene's rules expect
// (r = Next() / 32767 lies in 0 to 1 inclusive).
//
// One generator belongs to the scene and is seeded once when the world loads: from the clock in a
// normal run, from a fixed seed when frames must be reproducible. A plain linear congruential
// generator: cheap, deterministic for a seed, never allocates.
#pragma once

#include <cstdint>

namespace scene {

class SceneRandom {
 public:
  void Seed(uint32_t seed) { state_ = seed; }
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return int((state_ >> 16) & 0x7FFF);
  }
  // Next() / 32767: 0 to 1 inclusive.
  float Unit() { return float(Next()) / 32767.0f; }

 private:
  uint32_t state_ = 1;
};

}  // namespace scene
