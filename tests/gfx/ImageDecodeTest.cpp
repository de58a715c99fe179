/*
 * Runs the image decoder on files assembled in memory, so the expected pixels are known without
 * any files on disk. Lossless formats must return the source pattern exactly and JPEG within a
 * tolerance, while truncated or patched files must give a particular failure code and no pixels.
 * The last two tests check the halving, mip counting and resampling helpers on inputs small enough
 * to work out by hand.
 */
#include "gfx/ImageDecode.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "ImageFiles.h"
#include "gfx/ImageResample.h"

namespace gfx {
namespace {

using testing::MakeBmp;
using testing::MakeJpeg;
using testing::MakeTga;
using testing::Pattern;

// Expected decode of a 24-bit or X8 file: the pattern with alpha forced opaque.
std::vector<uint8_t> Opaque(std::vector<uint8_t> p) {
  for (size_t i = 3; i < p.size(); i += 4) p[i] = 255;
  return p;
}

TEST(ImageDecode, TgaAndBmpVariantsGiveTheSamePixels) {
  // An odd width makes BMP padding matter: seven 24-bit pixels take 21 bytes, stored as 24.
  // Unequal sides expose swapped dimensions.
  const uint32_t w = 7, h = 5;
  std::vector<uint8_t> pattern = Pattern(w, h);
  // A few runs so that the RLE writer makes run packets as well as raw ones.
  for (int k = 0; k < 6; ++k) std::copy_n(&pattern[0], 4, &pattern[size_t(8 + k) * 4]);
  // The alpha field says whether the decoder should report alpha. It is false for the 32-bit BMP,
  // whose fourth byte must be ignored and come back as 255.
  struct Case { const char* name; std::vector<uint8_t> file; ImageFileType type; bool alpha; };
  const Case cases[] = {
      {"tga24 bottom-up", MakeTga(w, h, 24, false, false, pattern), ImageFileType::Tga, false},
      {"tga32 top-down", MakeTga(w, h, 32, false, true, pattern), ImageFileType::Tga, true},
      {"tga24 rle", MakeTga(w, h, 24, true, false, pattern), ImageFileType::Tga, false},
      {"tga32 rle top-down", MakeTga(w, h, 32, true, true, pattern), ImageFileType::Tga, true},
      {"bmp24 bottom-up", MakeBmp(w, h, 24, false, pattern), ImageFileType::Bmp, false},
      {"bmp24 top-down", MakeBmp(w, h, 24, true, pattern), ImageFileType::Bmp, false},
      {"bmp32", MakeBmp(w, h, 32, false, pattern), ImageFileType::Bmp, false},
  };
  for (const Case& c : cases) {
    DecodedImage img;
    ASSERT_EQ(DecodeImage(c.file, img), ImageResult::Ok) << c.name;
    EXPECT_EQ(img.type, c.type) << c.name;
    EXPECT_EQ(img.width, w) << c.name;
    EXPECT_EQ(img.height, h) << c.name;
    EXPECT_EQ(img.hasAlpha, c.alpha) << c.name;
    // Top-down and bottom-up files are held to the same pixels, so a decoder that ignored the row
    // order would fail half of the cases.
    EXPECT_EQ(img.pixels, c.alpha ? pattern : Opaque(pattern)) << c.name;
  }
}

TEST(ImageDecode, JpegDecodesCloseToItsSource) {
  const uint32_t w = 32, h = 16;
  std::vector<uint8_t> smooth(size_t(w) * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &smooth[(size_t(y) * w + x) * 4];
      // Blue peaks at 31 * 8 = 248 and green at 15 * 16 = 240, so neither wraps. A wrap would make
      // a sharp edge, which JPEG reproduces poorly.
      p[0] = uint8_t(x * 8);
      p[1] = uint8_t(y * 16);
      p[2] = 200;
      p[3] = 255;
    }
  DecodedImage img;
  ASSERT_EQ(DecodeImage(MakeJpeg(w, h, smooth), img), ImageResult::Ok);
  EXPECT_EQ(img.type, ImageFileType::Jpeg);
  // The dimensions are asserted rather than expected because the loop below indexes the decoded
  // pixels by the source's length.
  ASSERT_EQ(img.width, w);
  ASSERT_EQ(img.height, h);
  EXPECT_FALSE(img.hasAlpha);
  int worst = 0;
  for (size_t i = 0; i < smooth.size(); ++i) worst = std::max(worst, std::abs(img.pixels[i] - smooth[i]));
  EXPECT_LE(worst, 12);
}

TEST(ImageDecode, DamagedFilesFailWithoutCrashing) {
  const std::vector<uint8_t> pattern = Pattern(16, 16);
  const std::vector<uint8_t> tga = MakeTga(16, 16, 32, false, false, pattern);
  const std::vector<uint8_t> rle = MakeTga(16, 16, 32, true, false, pattern);
  const std::vector<uint8_t> bmp = MakeBmp(16, 16, 24, false, pattern);
  const std::vector<uint8_t> jpeg = MakeJpeg(16, 16, pattern);
  // Both helpers take the file by value, so each case damages its own copy and the valid originals
  // can be reused.
  auto truncated = [](std::vector<uint8_t> f, size_t n) { f.resize(n); return f; };
  auto patched = [](std::vector<uint8_t> f, size_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
    return f;
  };
  struct Case { const char* name; std::vector<uint8_t> file; ImageResult want; };
  // Patched offsets follow the headers: in TGA 12 is width then height and 16 the bit depth; in
  // BMP 10 is the data offset, 18 the width, 22 the height and 30 the compression. The bytes 60 EA
  // are 60000, low byte first. The oversized files also hold far too little data, yet TooLarge is
  // wanted, so the decoder has to judge dimensions before it judges length.
  const Case cases[] = {
      {"empty", {}, ImageResult::Unsupported},
      {"tga header only", truncated(tga, 18), ImageResult::Corrupt},
      {"tga short data", truncated(tga, tga.size() - 1), ImageResult::Corrupt},
      {"tga rle short", truncated(rle, rle.size() - 3), ImageResult::Corrupt},
      {"tga 60000 x 60000", patched(tga, 12, {0x60, 0xEA, 0x60, 0xEA}), ImageResult::TooLarge},
      {"tga 16-bit", patched(tga, 16, {16}), ImageResult::Unsupported},
      {"bmp short rows", truncated(bmp, bmp.size() - 40), ImageResult::Corrupt},
      {"bmp 60000 x 60000", patched(bmp, 18, {0x60, 0xEA, 0, 0, 0x60, 0xEA, 0, 0}), ImageResult::TooLarge},
      {"bmp data offset past end", patched(bmp, 10, {0xFF, 0xFF, 0xFF, 0x7F}), ImageResult::Corrupt},
      {"bmp rle8", patched(bmp, 30, {1}), ImageResult::Unsupported},
      {"jpeg header only", truncated(jpeg, 20), ImageResult::Corrupt},
  };
  for (const Case& c : cases) {
    DecodedImage img;
    EXPECT_EQ(DecodeImage(c.file, img), c.want) << c.name;
    if (c.want != ImageResult::Ok) {
      // A refused file must not hand back partly decoded pixels.
      EXPECT_TRUE(img.pixels.empty()) << c.name;
    }
  }
}

TEST(ImageDecode, JpegClaimingAHugeSizeIsRefusedBeforeDecoding) {
  std::vector<uint8_t> jpeg = MakeJpeg(16, 16, Pattern(16, 16));
  // The baseline frame header (FF C0): length, precision, then height and width.
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // JPEG stores these fields high byte first, so 60000 is EA 60 here, the reverse of the TGA
      // and BMP cases. Only the header changes; the compressed data still describes 16 x 16
      // pixels.
      jpeg[i + 5] = 0xEA, jpeg[i + 6] = 0x60, jpeg[i + 7] = 0xEA, jpeg[i + 8] = 0x60;
      break;
    }
  }
  DecodedImage img;
  EXPECT_EQ(DecodeImage(jpeg, img), ImageResult::TooLarge);
}

