/*
 * Reduces an RGBA frame to sky share, contrast and brightness in one pass over its pixels, and
 * averages those figures over a shot with equal weight per frame.
 */
#include "tools/shots/ShotStats.h"

#include <cmath>

namespace shots {

FrameStats MeasureFrame(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  FrameStats s;
  const size_t n = size_t(width) * height;
  // An empty frame or a buffer too short for its size yields all zeros.
  if (n == 0 || rgba.size() < n * 4) return s;
  double sum = 0, squares = 0;
  size_t sky = 0;
  for (size_t i = 0; i < n; ++i) {
    const int r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
    const double grey = 0.299 * r + 0.587 * g + 0.114 * b;
    sum += grey;
    squares += grey * grey;
    const bool blue = b > 110 && b > r + 25 && b >= g;
    const bool cloud = r > 200 && g > 200 && b > 200 && b >= r - 8;
    if (blue || cloud) ++sky;
  }
  s.brightness = sum / double(n);
  // Rounding can leave the variance of a flat frame slightly below zero, which would make the root
  // NaN.
  s.contrast = std::sqrt(std::max(0.0, squares / double(n) - s.brightness * s.brightness));
  s.skyFraction = double(sky) / double(n);
  return s;
}

void ShotSummary::Add(const FrameStats& f) {
  frames += 1;
  sum.skyFraction += f.skyFraction;
  sum.contrast += f.contrast;
  sum.brightness += f.brightness;
}

FrameStats ShotSummary::Mean() const {
  if (frames == 0) return {};
  return {sum.skyFraction / frames, sum.contrast / frames, sum.brightness / frames};
}

}  // namespace shots
