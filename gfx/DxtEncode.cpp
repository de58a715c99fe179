/*
 * Compresses 32-bit pixels to S3TC blocks and turns DXT1 blocks back into pixels. EncodeDxt walks
 * the image tile by tile: Gather copies a tile into a Block, and the colour and alpha encoders
 * each write 8 bytes from it. A colour encoder takes two endpoints from AxisEndpoints, packs them
 * to 565, and picks indices against the palette unpacked from those packed values, so rounding
 * loss is already counted. Endpoint order carries the block's mode, so it must be settled before
 * Store writes the block. DecodeDxt1AsSampled has its own palette arithmetic, which differs on
 * purpose from MakePalette's.
 */
#include "gfx/DxtEncode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace gfx {
namespace {

constexpr int kBlockPixels = 16;
// DXT1's one bit of alpha: a pixel below this is transparent.
constexpr int kDxt1AlphaThreshold = 128;

// One 4x4 tile, a plane per channel, values 0 to 255. Pixel i is at column i % 4, row i / 4, the
// order in which the index bits are packed. Alpha stays integer for the integer rounding of the
// alpha encoders.
struct Block {
  float r[kBlockPixels], g[kBlockPixels], b[kBlockPixels];
  int a[kBlockPixels];
};

// Colours in index order, not in order along the line: 0 and 1 are the endpoints, and in
// four-colour mode 2 lies nearer to 0 and 3 nearer to 1.
struct Palette {
  float r[4], g[4], b[4];
};

// Clamping the coordinates repeats the last row and column: at width 5, block 1 reads column 4
// four times. Width and height must be at least 1, because the unsigned subtraction would wrap at
// 0.
void Gather(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t bx, uint32_t by, Block& block) {
  for (uint32_t y = 0; y < 4; ++y) {
    const uint8_t* row = bgra + size_t(std::min(by * 4 + y, height - 1)) * width * 4;
    for (uint32_t x = 0; x < 4; ++x) {
      const uint8_t* p = row + size_t(std::min(bx * 4 + x, width - 1)) * 4;
      const uint32_t i = y * 4 + x;
      block.b[i] = p[0];
      block.g[i] = p[1];
      block.r[i] = p[2];
      block.a[i] = p[3];
    }
  }
}

// Rounds to the nearest step: 128 becomes 16 in five bits and 32 in six. The clamp keeps a channel
// from spilling into its neighbour's bits.
uint16_t Pack565(float r, float g, float b) {
  const auto q = [](float v, int top) { return std::clamp(int(v * float(top) / 255.0f + 0.5f), 0, top); };
  return uint16_t(q(r, 31) << 11 | q(g, 63) << 5 | q(b, 31));
}

// Repeats the top bits in the low ones, so that full scale returns to 255: 31 gives 255, 16 gives
// 132 and 0 stays 0.
void Unpack565(uint16_t c, float* rgb) {
  const int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
  rgb[0] = float(r << 3 | r >> 2);
  rgb[1] = float(g << 2 | g >> 4);
  rgb[2] = float(b << 3 | b >> 2);
}

// Entries 2 and 3 are the thirds between the endpoints (four-colour mode) or entry 2 the half
// (three-colour mode, entry 3 transparent), as the decoder computes them.
void MakePalette(uint16_t c0, uint16_t c1, bool threeColours, Palette& p) {
  float e0[3], e1[3];
  Unpack565(c0, e0);
  Unpack565(c1, e1);
  p.r[0] = e0[0], p.g[0] = e0[1], p.b[0] = e0[2];
  p.r[1] = e1[0], p.g[1] = e1[1], p.b[1] = e1[2];
  if (threeColours) {
    p.r[2] = std::floor((e0[0] + e1[0]) / 2), p.g[2] = std::floor((e0[1] + e1[1]) / 2);
    p.b[2] = std::floor((e0[2] + e1[2]) / 2);
    p.r[3] = p.g[3] = p.b[3] = 0;
  } else {
    // The first argument counts double and the division drops the remainder: endpoints 100 and 0
    // give 66 for entry 2 and 33 for entry 3.
    const auto third = [](float a, float b) { return float((2 * int(a) + int(b)) / 3); };
    p.r[2] = third(e0[0], e1[0]), p.g[2] = third(e0[1], e1[1]), p.b[2] = third(e0[2], e1[2]);
    p.r[3] = third(e1[0], e0[0]), p.g[3] = third(e1[1], e0[1]), p.b[3] = third(e1[2], e0[2]);
  }
}

// The nearest palette entry of every pixel (transparent pixels take entry 3); the squared error.
float ChooseIndices(const Block& block, const Palette& p, int colours, const bool* transparent,
                    uint32_t* indices) {
  uint32_t bits = 0;
  float total = 0;
  for (int i = 0; i < kBlockPixels; ++i) {
    if (transparent && transparent[i]) {
      // A transparent pixel adds nothing to the error, since its colour is not kept.
      bits |= 3u << (2 * i);
      continue;
    }
    int best = 0;
    float bestError = 1e30f;
    for (int k = 0; k < colours; ++k) {
      const float dr = block.r[i] - p.r[k], dg = block.g[i] - p.g[k], db = block.b[i] - p.b[k];
      const float e = dr * dr + dg * dg + db * db;
      // The strict comparison gives a tie to the lower index.
      if (e < bestError) bestError = e, best = k;
    }
    bits |= uint32_t(best) << (2 * i);
    total += bestError;
  }
  *indices = bits;
  return total;
}

// The two pixels furthest apart along the colours' principal axis, or false when every used pixel
// has the same colour.
bool AxisEndpoints(const Block& block, const bool* transparent, float* e0, float* e1) {
  float mean[3] = {0, 0, 0};
  int n = 0;
  for (int i = 0; i < kBlockPixels; ++i) {
    if (transparent && transparent[i]) continue;
    mean[0] += block.r[i], mean[1] += block.g[i], mean[2] += block.b[i];
    ++n;
  }
  // With all pixels transparent there is no mean to divide out. On a false return e0 and e1 are
  // left unwritten, so the caller must fill them or do without.
  if (n == 0) return false;
  for (float& m : mean) m /= float(n);
  float c[6] = {0, 0, 0, 0, 0, 0};  // rr rg rb gg gb bb
  for (int i = 0; i < kBlockPixels; ++i) {
    if (transparent && transparent[i]) continue;
    const float r = block.r[i] - mean[0], g = block.g[i] - mean[1], b = block.b[i] - mean[2];
    c[0] += r * r, c[1] += r * g, c[2] += r * b, c[3] += g * g, c[4] += g * b, c[5] += b * b;
  }
  // One pixel of sixteen that is off by 1 in one channel already gives 15/16, so only a uniform
  // colour falls below this. Passing the test also means that the largest spread, the divisor
  // below, is not zero.
  if (c[0] + c[3] + c[5] < 1e-3f) return false;
  // Power iteration from the channel of the largest spread.
  float v[3] = {1, 1, 1};
  // Starting from a row of the covariance matrix keeps the signs of the correlations. A fixed
  // start of (1, 1, 1) would be perpendicular to the axis of a block whose red rises as its blue
  // falls equally, and the iteration would collapse to zero.
  if (c[0] >= c[3] && c[0] >= c[5]) v[0] = 1, v[1] = c[1] / c[0], v[2] = c[2] / c[0];
  else if (c[3] >= c[5]) v[0] = c[1] / c[3], v[1] = 1, v[2] = c[4] / c[3];
  else v[0] = c[2] / c[5], v[1] = c[4] / c[5], v[2] = 1;
  for (int k = 0; k < 4; ++k) {
    const float x = c[0] * v[0] + c[1] * v[1] + c[2] * v[2];
    const float y = c[1] * v[0] + c[3] * v[1] + c[4] * v[2];
    const float z = c[2] * v[0] + c[4] * v[1] + c[5] * v[2];
    // Scaling by the largest component keeps the vector from growing with each multiplication.
    const float m = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    if (m < 1e-6f) break;
    v[0] = x / m, v[1] = y / m, v[2] = z / m;
  }
  float lo = 1e30f, hi = -1e30f;
  int loAt = 0, hiAt = 0;
  for (int i = 0; i < kBlockPixels; ++i) {
    if (transparent && transparent[i]) continue;
    // The mean is not subtracted here: it would shift every t by the same amount and leave the
    // extremes where they are.
    const float t = block.r[i] * v[0] + block.g[i] * v[1] + block.b[i] * v[2];
    if (t < lo) lo = t, loAt = i;
    if (t > hi) hi = t, hiAt = i;
  }
  e0[0] = block.r[hiAt], e0[1] = block.g[hiAt], e0[2] = block.b[hiAt];
  e1[0] = block.r[loAt], e1[1] = block.g[loAt], e1[2] = block.b[loAt];
  return true;
}

// Least-squares endpoints for the four-colour indices chosen; false when the indices do not
// determine them (all pixels on one endpoint).
bool RefineEndpoints(const Block& block, uint32_t indices, float* e0, float* e1) {
  // The share of the first endpoint in each index's colour; the second has the rest. The weights
  // fit the four-colour palette only, so three-colour indices must not be passed in.
  constexpr float kWeight[4] = {1.0f, 0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
  float aa = 0, ab = 0, bb = 0, ax[3] = {0, 0, 0}, bx[3] = {0, 0, 0};
  for (int i = 0; i < kBlockPixels; ++i) {
    const float w = kWeight[(indices >> (2 * i)) & 3], u = 1 - w;
    aa += w * w, ab += w * u, bb += u * u;
    ax[0] += w * block.r[i], ax[1] += w * block.g[i], ax[2] += w * block.b[i];
    bx[0] += u * block.r[i], bx[1] += u * block.g[i], bx[2] += u * block.b[i];
  }
  // Solves the two-by-two normal equations once per channel. With eight pixels on index 0 and
  // eight on index 1, aa and bb are 8, ab is 0 and each endpoint becomes the mean of its eight
  // pixels. With all on index 0, bb and ab are 0, and so is the determinant.
  const float det = aa * bb - ab * ab;
  if (std::fabs(det) < 1e-6f) return false;
  for (int k = 0; k < 3; ++k) {
    // The fitted line can run past the pixels' own range, so the solution may lie outside 0 to
    // 255.
    e0[k] = std::clamp((ax[k] * bb - bx[k] * ab) / det, 0.0f, 255.0f);
    e1[k] = std::clamp((bx[k] * aa - ax[k] * ab) / det, 0.0f, 255.0f);
  }
  return true;
}

// Writes the low byte first whatever the host's byte order: pixel 0 ends up in the lowest two bits
// of out[4].
void Store(uint8_t* out, uint16_t c0, uint16_t c1, uint32_t indices) {
  out[0] = uint8_t(c0), out[1] = uint8_t(c0 >> 8);
  out[2] = uint8_t(c1), out[3] = uint8_t(c1 >> 8);
  std::memcpy(out + 4, &indices, 4);
  if constexpr (std::endian::native == std::endian::big) std::reverse(out + 4, out + 8);
}

// Four-colour indices by each pixel's position along the line between the endpoints (the four
// entries lie on it, so the nearest entry is the nearest along it); the squared error.
float ChooseIndices4(const Block& block, const Palette& p, uint32_t* indices) {
  const float dr = p.r[0] - p.r[1], dg = p.g[0] - p.g[1], db = p.b[0] - p.b[1];
  const float length = dr * dr + dg * dg + db * db;
  // Coinciding endpoints give no direction to project on, and the scale below would divide by
  // zero.
  if (length < 1e-3f) return ChooseIndices(block, p, 4, nullptr, indices);
  // t = 0 at the second endpoint, 3 at the first; entries at 0 (index 1), 1 (3), 2 (2), 3 (0).
  const float scale = 3.0f / length;
  constexpr uint32_t kIndexAt[4] = {1, 3, 2, 0};
  uint32_t bits = 0;
  float total = 0;
  for (int i = 0; i < kBlockPixels; ++i) {
    // With grey endpoints 255 and 0, a grey of 100 gives t = 1.18, so step 1, index 3 and palette
    // value 85. Pixels beyond either endpoint are clamped to it.
    const float t = ((block.r[i] - p.r[1]) * dr + (block.g[i] - p.g[1]) * dg + (block.b[i] - p.b[1]) * db) * scale;
    const int step = std::clamp(int(t + 0.5f), 0, 3);
    const uint32_t k = kIndexAt[step];
    const float er = block.r[i] - p.r[k], eg = block.g[i] - p.g[k], eb = block.b[i] - p.b[k];
    total += er * er + eg * eg + eb * eb;
    bits |= k << (2 * i);
  }
  *indices = bits;
  return total;
}

// Below this squared error of a block (an average difference of about 3 per channel) a refinement
// is not worth its time.
constexpr float kGoodEnough = 16 * 3 * 9;

// Four-colour mode, first endpoint above the second; equal endpoints take index 0 throughout, since
// to DXT1 equal endpoints mean the three-colour mode.
void EncodeColour4(const Block& block, uint8_t* out) {
  float e0[3], e1[3];
  if (!AxisEndpoints(block, nullptr, e0, e1)) {
    // No pixel is left out here, so a false return means one uniform colour, and pixel 0 stands
    // for all.
    const uint16_t c = Pack565(block.r[0], block.g[0], block.b[0]);
    Store(out, c, c, 0);
    return;
  }
  uint16_t c0 = Pack565(e0[0], e0[1], e0[2]), c1 = Pack565(e1[0], e1[1], e1[2]);
  Palette p;
  MakePalette(c0, c1, false, p);
  uint32_t indices = 0;
  float error = ChooseIndices4(block, p, &indices);
  if (error > kGoodEnough && RefineEndpoints(block, indices, e0, e1)) {
    const uint16_t r0 = Pack565(e0[0], e0[1], e0[2]), r1 = Pack565(e1[0], e1[1], e1[2]);
    MakePalette(r0, r1, false, p);
    uint32_t refined = 0;
    const float refinedError = ChooseIndices4(block, p, &refined);
    // The refined pair can be worse, since it was solved for the old indices and then rounded to
    // 565, so it must win on measured error.
    if (refinedError < error) c0 = r0, c1 = r1, indices = refined, error = refinedError;
  }
  // Different colours can still pack to the same 565 value. Index 3 would then read as transparent
  // in DXT1, hence index 0 throughout.
  if (c0 == c1) {
    indices = 0;
  } else if (c0 < c1) {
    // The swap also exchanges the two thirds, so each index must be flipped with it or the block
    // would show its colours mirrored.
    std::swap(c0, c1);
    indices ^= 0x55555555u;  // 0 <-> 1, 2 <-> 3
  }
  Store(out, c0, c1, indices);
}

// DXT1 with transparent pixels: three colours, first endpoint at most the second, index 3 clear.
void EncodeColour3(const Block& block, const bool* transparent, uint8_t* out) {
  float e0[3], e1[3];
  if (!AxisEndpoints(block, transparent, e0, e1)) {
    int first = 0;
    while (first < kBlockPixels && transparent[first]) ++first;
    // AxisEndpoints also returns false for a block without an opaque pixel; equal endpoints select
    // the three-colour mode, where index 3 is transparent.
    if (first == kBlockPixels) {
      Store(out, 0, 0, 0xFFFFFFFFu);
      return;
    }
    e0[0] = e1[0] = block.r[first], e0[1] = e1[1] = block.g[first], e0[2] = e1[2] = block.b[first];
  }
  uint16_t c0 = Pack565(e0[0], e0[1], e0[2]), c1 = Pack565(e1[0], e1[1], e1[2]);
  // Ordered before the indices are chosen, so none needs remapping. Equal endpoints are fine here,
  // as they also mean three colours.
  if (c0 > c1) std::swap(c0, c1);
  Palette p;
  MakePalette(c0, c1, true, p);
  uint32_t indices = 0;
  // Only three entries are offered, so a black opaque pixel cannot land on entry 3 and vanish.
  ChooseIndices(block, p, 3, transparent, &indices);
  Store(out, c0, c1, indices);
}

// The larger alpha goes first, which selects the mode with six values between the endpoints. For
// 255 and 0 these are 218, 182, 145, 109, 72 and 36, so an alpha of 100 takes index 5, the 109.
void EncodeAlpha5(const Block& block, uint8_t* out) {
  int lo = 255, hi = 0;
  for (int a : block.a) lo = std::min(lo, a), hi = std::max(hi, a);
  out[0] = uint8_t(hi), out[1] = uint8_t(lo);
  uint64_t bits = 0;
  // With a single alpha the zero indices already name the first endpoint, which holds it exactly.
  if (hi != lo) {
    int value[8] = {hi, lo};
    for (int k = 2; k < 8; ++k) value[k] = ((8 - k) * hi + (k - 1) * lo) / 7;
    for (int i = 0; i < kBlockPixels; ++i) {
      int best = 0, bestError = 256;
      for (int k = 0; k < 8; ++k) {
        const int e = std::abs(block.a[i] - value[k]);
        if (e < bestError) bestError = e, best = k;
      }
      bits |= uint64_t(best) << (3 * i);
    }
  }
  for (int k = 0; k < 6; ++k) out[2 + k] = uint8_t(bits >> (8 * k));
}

// Four bits per pixel, rounded to nearest, the even pixel in the low half of the byte: 128 gives
// 2047 / 255 = 8.
void EncodeAlpha3(const Block& block, uint8_t* out) {
  for (int i = 0; i < kBlockPixels; i += 2) {
    const int lo = (block.a[i] * 15 + 127) / 255, hi = (block.a[i + 1] * 15 + 127) / 255;
    out[i / 2] = uint8_t(lo | hi << 4);
  }
}

}  // namespace

bool DecodeDxt1AsSampled(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* bgra) {
  const uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
  for (uint32_t by = 0; by < blocksHigh; ++by) {
    for (uint32_t bx = 0; bx < blocksWide; ++bx, blocks += 8) {
      const uint32_t c0 = uint32_t(blocks[0] | blocks[1] << 8), c1 = uint32_t(blocks[2] | blocks[3] << 8);
      const uint32_t indices = uint32_t(blocks[4] | blocks[5] << 8 | blocks[6] << 16) | uint32_t(blocks[7]) << 24;
      const bool four = c0 > c1;
      int e[2][3];
      for (int k = 0; k < 2; ++k) {
        const uint32_t c = k == 0 ? c0 : c1;
        const int r = int(c >> 11), g = int(c >> 5) & 63, b = int(c) & 31;
        // Stored blue, green, red, so that the channel number below is also the byte's place in
        // the output pixel.
        e[k][0] = b << 3 | b >> 2, e[k][1] = g << 2 | g >> 4, e[k][2] = r << 3 | r >> 2;
      }
      uint8_t palette[4][4];
      for (int ch = 0; ch < 3; ++ch) {
        // The steps start from the first endpoint, so direction matters: from 255 to 0 entry 2 is
        // 255 - 85 = 170 and entry 3 is 85, but from 0 to 255 they are 84 and 169.
        const int v0 = e[0][ch], d = e[1][ch] - v0;
        palette[0][ch] = uint8_t(v0);
        palette[1][ch] = uint8_t(e[1][ch]);
        // Floor division of a possibly negative product, as the rasteriser's shifts of it.
        palette[2][ch] = uint8_t(v0 + ((85 * d) >> 8));
        palette[3][ch] = uint8_t(four ? v0 + ((170 * d) >> 8) : 0);
      }
      palette[0][3] = palette[1][3] = palette[2][3] = 255;
      palette[3][3] = four ? 255 : 0;
      for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t k = (indices >> (2 * i)) & 3;
        // Tested before the bounds check, so a padding texel outside the image can also make the
        // call fail.
        if (!four && k == 2) return false;
        const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x >= width || y >= height) continue;
        std::memcpy(bgra + (size_t(y) * width + x) * 4, palette[k], 4);
      }
    }
  }
  return true;
}

