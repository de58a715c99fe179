/*
 * Computes mip chain lengths and resizes four-byte pixels from one caller's buffer into another.
 * HalveImage uses integer arithmetic for the fixed step of one mip level. ResampleImage takes any
 * pair of sizes and treats the two axes separately, so an image may shrink across while it grows
 * downwards; src and dst must not overlap.
 */
#include "gfx/ImageResample.h"

#include <algorithm>
#include <cmath>

namespace gfx {

uint32_t FullMipCount(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  // The larger side decides: 256 x 64 needs eight halvings to reach 1, which gives nine levels.
  for (uint32_t m = std::max(width, height); m > 1; m >>= 1) ++levels;
  return levels;
}

void HalveImage(const uint8_t* src, uint32_t width, uint32_t height, uint8_t* dst) {
  const uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
  for (uint32_t y = 0; y < h; ++y) {
    // The clamp makes a one-pixel axis read its only row twice, so the divisor can stay 4.
    const uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      const uint8_t* a = src + (size_t(y0) * width + x0) * 4;
      const uint8_t* b = src + (size_t(y0) * width + x1) * 4;
      const uint8_t* c = src + (size_t(y1) * width + x0) * 4;
      const uint8_t* d = src + (size_t(y1) * width + x1) * 4;
      uint8_t* o = dst + (size_t(y) * w + x) * 4;
      // Adding 2 rounds to nearest: 10, 10, 11 and 11 sum to 42 and give 11, not 10.
      for (int k = 0; k < 4; ++k) o[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
  }
}

void ResampleImage(const uint8_t* src, uint32_t sw, uint32_t sh, uint8_t* dst, uint32_t dw,
                   uint32_t dh) {
  if (sw == dw && sh == dh) {
    std::copy(src, src + size_t(sw) * sh * 4, dst);
    return;
  }
  // Per axis, a destination pixel's source footprint is [i * scale, (i + 1) * scale). Shrinking
  // averages over it; growing takes the bilinear sample at the footprint's centre.
  const float sx = float(sw) / float(dw), sy = float(sh) / float(dh);
  for (uint32_t y = 0; y < dh; ++y) {
    for (uint32_t x = 0; x < dw; ++x) {
      float acc[4] = {0, 0, 0, 0};
      float total = 0;
      // Fills the source indices and weights for one destination position on one axis and returns
      // how many there are. Shrinking 5 to 2, position 0 covers [0, 2.5) and takes pixels 0, 1 and
      // 2 with weights 1, 1 and 0.5.
      auto addAxis = [](float scale, uint32_t i, uint32_t n, uint32_t* taps, float* weights) {
        int count = 0;
        if (scale > 1.0f) {
          const float lo = float(i) * scale, hi = lo + scale;
          for (uint32_t s = uint32_t(lo); s < n && float(s) < hi; ++s) {
            const float w = std::min(hi, float(s + 1)) - std::max(lo, float(s));
            if (w <= 0) continue;
            if (count == 64) break;
            taps[count] = s;
            weights[count++] = w;
          }
        } else {
          // Growing 2 to 4, position 1 has its centre at 0.25 and mixes pixels 0 and 1 as 0.75 and
          // 0.25. Position 0 falls at -0.25, where the clamps turn both taps into pixel 0.
          const float c = (float(i) + 0.5f) * scale - 0.5f;
          const float f = std::floor(c);
          const float t = c - f;
          const int s0 = int(f);
          taps[0] = uint32_t(std::clamp(s0, 0, int(n) - 1));
          taps[1] = uint32_t(std::clamp(s0 + 1, 0, int(n) - 1));
          weights[0] = 1 - t;
          weights[1] = t;
          count = 2;
        }
        return count;
      };
      uint32_t tx[64], ty[64];
      float wx[64], wy[64];
      const int nx = addAxis(sx, x, sw, tx, wx);
      const int ny = addAxis(sy, y, sh, ty, wy);
      for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
          const float w = wx[i] * wy[j];
          const uint8_t* p = src + (size_t(ty[j]) * sw + tx[i]) * 4;
          for (int k = 0; k < 4; ++k) acc[k] += w * p[k];
          total += w;
        }
      }
      uint8_t* o = dst + (size_t(y) * dw + x) * 4;
      for (int k = 0; k < 4; ++k) {
        // Shrinking weights add up to the footprint's area rather than 1, so the sum is divided by
        // their total.
        const float v = total > 0 ? acc[k] / total : 0;
        o[k] = uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
      }
    }
  }
}

}  // namespace gfx