TEST(ImageResample, HalvingAveragesBlocksAndKeepsOneWideAxes) {
  const uint8_t src[2 * 3 * 4] = {
      0, 0, 0, 0, 100, 100, 100, 100,  // row 0
      20, 20, 20, 20, 40, 40, 40, 40,  // row 1
      255, 0, 0, 255, 255, 0, 0, 255,  // row 2 (odd row: its own level pixel is dropped)
  };
  uint8_t dst[4];
  HalveImage(src, 2, 3, dst);  // 2 x 3 -> 1 x 1
  // (0 + 100 + 20 + 40) / 4 = 40. Had the third row been mixed in, its 255 would have changed
  // this.
  EXPECT_EQ(dst[0], 40);
  // The count includes the full-size level and follows the longer side: 512 is 2 to the 9th,
  // giving 10 levels, and 256 x 1 gives 9 while the short side stays at 1.
  EXPECT_EQ(FullMipCount(512, 512), 10u);
  EXPECT_EQ(FullMipCount(256, 1), 9u);
  EXPECT_EQ(FullMipCount(1, 1), 1u);
}

TEST(ImageResample, ShrinkAveragesAndSameSizeCopies) {
  std::vector<uint8_t> src(4 * 4 * 4);
  // i / 4 is the pixel index; as the width is even, its parity is also that of the column. Each 2
  // x 2 block then holds two 0s and two 200s, which average to 100.
  for (size_t i = 0; i < src.size(); ++i) src[i] = (i / 4) % 2 ? 200 : 0;  // columns alternate 0, 200
  std::vector<uint8_t> dst(2 * 2 * 4);
  ResampleImage(src.data(), 4, 4, dst.data(), 2, 2);
  for (uint8_t v : dst) EXPECT_EQ(v, 100);
  std::vector<uint8_t> same(src.size());
  ResampleImage(src.data(), 4, 4, same.data(), 4, 4);
  // At equal size the result must be exact, so no filter may soften the alternating columns.
  EXPECT_EQ(same, src);
}

}  // namespace
}  // namespace gfx
