// A running scene allocates nothing: once the first shot has played out, 1000 frames that visit every
// shot of the list and cut between them make no heap allocation at all, counted by the program's own
// counting allocator. Needs the world archive; without it the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "media/ResourceBlob.h"
#include "platform/HeapCounter.h"
#include "platform/Resources.h"
#include "tests/scene/SceneHarness.h"

namespace {

TEST(FrameAllocation, EveryShotAndEveryCutRunWithoutTheHeap) {
  media::ResourceBlob blob;
  media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
  if (blob.size == 0) GTEST_SKIP() << "no world archive in this build";
  testscene::SceneHarness h;
  ASSERT_TRUE(h.Load("FrameAllocation", 64, 36, 11));
  scene::SceneApp& app = *h.app;
  ASSERT_GT(app.director.shotCount, 1);

  // Scene time runs fast (a frame of a second), so that the frames go round the whole shot list.
  constexpr uint32_t kStepMs = 1000;
  auto frame = [&] {
    h.Update(kStepMs);
    app.RenderFrame(h.device.get());
  };
  // The first shot, to its cut and a little beyond: what is made on first use is made here.
  const int firstShot = app.director.currentShot;
  int warmUp = 0;
  while (app.director.currentShot == firstShot && warmUp < 5000) {
    frame();
    ++warmUp;
  }
  ASSERT_NE(app.director.currentShot, firstShot) << "the first shot never ended";
  for (int i = 0; i < 20; ++i) frame();

  // Fixed storage: the measurement itself must not allocate.
  std::array<bool, scene::kMaxShots> shotsSeen{};
  int cuts = 0;
  int shot = app.director.currentShot;
  const uint64_t before = platform::HeapAllocations();
  for (int i = 0; i < 1000; ++i) {
    frame();
    if (app.director.currentShot != shot) ++cuts;
    shot = app.director.currentShot;
    shotsSeen[size_t(shot)] = true;
  }
  const uint64_t allocations = platform::HeapAllocations() - before;
  EXPECT_EQ(int(std::count(shotsSeen.begin(), shotsSeen.end(), true)), app.director.shotCount)
      << "not every shot was played";
  EXPECT_GE(cuts, 1);
  EXPECT_EQ(allocations, 0u) << cuts << " cuts";
  h.Release();
}

}  // namespace
