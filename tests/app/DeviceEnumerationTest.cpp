/*
 * Runs the device enumeration over adapters described by each test and checks which modes, depth
 * format and antialiasing it ends up with. A description goes through a factory into Initialize,
 * which fills the device record and the selected values; SelectMode then moves the selection as
 * stored settings would. Failures are read from the returned code and from the recorded message
 * boxes. The last tests check the error texts and the gamma ramp, which need no enumeration.
 */
#include "app/DeviceEnumeration.h"

#include <gtest/gtest.h>

#include "app/LogFile.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::Mode;
using gfx::Format;

class Enumeration : public ::testing::Test {
 protected:
  // The boxes and the factory must be in place before Initialize, which calls the factory and
  // reports a failure through the boxes.
  gfx::HResult Run(std::vector<gfx::AdapterDescription> adapters) {
    e_.boxes = &boxes_;
    e_.factory = apptest::Scripted(std::move(adapters));
    return e_.Initialize();
  }
  void TearDown() override { gfx::SafeRelease(e_.direct3D); }
  const app::DeviceInfo& Device() { return e_.CurrentDevice(); }

  apptest::RecordingBoxes boxes_;
  app::DeviceEnumeration e_;
};

// Eight modes go in and five come out. The two 32-bit 800 x 600 entries differ only in refresh
// rate and become one, while the 16-bit one stays; 640 x 399 is too low and 639 x 480 too narrow.
// Equal widths are ordered by height, so 1024 x 600 comes before 1024 x 768.
TEST_F(Enumeration, ModesAreFoldedFilteredAndSortedBySize) {
  gfx::AdapterDescription a = gfx::TypicalAdapter(
      {Mode(1024, 768), Mode(800, 600, Format::X8R8G8B8, 60), Mode(800, 600, Format::X8R8G8B8, 75),
       Mode(800, 600, Format::R5G6B5), Mode(640, 399), Mode(639, 480), Mode(640, 480), Mode(1024, 600)},
      Mode(1024, 768));
  ASSERT_EQ(Run({a}), 0);
  ASSERT_EQ(Device().modeCount, 5);
  const std::pair<uint32_t, uint32_t> sizes[] = {{640, 480}, {800, 600}, {800, 600}, {1024, 600}, {1024, 768}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Device().modes[size_t(i)].width, sizes[i].first) << i;
    EXPECT_EQ(Device().modes[size_t(i)].height, sizes[i].second) << i;
  }
  // After enumeration: the smallest mode, no antialiasing, the deepest depth format.
  EXPECT_EQ(e_.selectedWidth, 640);
  EXPECT_EQ(e_.selectedMultiSample, gfx::MultiSampleType::None);
  EXPECT_EQ(Device().depthFormat, Format::D32);
  EXPECT_EQ(e_.selectedDepthFormat, Format::D32);
  // The index is a position in the list of types, not a sample count. The list leaves out type 1,
  // so 4 samples sit at position 3.
  EXPECT_EQ(Device().multiSampleSupported[0], 1);
  EXPECT_EQ(Device().multiSampleSupported[3], 1);  // 4 samples
  EXPECT_EQ(Device().multiSampleSupported[1], 0);
}

TEST_F(Enumeration, DepthFormatPrefersD32ThenD24X8ElseD16) {
  struct Case {
    std::vector<Format> depths;
    Format chosen;
  };
  // The first two cases list the formats in different orders, so the preference and not the
  // adapter's order must decide. An adapter that names no depth format still gets D16.
  const Case cases[] = {
      {{Format::D16, Format::D24X8, Format::D32}, Format::D32},
      {{Format::D24X8, Format::D16}, Format::D24X8},
      {{Format::D16}, Format::D16},
      {{}, Format::D16},
  };
  for (const Case& c : cases) {
    gfx::AdapterDescription a = gfx::TypicalAdapter({Mode(800, 600)}, Mode(800, 600));
    a.depthFormats = c.depths;
    // A new enumeration for each case keeps the earlier choice out. TearDown releases only the
    // fixture's own, so this one is released in the loop.
    app::DeviceEnumeration e;
    e.boxes = &boxes_;
    e.factory = apptest::Scripted({a});
    ASSERT_EQ(e.Initialize(), 0);
    EXPECT_EQ(e.CurrentDevice().depthFormat, c.chosen) << c.depths.size();
    gfx::SafeRelease(e.direct3D);
  }
}

TEST_F(Enumeration, ATwentyFourBitDeviceCountsAsSixteenBits) {
  gfx::AdapterDescription a = gfx::TypicalAdapter({Mode(800, 600, Format::R8G8B8), Mode(1024, 768, Format::R8G8B8)},
                                                  Mode(800, 600, Format::R8G8B8));
  a.displayFormats = {Format::R8G8B8};
  ASSERT_EQ(Run({a}), 0);
  e_.SelectMode(1024, 768, 32, 0);
  EXPECT_EQ(e_.selectedWidth, 800);  // no 32-bit mode: the choice stays
  e_.SelectMode(1024, 768, 16, 0);
  EXPECT_EQ(e_.selectedWidth, 1024);
  EXPECT_EQ(e_.selectedFormat, Format::R8G8B8);
  EXPECT_EQ(e_.selectionChanged, 1);
  e_.RefreshSelection();
  EXPECT_EQ(e_.selectionChanged, 0);
}

