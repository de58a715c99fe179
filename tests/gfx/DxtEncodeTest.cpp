/*
 * Checks the block encoder by round trip: images built in memory, four bytes a pixel in BGRA order
 * and with no gap between rows, go through EncodeDxt, come back through a decoder kept separate
 * from it, and are compared with the source. Colour tests bound the largest and the rms
 * difference, while the alpha test measures against what each format can hold. The test of small
 * levels compares encoded bytes instead of pixels, because the decoder drops whatever lies outside
 * the image.
 */
#include "gfx/DxtEncode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gfx {
namespace {

// A decoder written from the block layout alone: two RGB 5:6:5 endpoints, 2-bit indices of pixel i
// at bits 2i; four colours when the first endpoint is greater, else three and transparent black.
// DXT3 and DXT5 put an alpha block first and always decode four colours.
std::vector<uint8_t> Decode(DxtKind kind, const std::vector<uint8_t>& blocks, uint32_t w, uint32_t h) {
  std::vector<uint8_t> out(size_t(w) * h * 4);
  const size_t blockBytes = DxtBlockBytes(kind);
  // Rounds up, so a partly covered column of blocks still counts: a width of 5 gives 2 blocks.
  const uint32_t wide = (w + 3) / 4;
  for (uint32_t by = 0; by < (h + 3) / 4; ++by) {
    for (uint32_t bx = 0; bx < wide; ++bx) {
      const uint8_t* b = &blocks[(size_t(by) * wide + bx) * blockBytes];
      int alpha[16];
      std::fill(alpha, alpha + 16, 255);
      if (kind == DxtKind::Dxt3) {
        // Even pixels sit in the low half of a byte and odd ones in the high half. Multiplying by
        // 17 spreads 0..15 over the full 0..255, since 15 * 17 = 255.
        for (int i = 0; i < 16; ++i) alpha[i] = ((b[i / 2] >> (4 * (i % 2))) & 15) * 17;
      } else if (kind == DxtKind::Dxt5) {
        const int a0 = b[0], a1 = b[1];
        int table[8] = {a0, a1};
        // With a0 > a1, entries 2..7 step from a0 towards a1 in sevenths: k = 2 is (6 * a0 + a1) /
        // 7. Otherwise entries 2..5 step in fifths, and 6 and 7 are the fixed values 0 and 255.
        for (int k = 2; k < 8; ++k)
          table[k] = a0 > a1 ? ((8 - k) * a0 + (k - 1) * a1) / 7 : k < 6 ? ((6 - k) * a0 + (k - 1) * a1) / 5 : k == 6 ? 0 : 255;
        // Sixteen 3-bit indices fill 48 bits, the six bytes after the endpoints, lowest byte
        // first. Gathering them in one integer handles the indices that straddle two bytes.
        uint64_t bits = 0;
        for (int k = 0; k < 6; ++k) bits |= uint64_t(b[2 + k]) << (8 * k);
        for (int i = 0; i < 16; ++i) alpha[i] = table[(bits >> (3 * i)) & 7];
      }
      const uint8_t* c = kind == DxtKind::Dxt1 ? b : b + 8;
      const int c0 = c[0] | c[1] << 8, c1 = c[2] | c[3] << 8;
      int rgb[4][3];
      for (int e = 0; e < 2; ++e) {
        const int v = e == 0 ? c0 : c1;
        const int r = v >> 11, g = (v >> 5) & 63, bl = v & 31;  // widened by repeating the top bits
        // A 5-bit 31 becomes 248 | 7 = 255 and 0 stays 0, so both ends of the range are reached
        // exactly.
        rgb[e][0] = r << 3 | r >> 2;
        rgb[e][1] = g << 2 | g >> 4;
        rgb[e][2] = bl << 3 | bl >> 2;
      }
      // Equal endpoints also select the three-colour mode in DXT1, so index 3 is transparent there
      // even when the block is flat.
      const bool four = kind != DxtKind::Dxt1 || c0 > c1;
      for (int k = 0; k < 3; ++k) {
        rgb[2][k] = four ? (2 * rgb[0][k] + rgb[1][k]) / 3 : (rgb[0][k] + rgb[1][k]) / 2;
        rgb[3][k] = four ? (rgb[0][k] + 2 * rgb[1][k]) / 3 : 0;
      }
      const uint32_t indices = uint32_t(c[4] | c[5] << 8 | c[6] << 16 | uint32_t(c[7]) << 24);
      for (int i = 0; i < 16; ++i) {
        const uint32_t x = bx * 4 + uint32_t(i % 4), y = by * 4 + uint32_t(i / 4);
        // Blocks on the right and bottom edges may reach past the image; those pixels have no
        // place in the output.
        if (x >= w || y >= h) continue;
        const int k = int((indices >> (2 * i)) & 3);
        uint8_t* p = &out[(size_t(y) * w + x) * 4];
        // The endpoints were unpacked as red, green, blue, and the output is BGRA like the source
        // images, hence the reversed order.
        p[0] = uint8_t(rgb[k][2]), p[1] = uint8_t(rgb[k][1]), p[2] = uint8_t(rgb[k][0]);
        p[3] = uint8_t(!four && k == 3 ? 0 : alpha[i]);
      }
    }
  }
  return out;
}

// The buffer starts as 0xCD rather than zero, so bytes the encoder fails to write do not pass for
// a valid black block.
std::vector<uint8_t> Encode(DxtKind kind, const std::vector<uint8_t>& bgra, uint32_t w, uint32_t h) {
  std::vector<uint8_t> blocks(DxtLevelBytes(kind, w, h), 0xCD);
  EncodeDxt(kind, bgra.data(), w, h, blocks.data());
  return blocks;
}

struct Error {
  int largest = 0;
  double rms = 0;
};
// Three channels by default leaves alpha out of the result. Both images need the same size, and it
// must not be zero, because the mean divides by the number of samples compared.
Error Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int channels = 3) {
  Error e;
  double sum = 0;
  size_t n = 0;
  for (size_t i = 0; i < a.size(); i += 4)
    for (int c = 0; c < channels; ++c, ++n) {
      const int d = std::abs(int(a[i + size_t(c)]) - int(b[i + size_t(c)]));
      e.largest = std::max(e.largest, d);
      sum += double(d) * d;
    }
  e.rms = std::sqrt(sum / double(n));
  return e;
}

