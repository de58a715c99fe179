// The sky box: the face names from its file, a box whose faces all look inward, and a draw that only
// happens for a set that exists and leaves the caller's view as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/DeviceResources.h"
#include "scene/SkyBox.h"
#include "tests/scene/CountingDevice.h"
#include "tests/support/HeadlessDevice.h"

namespace {

// Packs a sky file in memory: a four-byte count in the machine's own byte order, then each name
// followed by one zero byte. The count is written as given and not compared with the names, which
// lets the tests below build files whose count and contents disagree.
std::vector<uint8_t> SkyFile(int32_t count, const std::vector<std::string>& names) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &count, 4);
  for (const std::string& n : names) {
    bytes.insert(bytes.end(), n.begin(), n.end());
    bytes.push_back(0);
  }
  return bytes;
}

// The position in this list is the face index: the tests expect name i in record i of a set, so
// reordering the list changes what they ask of the loader.
const std::vector<std::string> kFaces = {
    "Texture/SkyBox/valley_day_bk.jpg", "Texture/SkyBox/valley_day_ft.jpg", "Texture/SkyBox/valley_day_rt.jpg",
    "Texture/SkyBox/valley_day_lf.jpg", "Texture/SkyBox/valley_day_up.jpg", "Texture/SkyBox/valley_day_dn.jpg"};

TEST(SkyBoxFile, OneSetOfSixNamesIsKeptInFaceOrder) {
  scene::SkyBox sky;
  const std::vector<uint8_t> file = SkyFile(1, kFaces);
  // The zero after each name counts too: 4 + 6 * 33 = 202.
  EXPECT_EQ(file.size(), 202u);  // four bytes of count and six names of 32 characters
  ASSERT_TRUE(sky.LoadSkyBox(file));
  EXPECT_EQ(sky.setCount, 1);
  for (int face = 0; face < 6; ++face) EXPECT_STREQ(sky.sets[0][size_t(face)].textA, kFaces[size_t(face)].c_str());
}

TEST(SkyBoxFile, DamagedFilesLeaveNoSet) {
  // Two sets need twelve names. Seven complete the first set and only begin the second, and the
  // whole file must then be refused, not cut down to one set.
  std::vector<std::string> seven = kFaces;
  seven.push_back("extra.jpg");
  std::vector<uint8_t> unterminated = SkyFile(1, kFaces);
  // Drops the zero byte that ends the sixth name, so the name runs into the end of the file.
  unterminated.pop_back();
  struct Case { const char* what; std::vector<uint8_t> file; };
  const Case cases[] = {
      {"empty", {}},
      {"short count", {1, 0}},
      {"negative count", SkyFile(-1, kFaces)},
      {"two sets, names for one", SkyFile(2, seven)},
      {"last name without its end", unterminated},
      {"name longer than a record holds", SkyFile(1, {std::string(200, 'a'), "b", "c", "d", "e", "f"})},
  };
  for (const Case& c : cases) {
    scene::SkyBox sky;
    // A good set is loaded first, so a failed load has to clear what was there: a loader that
    // merely returned false would leave setCount at 1.
    ASSERT_TRUE(sky.LoadSkyBox(SkyFile(1, kFaces)));
    EXPECT_FALSE(sky.LoadSkyBox(c.file)) << c.what;
    EXPECT_EQ(sky.setCount, 0) << c.what;
  }
}

// Only set 0 is drawn, whatever the file's count: a file of more sets than the table holds keeps the
// first ones, and nothing after them is read.
TEST(SkyBoxFile, SetsBeyondTheTableAreNotRead) {
  const int full = scene::kMaxSkySets;
  auto setsOf = [](int n) {
    std::vector<std::string> names;
    for (int s = 0; s < n; ++s) names.insert(names.end(), kFaces.begin(), kFaces.end());
    return names;
  };
  // The count promises one set more than the table holds, but after the full table come just three
  // bytes with no ending zero. Loading succeeds only if reading stops once the table is full.
  std::vector<uint8_t> unterminatedTail = SkyFile(full + 1, setsOf(full));
  unterminatedTail.insert(unterminatedTail.end(), {'x', 'y', 'z'});
  struct Case { const char* what; std::vector<uint8_t> file; };
  const Case cases[] = {
      {"one set more than fit", SkyFile(full + 1, setsOf(full + 1))},
      {"the largest count, a full table of sets", SkyFile(INT32_MAX, setsOf(full))},
      {"a damaged set after the table", unterminatedTail},
  };
  for (const Case& c : cases) {
    scene::SkyBox sky;
    ASSERT_TRUE(sky.LoadSkyBox(c.file)) << c.what;
    EXPECT_EQ(sky.setCount, full) << c.what;
    for (int face = 0; face < 6; ++face) {
      EXPECT_STREQ(sky.sets[0][size_t(face)].textA, kFaces[size_t(face)].c_str()) << c.what;
      // The last slot is checked as well as the first, which shows that the table was filled to
      // its end and not just counted as full.
      EXPECT_STREQ(sky.sets[size_t(full - 1)][size_t(face)].textA, kFaces[size_t(face)].c_str()) << c.what;
    }
  }
}

