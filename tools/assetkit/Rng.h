// Rng: the one random source of the asset generators, identical on every machine and every run.
//
// A generator seeds its own Rng from a fixed number (usually one per asset, so adding an asset never
// changes the bytes of another) and draws from it in a fixed order. Never seeded from time or the
// environment; never uses the C library's rand(), whose sequence differs between platforms.
#pragma once

#include <cstdint>

namespace assetkit {

class Rng {
 public:
  explicit Rng(uint64_t seed = 1);

  uint32_t NextU32();
  // Uniform in [0, 1).
  double Uniform();
  // Uniform in [lo, hi).
  double Range(double lo, double hi);
  // Uniform integer in [lo, hi] (inclusive); lo <= hi.
  int Int(int lo, int hi);
  // Standard normal (Box-Muller, one value per call).
  double Normal();
  bool Chance(double p) { return Uniform() < p; }

 private:
  uint64_t state_;
};

// A 64-bit mix of a value, for turning (seed, index) pairs into independent seeds.
uint64_t Mix64(uint64_t x);
// A reproducible hash of an integer lattice point, for noise and scattering.
uint32_t HashInts(int x, int y, uint32_t seed);

}  // namespace assetkit
