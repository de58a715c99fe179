// The world archive as the world readers see it: once the texture table is full, a texture is
// refused before its image is looked for, so a world naming many textures loads no slower for it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/ResourceBlob.h"
#include "media/TextureTable.h"
#include "platform/Resources.h"
#include "scene/ArchiveAssets.h"

namespace {

TEST(ArchiveAssets, FullTextureTableIsNotLookedUpInTheArchive) {
  media::ResourceBlob blob;
  media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
  ASSERT_GT(blob.size, 0u) << "no world archive in this build";
  auto textures = std::make_unique<media::TextureTable>();
  scene::ArchiveAssets assets(&blob, *textures);
  textures->count = media::kMaxTextures;
  // Every walk of the archive starts by moving the blob's position back to its start.
  constexpr uint32_t kUntouched = 7;
  blob.offset = kUntouched;
  EXPECT_EQ(assets.LoadTexture("Texture\\", "rockred.jpg"), -1);
  EXPECT_EQ(blob.offset, kUntouched);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(assets.Extract("Texture\\rockred.jpg", &bytes));  // the image is there
  EXPECT_NE(blob.offset, kUntouched);
}

}  // namespace
