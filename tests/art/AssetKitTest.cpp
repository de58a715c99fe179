/*
 * Tests the asset generator's parts on small inputs whose right answers can be worked out by hand.
 * Random numbers and noise are checked for repeatability, range and seamless wrapping. The TGA and
 * BMP encoders are checked at fixed byte offsets against the Probe picture, and JPEG, being lossy,
 * by decoding it with libjpeg and allowing a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "tools/assetkit/Image.h"
#include "tools/assetkit/ImageWriters.h"
#include "tools/assetkit/Noise.h"
#include "tools/assetkit/Rng.h"

using namespace assetkit;

namespace {

uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }

// A 5 x 3 picture whose every texel differs, so a swapped row or channel shows.
Image Probe() {
  Image img(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      uint8_t* p = img.At(x, y);
      // Red runs from 1 to 41, green from 50 to 70 and blue from 194 to 200. The ranges do not
      // meet, so swapped colour channels cannot match by chance.
      p[0] = uint8_t(10 * x + 1);
      p[1] = uint8_t(50 + 10 * y);
      p[2] = uint8_t(200 - x - y);
      p[3] = uint8_t(40 * x + y);
    }
  return img;
}

}  // namespace

TEST(Rng, SameSeedSameSequenceAndRangesHold) {
  Rng a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    uint32_t va = a.NextU32();
    EXPECT_EQ(va, b.NextU32());
    // Two seeds may agree on a single draw by chance, so one difference in 1000 rounds is enough.
    differs |= va != c.NextU32();
    int k = a.Int(-3, 3);
    // The result is dropped, but b must make the same draws as a or the next comparison would be
    // out of step.
    b.Int(-3, 3);
    EXPECT_GE(k, -3);
    EXPECT_LE(k, 3);
    double u = a.Uniform();
    b.Uniform();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
  EXPECT_TRUE(differs);
}

TEST(Noise, PeriodicNoiseWrapsExactly) {
  struct Case { const char* name; double (*f)(double, double, int, int, uint32_t); };
  const Case cases[] = {{"value", ValueNoise}, {"perlin", Perlin}};
  for (const Case& c : cases) {
    for (double x = 0.1; x < 7; x += 0.73) {
      // The steps keep most points off the lattice, and y - 5 is always negative here, so wrapping
      // is tested below zero too.
      for (double y = 0.2; y < 5; y += 0.61) {
        EXPECT_NEAR(c.f(x, y, 7, 5, 9), c.f(x + 7, y, 7, 5, 9), 1e-12) << c.name;
        EXPECT_NEAR(c.f(x, y, 7, 5, 9), c.f(x, y - 5, 7, 5, 9), 1e-12) << c.name;
      }
    }
  }
  // Both coordinates move by one period of 4, so each layer of the sum has to wrap for the totals
  // to agree.
  EXPECT_NEAR(FbmPerlin(0.3, 0.4, 4, 4, 5, 0.5, 1), FbmPerlin(4.3, 4.4, 4, 4, 5, 0.5, 1), 1e-12);
  EXPECT_NEAR(Worley(0.3, 0.4, 4, 4, 1), Worley(4.3, 0.4, 4, 4, 1), 1e-12);
}

TEST(ImageWriters, TgaIsBottomUpBgraWithAlphaBits) {
  Image img = Probe();
  std::vector<uint8_t> tga = EncodeTga32(img);
  ASSERT_EQ(tga.size(), 18u + 5 * 3 * 4);
  EXPECT_EQ(tga[2], 2);
  EXPECT_EQ(Le16(tga, 12), 5u);
  EXPECT_EQ(Le16(tga, 14), 3u);
  EXPECT_EQ(tga[16], 32);
  // The low bits give 8 bits of alpha; bit 5 is clear, which means the bottom row comes first.
  EXPECT_EQ(tga[17], 0x08);
  // First stored texel is the bottom-left one.
  const uint8_t* bl = img.At(0, 2);
  EXPECT_EQ(tga[18], bl[2]);
  EXPECT_EQ(tga[19], bl[1]);
  EXPECT_EQ(tga[20], bl[0]);
  EXPECT_EQ(tga[21], bl[3]);
  std::vector<uint8_t> tga24 = EncodeTga24(img);
  EXPECT_EQ(tga24.size(), 18u + 5 * 3 * 3);
  EXPECT_EQ(tga24[16], 24);
}

TEST(ImageWriters, BmpRowsArePaddedToFourBytes) {
  Image img = Probe();
  std::vector<uint8_t> bmp = EncodeBmp24(img);
  ASSERT_EQ(bmp.size(), 54u + 16 * 3);  // 5 * 3 = 15 bytes, padded to 16
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(Le32(bmp, 2), bmp.size());
  EXPECT_EQ(Le32(bmp, 10), 54u);
  EXPECT_EQ(Le32(bmp, 18), 5u);
  EXPECT_EQ(Le32(bmp, 22), 3u);
  EXPECT_EQ(Le16(bmp, 28), 24u);
  // Second stored row is the middle image row, after one padding byte.
  const uint8_t* mid = img.At(0, 1);
  // Stored row 0 is y = 2, so the row starting at 54 + 16 is y = 1. Blue is stored first and red
  // two bytes on.
  EXPECT_EQ(bmp[54 + 16], mid[2]);
  EXPECT_EQ(bmp[54 + 16 + 2], mid[0]);
}

TEST(ImageWriters, JpegDecodesBackToTheSameSizeAndColour) {
  Image img(64, 32, {0.8, 0.5, 0.2, 1});
  std::vector<uint8_t> jpg = EncodeJpeg(img, 90);
  ASSERT_FALSE(jpg.empty());
  // Encoding twice must give the same bytes, or rebuilt assets would differ without a change.
  EXPECT_EQ(jpg, EncodeJpeg(img, 90));
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpg.data(), jpg.size());
  ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&cinfo);
  EXPECT_EQ(cinfo.output_width, 64u);
  EXPECT_EQ(cinfo.output_height, 32u);
  std::vector<uint8_t> row(64 * 3);
  JSAMPROW rows[1] = {row.data()};
  jpeg_read_scanlines(&cinfo, rows, 1);
  // 0.8, 0.5 and 0.2 of 255 are 204, 127.5 and 51; the tolerance of 3 covers JPEG's loss.
  EXPECT_NEAR(row[0], 204, 3);
  EXPECT_NEAR(row[1], 128, 3);
  EXPECT_NEAR(row[2], 51, 3);
  // Only one of the 32 rows was read, and jpeg_finish_decompress reports an error when rows
  // remain, so the decoder is aborted instead.
  jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

TEST(Image, BleedFillsTransparentTexelsWithNeighbourColour) {
  Image img(8, 8, {0, 0, 0, 0});
  img.Set(3, 3, {0.2, 0.8, 0.1, 1});
  img.BleedColorIntoTransparent();
  // The far corner is four texels from the only opaque one, so colour has to spread beyond direct
  // neighbours. Its green becomes 0.8 * 255 = 204 while its alpha stays 0.
  const uint8_t* far = img.At(7, 7);
  EXPECT_EQ(far[1], 204);
  EXPECT_EQ(far[3], 0);
  EXPECT_EQ(img.At(3, 3)[3], 255);
}