TEST(SkyBoxGeometry, EveryFaceLiesOnItsPlaneAndFacesTheCentre) {
  // The vertices come as a flat list, six to a face, so face f starts at index 6 * f.
  const auto vertices = scene::SkyBoxVertices();
  for (int face = 0; face < 6; ++face) {
    const scene::SkyVertex& first = vertices[size_t(face * 6)];
    for (int i = 0; i < 6; ++i) {
      const scene::SkyVertex& v = vertices[size_t(face * 6 + i)];
      // Inward: the normal points from the face back toward the camera at the centre.
      EXPECT_LT(v.x * v.nx + v.y * v.ny + v.z * v.nz, 0) << "face " << face;
      // The dot product of position and normal is the plane's signed distance from the centre.
      // With one normal for the whole face, equal values put all six vertices on the same plane.
      EXPECT_FLOAT_EQ(v.x * v.nx + v.y * v.ny + v.z * v.nz, first.x * first.nx + first.y * first.ny + first.z * first.nz)
          << "face " << face << " vertex " << i;
      // Texture coordinates keep 0.0025 away from both edges. With linear filtering, a sample
      // right at an edge can blend in texels from beyond it, which shows as a seam where two faces
      // meet.
      EXPECT_GE(v.u, 0.0025f);
      EXPECT_LE(v.u, 0.9975f);
      EXPECT_GE(v.v, 0.0025f);
      EXPECT_LE(v.v, 0.9975f);
      EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
  }
  // Index 24 is 4 * 6, the first vertex of face 4, the one that takes the fifth name in kFaces.
  EXPECT_FLOAT_EQ(vertices[24].y, 750);  // the lid is lower than the walls are wide
}

// Draws through a counting wrapper around a small headless device. The wrapper is declared after
// the device it wraps and is therefore destroyed before it.
class SkyBoxDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    headless = testsupport::HeadlessDevice::Create({.width = 32, .height = 32});
    ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
    device = std::make_unique<testscene::CountingDevice>(headless->device());
    // The pools need their device before BuildSkyBox, which is handed both.
    pools.AttachDevice(headless->direct3D(), device.get(), headless->params().BackBufferFormat, 0);
    sky.BuildSkyBox(device.get(), pools);
    ASSERT_TRUE(sky.LoadSkyBox(SkyFile(1, kFaces)));
  }
  void TearDown() override {
    // Runs while both devices still exist, since the members are destroyed only after TearDown.
    pools.ReleaseAll();
  }
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  std::unique_ptr<testscene::CountingDevice> device;
  media::DeviceResources pools;
  scene::SkyBox sky;
};

TEST_F(SkyBoxDraw, OnlyAnExistingSetIsDrawnAndTheViewComesBack) {
  gfx::Matrix view;
  view._41 = 12;
  view._42 = -3;
  view._43 = 40;
  device->SetTransform(gfx::TransformState::View, &view);
  // With one set loaded the valid index is 0: -1 lies below the range, 1 is the first index past
  // it and 7 is well beyond.
  for (int set : {-1, 1, 7}) {
    // Cleared for each index, so that a stray draw is reported for the set that caused it.
    device->draws = 0;
    sky.DrawSkyBox(device.get(), pools, set);
    EXPECT_EQ(device->draws, 0u) << "set " << set;
  }
  sky.DrawSkyBox(device.get(), pools, 0);
  // One draw for each face, counted from the zero that the refused sets left behind.
  EXPECT_EQ(device->draws, 6u);
  gfx::Matrix after;
  device->GetTransform(gfx::TransformState::View, &after);
  // The camera's translation must survive the call, or whatever is drawn next with this view would
  // be shifted.
  EXPECT_FLOAT_EQ(after._41, 12);
  EXPECT_FLOAT_EQ(after._43, 40);
}

}  // namespace
