/*
 * Turns coordinates and a seed into repeatable noise by hashing integer lattice points, with no
 * state between calls except a constant gradient table. Value and gradient noise blend the four
 * corners of the cell holding the sample, and the fractal sums run either of them at doubling
 * frequencies. The cellular functions instead search the nine cells around the sample for feature
 * points. All of them pass lattice indices through Wrap before hashing, which is what makes the
 * pattern repeat.
 */
#include "tools/assetkit/Noise.h"

#include <cmath>

#include "tools/assetkit/Rng.h"

namespace assetkit {

namespace {

// The remainder of a negative index is negative in C++, so it is shifted up: with period 4, index
// -1 gives 3, the same lattice point as index 3.
int Wrap(int i, int period) {
  if (period <= 0) return i;
  int m = i % period;
  return m < 0 ? m + period : m;
}

double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double LatticeValue(int x, int y, uint32_t seed) { return HashInts(x, y, seed) * (1.0 / 4294967295.0); }

// 256 evenly spread unit gradients; a lattice point's hash picks one.
struct GradientTable {
  double x[256], y[256];
  GradientTable() {
    for (int i = 0; i < 256; ++i) {
      double angle = (i + 0.5) * (6.283185307179586 / 256.0);
      x[i] = std::cos(angle);
      y[i] = std::sin(angle);
    }
  }
};

double Gradient(int x, int y, uint32_t seed, double dx, double dy) {
  static const GradientTable table;
  // The changed seed keeps gradients unrelated to LatticeValue at the same point; the top 8 bits
  // give an index of 0 to 255.
  uint32_t h = HashInts(x, y, seed ^ 0x5bd1e995u) >> 24;
  return table.x[h] * dx + table.y[h] * dy;
}

}  // namespace

double SmoothStep(double e0, double e1, double x) {
  // Edges may be given in falling order: e0 = 1, e1 = 0, x = 0.25 gives t = 0.75.
  double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

double Clamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

double ValueNoise(double x, double y, int periodX, int periodY, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double tx = Fade(x - fx), ty = Fade(y - fy);
  int x0 = Wrap(ix, periodX), x1 = Wrap(ix + 1, periodX);
  int y0 = Wrap(iy, periodY), y1 = Wrap(iy + 1, periodY);
  double a = LatticeValue(x0, y0, seed), b = LatticeValue(x1, y0, seed);
  double c = LatticeValue(x0, y1, seed), d = LatticeValue(x1, y1, seed);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

double Perlin(double x, double y, int periodX, int periodY, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double dx = x - fx, dy = y - fy;
  int x0 = Wrap(ix, periodX), x1 = Wrap(ix + 1, periodX);
  int y0 = Wrap(iy, periodY), y1 = Wrap(iy + 1, periodY);
  double a = Gradient(x0, y0, seed, dx, dy), b = Gradient(x1, y0, seed, dx - 1, dy);
  double c = Gradient(x0, y1, seed, dx, dy - 1), d = Gradient(x1, y1, seed, dx - 1, dy - 1);
  double tx = Fade(dx), ty = Fade(dy);
  // At a cell's centre each corner offset has length 0.7071, so the factor of root two brings the
  // largest possible blend there to 1.
  return 1.41421356 * Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

namespace {

template <typename F>
double Fbm(F base, double x, double y, int px, int py, int octaves, double gain, uint32_t seed) {
  double sum = 0, amp = 1, norm = 0, freq = 1;
  for (int o = 0; o < octaves; ++o) {
    // The period grows with the frequency, so period 4 becomes 8 in the second octave and still
    // spans the same stretch of x. The seed changes per octave because at the origin they would
    // otherwise all read the same lattice point.
    sum += amp * base(x * freq, y * freq, px > 0 ? px * int(freq) : 0, py > 0 ? py * int(freq) : 0,
                      seed + uint32_t(o) * 1013u);
    norm += amp;
    amp *= gain;
    freq *= 2;
  }
  return sum / norm;
}

}  // namespace

double FbmValue(double x, double y, int periodX, int periodY, int octaves, double gain, uint32_t seed) {
  return Fbm(ValueNoise, x, y, periodX, periodY, octaves, gain, seed);
}

double FbmPerlin(double x, double y, int periodX, int periodY, int octaves, double gain, uint32_t seed) {
  return Fbm(Perlin, x, y, periodX, periodY, octaves, gain, seed);
}

double Worley(double x, double y, int periodX, int periodY, uint32_t seed, uint32_t* cellId) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double best = 1e9;
  uint32_t bestId = 0;
  for (int oy = -1; oy <= 1; ++oy) {
    for (int ox = -1; ox <= 1; ++ox) {
      int cx = Wrap(ix + ox, periodX), cy = Wrap(iy + oy, periodY);
      uint32_t h = HashInts(cx, cy, seed);
      // The point is placed from the unwrapped cell but its offset comes from the wrapped cell's
      // hash, so distances stay continuous across the seam.
      double px = ix + ox + (h & 0xffff) / 65535.0;
      double py = iy + oy + (h >> 16) / 65535.0;
      double d = std::hypot(px - x, py - y);
      if (d < best) {
        best = d;
        bestId = HashInts(cx, cy, seed ^ 0xa5a5a5a5u);
      }
    }
  }
  if (cellId) *cellId = bestId;
  return best;
}

double WorleyEdge(double x, double y, int periodX, int periodY, uint32_t seed, uint32_t* cellId) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double best = 1e9, second = 1e9;
  uint32_t bestId = 0;
  for (int oy = -1; oy <= 1; ++oy) {
    for (int ox = -1; ox <= 1; ++ox) {
      int cx = Wrap(ix + ox, periodX), cy = Wrap(iy + oy, periodY);
      uint32_t h = HashInts(cx, cy, seed);
      double px = ix + ox + (h & 0xffff) / 65535.0;
      double py = iy + oy + (h >> 16) / 65535.0;
      double d = std::hypot(px - x, py - y);
      if (d < best) {
        // The old nearest distance must move to second before best is overwritten. An equal
        // distance takes the other branch, giving a result of 0.
        second = best;
        best = d;
        bestId = HashInts(cx, cy, seed ^ 0xa5a5a5a5u);
      } else if (d < second) {
        second = d;
      }
    }
  }
  if (cellId) *cellId = bestId;
  return second - best;
}

}  // namespace assetkit