// A smooth colour ramp with a little noise, like a photograph's sky or bark.
std::vector<uint8_t> Photo(uint32_t w, uint32_t h, bool alpha) {
  std::vector<uint8_t> p(size_t(w) * h * 4);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // A fixed seed and wrapping 32-bit arithmetic give the same image on each run, so the error
      // limits in the tests do not flicker. The noise comes from the upper bits, as the low bits
      // of such a generator repeat quickly.
      seed = seed * 1103515245u + 12345u;
      const int noise = int((seed >> 16) % 9) - 4;
      uint8_t* q = &p[(size_t(y) * w + x) * 4];
      q[0] = uint8_t(std::clamp(60 + int(x * 150 / w) + noise, 0, 255));
      q[1] = uint8_t(std::clamp(90 + int(y * 120 / h) + noise, 0, 255));
      q[2] = uint8_t(std::clamp(200 - int((x + y) * 80 / (w + h)) + noise, 0, 255));
      // The ramp reaches exactly 0 and 255 at the two side columns. A single column would divide
      // by zero, so it takes 128 instead.
      q[3] = alpha ? uint8_t(w > 1 ? x * 255 / (w - 1) : 128) : 255;
    }
  return p;
}

TEST(DxtEncode, PhotographsDecodeCloseToTheirPixels) {
  struct Case { DxtKind kind; int largest; double rms; };
  // The three formats share their limits because the image is opaque and only colour is compared.
  const Case cases[] = {{DxtKind::Dxt1, 16, 4.0}, {DxtKind::Dxt3, 16, 4.0}, {DxtKind::Dxt5, 16, 4.0}};
  const std::vector<uint8_t> image = Photo(64, 48, false);
  for (const Case& c : cases) {
    const Error e = Compare(Decode(c.kind, Encode(c.kind, image, 64, 48), 64, 48), image);
    EXPECT_LE(e.largest, c.largest) << int(c.kind);
    EXPECT_LE(e.rms, c.rms) << int(c.kind);
  }
}

TEST(DxtEncode, FlatAndTwoColourBlocksKeepTheirColours) {
  // A flat block is off by no more than its 5:6:5 rounding; black and white are endpoints exactly.
  std::vector<uint8_t> flat(16 * 4), twoTone(16 * 4);
  for (int i = 0; i < 16; ++i) {
    // Blue 37 lies midway between two 5-bit levels, which widen to 33 and 41, so it is off by 4
    // whichever is picked. That is where the limit of 4 below comes from.
    flat[size_t(i) * 4 + 0] = 37, flat[size_t(i) * 4 + 1] = 140, flat[size_t(i) * 4 + 2] = 201, flat[size_t(i) * 4 + 3] = 255;
    const uint8_t v = (i % 3) ? 255 : 0;
    twoTone[size_t(i) * 4 + 0] = twoTone[size_t(i) * 4 + 1] = twoTone[size_t(i) * 4 + 2] = v;
    twoTone[size_t(i) * 4 + 3] = 255;
  }
  for (DxtKind kind : {DxtKind::Dxt1, DxtKind::Dxt5}) {
    EXPECT_LE(Compare(Decode(kind, Encode(kind, flat, 4, 4), 4, 4), flat).largest, 4) << int(kind);
    // Black and white survive 5:6:5 unchanged, so any difference here means a wrong endpoint or
    // index rather than rounding.
    EXPECT_EQ(Compare(Decode(kind, Encode(kind, twoTone, 4, 4), 4, 4), twoTone).largest, 0) << int(kind);
  }
}

