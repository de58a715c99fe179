/*
 * Feeds image files built in memory to PrepareTextureImage and checks the description and bytes it
 * returns. One test compares the first level with a reference made by decoding and encoding the
 * same file directly. The other goes through requested formats, sizes and device limits, then a
 * truncated file. The format reported to the caller and the kind of blocks stored are checked
 * apart, because they may differ.
 */
#include "gfx/TextureImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "gfx/ImageDecode.h"
#include "tests/gfx/ImageFiles.h"

namespace gfx {
namespace {

// Alpha is the fourth byte of each BGRA pixel. The vector is taken by value, so the caller's
// pixels stay as they were.
std::vector<uint8_t> Opaque(std::vector<uint8_t> bgra) {
  for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
  return bgra;
}

TEST(TextureImage, OpaqueImagesKeepDxt1BlocksUnderTheFormatAsked) {
  // Large enough that its first level is compressed in bands: the blocks are those of one pass.
  const uint32_t w = 1024, h = 600;
  const std::vector<uint8_t> file = testing::MakeBmp(w, h, 24, false, Opaque(testing::Pattern(w, h)));
  DecodedImage decoded;
  ASSERT_EQ(DecodeImage(file, decoded), ImageResult::Ok);
  // The reference: the whole first level encoded in a single call.
  std::vector<uint8_t> onePass(DxtLevelBytes(DxtKind::Dxt1, w, h));
  EncodeDxt(DxtKind::Dxt1, decoded.pixels.data(), w, h, onePass.data());

  TextureImage image;
  ASSERT_EQ(PrepareTextureImage(file, 0, 0, 0, Format::DXT5, 0, 4096, 4096, &image), S_OK);
  EXPECT_EQ(image.format, Format::DXT5);
  EXPECT_TRUE(image.compressed);
  EXPECT_EQ(image.blocks, DxtKind::Dxt1);
  // 1024 halves ten times to reach 1, which makes 11 levels. 600 gets to 1 at level 9 and stays
  // there.
  EXPECT_EQ(image.levels, 11u);  // 1024 x 600 down to 1 x 1
  // This must stop the test on a mismatch, as the comparison below walks image.bytes for the
  // length of onePass.
  ASSERT_EQ(image.level[0].size, onePass.size());
  EXPECT_TRUE(std::equal(onePass.begin(), onePass.end(), image.bytes.begin()));
  EXPECT_EQ(image.level[10].width, 1u);
  EXPECT_EQ(image.level[10].height, 1u);
  // The smallest level ends exactly where the buffer does, with no stray bytes behind it.
  EXPECT_EQ(image.level[10].offset + image.level[10].size, image.bytes.size());
}

TEST(TextureImage, FormatsAndSizesFollowTheArguments) {
  const std::vector<uint8_t> alpha = testing::MakeTga(64, 32, 32, false, true, testing::Pattern(64, 32));
  // A width of 0 keeps the file's size. `blocks` is compared only for compressed rows, so its
  // value in the others has no effect.
  struct Case {
    Format asked;
    uint32_t width, maxWidth;
    bool compressed;
    DxtKind blocks;
    uint32_t madeWidth;
  };
  const Case cases[] = {
      {Format::DXT5, 0, 4096, true, DxtKind::Dxt5, 64},      // alpha stays in DXT5 blocks
      {Format::DXT3, 0, 4096, true, DxtKind::Dxt3, 64},
      {Format::DXT1, 0, 4096, true, DxtKind::Dxt1, 64},
      {Format::Unknown, 0, 4096, false, DxtKind::Dxt1, 64},  // the file's own: 32-bit pixels
      {Format::A4R4G4B4, 16, 4096, false, DxtKind::Dxt1, 16},
      {Format::DXT5, 0, 32, true, DxtKind::Dxt5, 32},        // the device's limit
  };
  for (const Case& c : cases) {
    TextureImage image;
    ASSERT_EQ(PrepareTextureImage(alpha, c.width, c.width, 0, c.asked, 0, c.maxWidth, c.maxWidth, &image), S_OK);
    EXPECT_EQ(image.compressed, c.compressed) << int(c.asked);
    if (c.compressed) {
      EXPECT_EQ(image.blocks, c.blocks) << int(c.asked);
    }
    EXPECT_EQ(image.width, c.madeWidth) << int(c.asked);
    EXPECT_EQ(image.format, c.asked == Format::Unknown ? Format::A8R8G8B8 : c.asked);
    // Uncompressed levels are expected at four bytes per pixel even for A4R4G4B4, where only the
    // reported format is the 16-bit one.
    EXPECT_EQ(image.level[0].size, c.compressed ? DxtLevelBytes(image.blocks, image.width, image.height)
                                                : size_t(image.width) * image.height * 4);
  }
  TextureImage damaged;
  // A TGA header takes 18 bytes, so 20 bytes keep the header but hardly anything after it.
  EXPECT_EQ(PrepareTextureImage(std::span(alpha).first(20), 0, 0, 0, Format::DXT5, 0, 4096, 4096, &damaged),
            kInvalidData);
}

}  // namespace
}  // namespace gfx