TEST_F(Enumeration, StoredAntialiasingMatchesOnlySupportedTypes) {
  gfx::AdapterDescription a = gfx::TypicalAdapter({Mode(800, 600)}, Mode(800, 600));
  ASSERT_EQ(Run({a}), 0);
  e_.SelectMode(800, 600, 32, 1);  // the list has no type 1
  EXPECT_EQ(e_.selectedMultiSample, gfx::MultiSampleType::None);
  e_.SelectMode(800, 600, 32, 2);  // not supported here
  EXPECT_EQ(e_.selectedMultiSample, gfx::MultiSampleType::None);
  e_.SelectMode(800, 600, 32, 4);
  EXPECT_EQ(e_.selectedMultiSample, gfx::MultiSampleType::Samples4);
  // Zero is a real choice and not a failed match: it takes the selection from 4 samples back to
  // none.
  e_.SelectMode(800, 600, 32, 0);
  EXPECT_EQ(e_.selectedMultiSample, gfx::MultiSampleType::None);
}

TEST_F(Enumeration, AdaptersWithoutALargeModeTakeNoRecord) {
  gfx::AdapterDescription small = gfx::TypicalAdapter({Mode(640, 399), Mode(320, 240)}, Mode(320, 240));
  gfx::AdapterDescription unusable = gfx::TypicalAdapter({Mode(800, 600, Format::A4R4G4B4)}, Mode(800, 600));
  gfx::AdapterDescription good = gfx::TypicalAdapter({Mode(1280, 720)}, Mode(1280, 720));
  ASSERT_EQ(Run({small, unusable, good}), 0);
  // The first adapter has only modes that are too small and the second only a format that is not
  // accepted, so the third one's 1280 x 720 fills the single record.
  EXPECT_EQ(e_.adapterCount, 1);
  EXPECT_EQ(e_.selectedWidth, 1280);
}

TEST_F(Enumeration, NoUsableAdapterIsReportedAndReleasesTheObject) {
  app::LogFile log;
  log.enabled = false;
  e_.log = &log;
  gfx::AdapterDescription small = gfx::TypicalAdapter({Mode(320, 240)}, Mode(320, 240));
  EXPECT_EQ(Run({small}), app::AppErrNoDevices);
  EXPECT_EQ(e_.direct3D, nullptr);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0], "Error!: Could not find any compatible Direct3D\ndevices.");
  e_.factory = [](uint32_t) { return static_cast<gfx::Direct3D*>(nullptr); };
  EXPECT_EQ(e_.Initialize(), app::AppErrDirect3DInit);
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(boxes_.boxes[1].rfind("Error!: Could not initialize Direct3D. You may\nwant", 0), 0u);
}

TEST(ErrorText, EveryCodeHasItsTextAndTheRestAreGeneric) {
  EXPECT_STREQ(app::ErrorText(app::AppErrResetFailed), "Could not reset the Direct3D device.");
  EXPECT_STREQ(app::ErrorText(gfx::E_OUTOFMEMORY), "Not enough memory.");
  EXPECT_STREQ(app::ErrorText(gfx::D3DERR_OUTOFVIDEOMEMORY), "Not enough video memory.");
  EXPECT_STREQ(app::ErrorText(gfx::E_FAIL), "Generic application error.");
  EXPECT_STREQ(app::ErrorText(gfx::HResult(0x82000002u)), "Generic application error.");
}

TEST(GammaRamp, FollowsTheSettingOnBothSidesOfNeutral) {
  struct Case {
    uint8_t gamma;
    int index;
    uint16_t value;
  };
  // Up to 100 the values fit a ramp that starts at 0 and rises by 56 + 2 * gamma per entry: 10
  // gives 76, 100 gives 256. Above 100 the last entry stays at 65355 and the step shrinks: 150
  // gives 181, so entry 0 is 65355 - 181 * 255 = 19200.
  const Case cases[] = {
      {100, 0, 0},      {100, 1, 256},      {100, 255, 65280}, {10, 255, 76 * 255}, {10, 1, 76},
      {101, 255, 65355}, {101, 0, 65355 - 254 * 255}, {150, 0, 19200}, {150, 255, 65355}, {200, 0, 38325},
      {0, 255, 56 * 255}, {255, 0, 65355 - 23 * 255},
  };
  for (const Case& c : cases) {
    const gfx::GammaRamp ramp = app::GammaRampFor(c.gamma);
    EXPECT_EQ(ramp.red[size_t(c.index)], c.value) << int(c.gamma) << " " << c.index;
    EXPECT_EQ(ramp.green, ramp.red);
    EXPECT_EQ(ramp.blue, ramp.red);
  }
}

}  // namespace
