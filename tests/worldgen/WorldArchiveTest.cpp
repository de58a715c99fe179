// The world as the program gets it: the archive the build packed passes the archive tool's test,
// every file of the world folder is embedded under MediaData 453 byte for byte, and a fresh run of the
// generator makes exactly the files the build's run made.
#include <filesystem>
#include <sstream>

#include "gfx/ImageDecode.h"
#include "media/MediaArchive.h"
#include "platform/Resources.h"
#include "tests/worldgen/WorldFixture.h"
#include "tools/worldgen/World.h"
#ifdef GLENMOOR_WORLD_ARCHIVE
#include "tools/archive/ArchiveTool.h"
#endif

namespace worldgen_test {
namespace {

#ifdef GLENMOOR_WORLD_ARCHIVE
TEST(WorldArchive, PassesTheArchiveTest) {
  std::ostringstream out, err;
  EXPECT_EQ(archive::RunArchiveTool({"test", GLENMOOR_WORLD_ARCHIVE}, out, err), 0) << err.str();
}
#endif

TEST(WorldGenerator, TwoRunsMakeTheSameBytes) {
  worldgen::World fresh = worldgen::BuildWorld();
  ASSERT_GE(fresh.files.size(), 37u);
  for (const worldgen::WorldFile& f : fresh.files) {
    std::span<const uint8_t> built = FileBytes(f.path);
    EXPECT_TRUE(std::equal(built.begin(), built.end(), f.bytes.begin(), f.bytes.end()))
        << f.path << " differs between the build's run and this one";
  }
}

TEST(WorldArchive, EmbedsEveryFileOfTheWorldFolder) {
  media::ResourceBlob blob;
  media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
  ASSERT_GT(blob.size, 0u) << "no world archive embedded";
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(GLENMOOR_WORLD_DIR)) {
    if (!e.is_regular_file()) continue;
    std::string path = std::filesystem::relative(e.path(), GLENMOOR_WORLD_DIR).generic_string();
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(media::ExtractEntry(&data, &size, path.c_str(), &blob, "gm"), 1) << path;
    std::span<const uint8_t> want = FileBytes(path);
    EXPECT_TRUE(std::equal(data, data + size, want.begin(), want.end())) << path;
    std::free(data);
    ++files;
  }
  EXPECT_GE(files, 70);
  // And what the art generator adds beside them: every texture the world's files name.
  std::vector<std::string> textures = {"Texture\\Terra\\Black.bmp", "Texture\\grass5.tga", "Texture\\smoke.tga",
                                       "Texture\\corona.tga", "Texture/SkyBox/valley_day_bk.jpg"};
  for (const char* layer : {"forest_lightdirt.jpg", "forestfloor.jpg", "forestfloor_dark.jpg", "greyish_mud.jpg"})
    textures.push_back(std::string("Texture/Terra/") + layer);
  for (const RoadPath& p : Loaded().roads) textures.push_back("Texture\\" + p.texture);
  for (const world::Model& m : Loaded().models)
    for (const world::ModelMaterial& mat : m.materials) textures.push_back("Texture\\" + mat.textureName);
  for (const std::string& t : textures) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(media::ExtractEntry(&data, &size, t.c_str(), &blob, "gm"), 1) << t;
    std::free(data);
  }
  // The water layer's texture is named by the terrain but deliberately absent.
  uint8_t* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(media::ExtractEntry(&data, &size, "Texture/Terra/fresh_water.jpg", &blob, "gm"), 0);
}

TEST(LightMap, BrightWithSoftShadeNeverBlack) {
  gfx::DecodedImage img;
  ASSERT_EQ(gfx::DecodeImage(FileBytes("Texture/Shadow.jpg"), img), gfx::ImageResult::Ok);
  EXPECT_EQ(img.width, 1024u);
  EXPECT_EQ(img.height, 1024u);
  double sum = 0;
  int darkest = 255, shaded = 0;
  for (size_t i = 0; i < size_t(img.width) * img.height; ++i) {
    int luma = (img.pixels[i * 4] + img.pixels[i * 4 + 1] * 2 + img.pixels[i * 4 + 2]) / 4;
    sum += luma;
    darkest = std::min(darkest, luma);
    shaded += luma < 200;
  }
  double mean = sum / (double(img.width) * img.height);
  EXPECT_GT(mean, 205.0);
  // Full shadow keeps the sky's light: the scene lights the slopes turned from the sun by itself.
  EXPECT_GT(darkest, 145);
  // Some of the ground lies in shade.
  EXPECT_GT(shaded, int(img.width * img.height / 50));
}

}  // namespace
}  // namespace worldgen_test