// Stops at the first pixel that is not opaque; zero pixels count as opaque.
bool AllOpaque(const uint8_t* bgra, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i)
    if (bgra[i * 4 + 3] != 255) return false;
  return true;
}

void EncodeDxt(DxtKind kind, const uint8_t* bgra, uint32_t width, uint32_t height, uint8_t* out) {
  if (width == 0 || height == 0) return;
  const uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
  Block block;
  for (uint32_t by = 0; by < blocksHigh; ++by) {
    for (uint32_t bx = 0; bx < blocksWide; ++bx) {
      Gather(bgra, width, height, bx, by, block);
      switch (kind) {
        case DxtKind::Dxt1: {
          bool transparent[kBlockPixels];
          bool any = false;
          // Runs over the whole block without stopping early, because EncodeColour3 needs every
          // pixel's flag. Alpha 127 is transparent, 128 is opaque.
          for (int i = 0; i < kBlockPixels; ++i) any |= transparent[i] = block.a[i] < kDxt1AlphaThreshold;
          if (any) EncodeColour3(block, transparent, out);
          else EncodeColour4(block, out);
          out += 8;
          break;
        }
        case DxtKind::Dxt3:
          // Alpha fills the first 8 bytes and colour the last 8. The colour half ignores alpha, so
          // even fully transparent pixels influence its endpoints.
          EncodeAlpha3(block, out);
          EncodeColour4(block, out + 8);
          out += 16;
          break;
        case DxtKind::Dxt5:
          EncodeAlpha5(block, out);
          EncodeColour4(block, out + 8);
          out += 16;
          break;
      }
    }
  }
}

}  // namespace gfx