TEST(DxtEncode, OpaqueDxt1DecodesToTheColoursOfDxt5) {
  const std::vector<uint8_t> image = Photo(32, 32, false);
  const std::vector<uint8_t> dxt1 = Decode(DxtKind::Dxt1, Encode(DxtKind::Dxt1, image, 32, 32), 32, 32);
  const std::vector<uint8_t> dxt5 = Decode(DxtKind::Dxt5, Encode(DxtKind::Dxt5, image, 32, 32), 32, 32);
  // Whole pixels are compared, alpha included. DXT5 always decodes four colours, so a DXT1 block
  // left in three-colour mode would show up wherever it uses the blended or transparent entries.
  EXPECT_EQ(dxt1, dxt5);
  // The second argument counts pixels, not bytes.
  EXPECT_TRUE(AllOpaque(dxt1.data(), 32 * 32));
}

TEST(DxtEncode, AlphaSurvivesInEachFormat) {
  // Alpha runs 0..255 across the image: DXT5 interpolates it finely, DXT3 keeps 4 bits, DXT1 one
  // bit with the cut at 128.
  const std::vector<uint8_t> image = Photo(32, 8, true);
  const auto alphaError = [&](DxtKind kind) {
    const std::vector<uint8_t> decoded = Decode(kind, Encode(kind, image, 32, 8), 32, 8);
    int largest = 0;
    for (size_t i = 3; i < image.size(); i += 4) {
      // For DXT1 the reference is the thresholded alpha, 127 giving 0 and 128 giving 255, so its
      // error can be required to be zero.
      const int want = kind == DxtKind::Dxt1 ? (image[i] < 128 ? 0 : 255) : image[i];
      largest = std::max(largest, std::abs(int(decoded[i]) - want));
    }
    return largest;
  };
  // Four neighbouring pixels span about 25 alpha levels, and seven steps across that are under 4
  // apart, so the nearest is within 2 before rounding. DXT3 levels are 17 apart, so the nearest is
  // at most 8 away.
  EXPECT_LE(alphaError(DxtKind::Dxt5), 3);
  EXPECT_LE(alphaError(DxtKind::Dxt3), 8);
  EXPECT_EQ(alphaError(DxtKind::Dxt1), 0);
  EXPECT_FALSE(AllOpaque(image.data(), 32 * 8));
}

TEST(DxtEncode, EdgeBlocksOfSmallLevelsRepeatTheImage) {
  // A level of 1 x 1, 2 x 1 or 3 x 5 pixels makes the blocks of the same image widened to whole
  // blocks by repeating its last column and row, and writes no byte past them.
  struct Case { uint32_t w, h; };
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 5}}) {
    const std::vector<uint8_t> image = Photo(c.w, c.h, true);
    // Rounds each side up to whole blocks: 3 x 5 becomes 4 x 8.
    const uint32_t pw = (c.w + 3) / 4 * 4, ph = (c.h + 3) / 4 * 4;
    std::vector<uint8_t> padded(size_t(pw) * ph * 4);
    for (uint32_t y = 0; y < ph; ++y)
      for (uint32_t x = 0; x < pw; ++x)
        std::copy_n(&image[(size_t(std::min(y, c.h - 1)) * c.w + std::min(x, c.w - 1)) * 4], 4,
                    &padded[(size_t(y) * pw + x) * 4]);
    // The 16 extra bytes are a guard zone behind the level; they must still hold 0xCD after
    // encoding.
    std::vector<uint8_t> blocks(DxtLevelBytes(DxtKind::Dxt5, c.w, c.h) + 16, 0xCD);
    EncodeDxt(DxtKind::Dxt5, image.data(), c.w, c.h, blocks.data());
    EXPECT_TRUE(std::all_of(blocks.end() - 16, blocks.end(), [](uint8_t b) { return b == 0xCD; })) << c.w << "x" << c.h;
    // The guard is cut off first, since the comparison below also checks the length.
    blocks.resize(blocks.size() - 16);
    // Comparing bytes also covers the pixels outside the image, which influence the endpoints but
    // which Decode skips.
    EXPECT_EQ(blocks, Encode(DxtKind::Dxt5, padded, pw, ph)) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace gfx
