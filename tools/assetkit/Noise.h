// Noise: lattice noise in two dimensions, optionally periodic so that textures tile without seams.
//
// Every function is pure: the same (x, y, period, seed) gives the same value on every run. A period of
// 0 means no wrapping; a positive period wraps the lattice so that f(x + period, y) == f(x, y) (and the
// same in y), which is what a tiling texture samples with x, y in [0, period).
// Value ranges: ValueNoise in [0, 1]; Perlin in about [-1, 1]; Fbm keeps the range of its base.
#pragma once

#include <cstdint>

namespace assetkit {

double ValueNoise(double x, double y, int periodX, int periodY, uint32_t seed);
double Perlin(double x, double y, int periodX, int periodY, uint32_t seed);

// Fractal sums of octaves; each octave doubles the frequency and the period (so tiling survives) and
// multiplies the amplitude by gain. The result is normalised by the sum of amplitudes.
double FbmValue(double x, double y, int periodX, int periodY, int octaves, double gain, uint32_t seed);
double FbmPerlin(double x, double y, int periodX, int periodY, int octaves, double gain, uint32_t seed);

// Cellular (Worley) noise: distance to the nearest of one random point per lattice cell, about [0, 1.2].
// Also returns the nearest cell's hash in *cellId when not null (for per-stone colours).
double Worley(double x, double y, int periodX, int periodY, uint32_t seed, uint32_t* cellId = nullptr);

// Distance to the border between the nearest two cells (F2 - F1): 0 on a border, growing inward.
// Cracks, mortar and bark fissures follow its zero lines. *cellId as for Worley.
double WorleyEdge(double x, double y, int periodX, int periodY, uint32_t seed, uint32_t* cellId = nullptr);

// Smooth helpers shared by the generators.
double SmoothStep(double e0, double e1, double x);
double Lerp(double a, double b, double t);
double Clamp01(double x);

}  // namespace assetkit
