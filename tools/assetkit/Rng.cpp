/*
 * Advances a 64-bit state by a fixed step and scrambles it for each draw, while the stateless
 * hashes apply the same mixing to their arguments.
 */
#include "tools/assetkit/Rng.h"

#include <cassert>
#include <cmath>

namespace assetkit {

uint64_t Mix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint32_t HashInts(int x, int y, uint32_t seed) {
  // Casting y to unsigned first stops a negative y from sign-extending into the half that holds x.
  uint64_t h = Mix64((uint64_t(uint32_t(x)) << 32) ^ uint32_t(y) ^ (uint64_t(seed) << 17) ^ seed);
  return uint32_t(h >> 32);
}

Rng::Rng(uint64_t seed) : state_(Mix64(seed)) {}

uint32_t Rng::NextU32() {
  // splitmix64: small, fast and the same everywhere.
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return uint32_t((z ^ (z >> 31)) >> 32);
}

double Rng::Uniform() { return NextU32() * (1.0 / 4294967296.0); }

double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

int Rng::Int(int lo, int hi) {
  assert(lo <= hi);
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
  // Scales the draw by the span: Int(1, 6) with a draw of 0x80000000 gives 1 + 3 = 4.
  return int(int64_t(lo) + int64_t((uint64_t(NextU32()) * span) >> 32));
}

double Rng::Normal() {
  double u1 = Uniform();
  double u2 = Uniform();
  // A draw of exactly 0 would make the logarithm infinite.
  if (u1 < 1e-300) u1 = 1e-300;
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

}  // namespace assetkit
