// The framework's 2D drawing as the program sets it up: the scene's device state and overlay layout,
// the loading screen, and the clock and frame-rate counter over the framework's own blue frame
// (the world is not needed to see them).
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "media/DeviceResources.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "tests/scene/CountingDevice.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDevice.h"

namespace {

constexpr uint32_t kWidth = 480, kHeight = 270;
// The loading screen's corner pieces are 256 x 128 pixels whatever the size: a larger picture shows
// them apart.
constexpr uint32_t kLoadingWidth = 800, kLoadingHeight = 450;

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override { Make(kWidth, kHeight); }
  void Make(uint32_t width, uint32_t height) {
    TearDown();
    headless = testsupport::HeadlessDevice::Create({.width = width, .height = height});
    ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
    counting = std::make_unique<testscene::CountingDevice>(headless->device());
    device = counting.get();
    app = std::make_unique<scene::SceneApp>();
    app->resources = &platform::BuiltInResources();
    app->SetDefaults();
    app->clock = &clock;
    app->device = device;
    // What the framework does when it makes the device.
    app->pools.AttachDevice(headless->direct3D(), device, headless->params().BackBufferFormat, 0);
    app->SetupDeviceState(device);
  }
  void TearDown() override {
    if (!app) return;
    app->pools.ReleaseAll();
    app.reset();
    counting.reset();
    headless.reset();
  }
  // The framework's frame: the blue clear, the overlays, one present.
  void DrawFrame() { app->app::ScreenSaverApp::RenderFrame(device); }

  platform::SteppedClock clock;
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  std::unique_ptr<testscene::CountingDevice> counting;
  gfx::Device* device = nullptr;
  std::unique_ptr<scene::SceneApp> app;
};

TEST_F(Overlays, LoadingScreenIsDrawnAndPresentedTwice) {
  ASSERT_NO_FATAL_FAILURE(Make(kLoadingWidth, kLoadingHeight));
  uint32_t alphaArg1Before = 0;
  device->GetTextureStageState(0, gfx::TextureStageState::AlphaArg1, &alphaArg1Before);
  ASSERT_EQ(app->ShowLoadingScreen(device), 0);
  // Two presents from the reset point: the frame loop starts on an even count.
  EXPECT_EQ(app->presentParity, 1);
  EXPECT_EQ(counting->draws, 10u);
  EXPECT_GE(app->quadBuffer, 0);
  // The states it changed are given back.
  uint32_t alphaArg1 = 0;
  device->GetTextureStageState(0, gfx::TextureStageState::AlphaArg1, &alphaArg1);
  EXPECT_EQ(alphaArg1, alphaArg1Before);
  EXPECT_TRUE(testsupport::MatchesGolden(testsupport::ReadPresented(device), "app/loading_screen",
                                         {.channel = 2, .pixels = 20}));
}

// The built-in resources with the loading screen's background replaced.
class OtherBackground final : public platform::ResourceSet {
 public:
  explicit OtherBackground(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::span<const uint8_t> Find(std::string_view type, int id) const override {
    if (type == "CustomData" && id == 499) return bytes_;
    return platform::BuiltInResources().Find(type, id);
  }

 private:
  std::vector<uint8_t> bytes_;
};

TEST_F(Overlays, ABackgroundThatIsNoImageLeavesItsQuadUntextured) {
  ASSERT_NO_FATAL_FAILURE(Make(kLoadingWidth, kLoadingHeight));
  OtherBackground resources(std::vector<uint8_t>(64, 0x5A));
  app->resources = &resources;
  app->ShowLoadingScreen(device);
  const testsupport::Image shown = testsupport::ReadPresented(device);
  ASSERT_FALSE(shown.rgba.empty());
  // The centre, which no corner piece covers, shows the quad's vertex colour: opaque white.
  const uint8_t* centre = shown.Pixel(shown.width / 2, shown.height / 2);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 255);
  EXPECT_EQ(centre[2], 255);
  // The corner pieces are still drawn over it.
  const uint8_t* badge = shown.Pixel(shown.width - 100, shown.height - 20);
  EXPECT_LT(int(badge[0]) + badge[1] + badge[2], 3 * 200);
}

TEST_F(Overlays, ClockAndCounterGoldens) {
  app->ShowLoadingScreen(device);
  app->LoadDigitGlyphs(device);
  struct Case {
    platform::TimeOfDay time;
    bool twentyFourHour;
    bool showFps;
    int fps;
    const char* golden;
  };
  const Case cases[] = {
      {{13, 5, 9}, false, true, 0, "app/overlay_130509_12h_fps0"},
      {{0, 0, 0}, false, true, 123, "app/overlay_000000_12h_fps123"},
      {{12, 0, 0}, false, false, 0, "app/overlay_120000_12h"},
      {{13, 5, 9}, true, false, 0, "app/overlay_130509_24h"},
  };
  for (const Case& c : cases) {
    platform::SteppedClock at(0, c.time);
    app->clock = &at;
    app->settings.ShowTime = 1;
    app->settings.DigClock_24H = c.twentyFourHour ? 1 : 0;
    app->settings.ShowFPS = c.showFps ? 1 : 0;
    app->framesPerSecond = c.fps;
    DrawFrame();
    EXPECT_TRUE(testsupport::MatchesGolden(testsupport::ReadBack(device), c.golden, {.channel = 2, .pixels = 20}))
        << c.golden;
  }
  app->clock = &clock;
}

TEST_F(Overlays, BothOffOnlySetsAndRestoresStates) {
  app->ShowLoadingScreen(device);
  app->LoadDigitGlyphs(device);
  app->settings.ShowTime = 0;
  app->settings.ShowFPS = 0;
  // The same frame without the overlays' call.
  device->Clear(0, nullptr, gfx::Clear::Target | gfx::Clear::ZBuffer, 0xFF0000FFu, 1.0f, 0);
  const testsupport::Image without = testsupport::ReadBack(device);
  counting->draws = 0;
  DrawFrame();
  EXPECT_EQ(counting->draws, 0u);
  const testsupport::Image with = testsupport::ReadBack(device);
  ASSERT_EQ(with.rgba.size(), without.rgba.size());
  EXPECT_TRUE(with.rgba == without.rgba);
  uint32_t z = 0, blend = 0, alphaRef = 99;
  device->GetRenderState(gfx::RenderState::ZEnable, &z);
  device->GetRenderState(gfx::RenderState::AlphaBlendEnable, &blend);
  device->GetRenderState(gfx::RenderState::AlphaRef, &alphaRef);
  EXPECT_EQ(z, gfx::ZBuffer::True);
  EXPECT_EQ(blend, gfx::kFalse);
  EXPECT_EQ(alphaRef, 0u);
  gfx::Texture* bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  gfx::SafeRelease(bound);
}

// Every resource but the digits archive.
class WithoutDigits final : public platform::ResourceSet {
 public:
  std::span<const uint8_t> Find(std::string_view type, int id) const override {
    if (type == "MediaData" && id == 452) return {};
    return platform::BuiltInResources().Find(type, id);
  }
};

TEST_F(Overlays, AMissingGlyphIsAQuadInTheOverlayColour) {
  WithoutDigits resources;
  app->resources = &resources;
  app->ShowLoadingScreen(device);
  app->LoadDigitGlyphs(device);
  for (const media::TextureRecord& g : app->digitGlyphs) EXPECT_EQ(g.index, -1);
  platform::SteppedClock at(0, {13, 5, 9});
  app->clock = &at;
  app->settings.ShowTime = 1;
  app->settings.ShowFPS = 0;
  app->settings.DigClock_24H = 0;
  app->overlayColor = {255, 200, 0};
  DrawFrame();
  const testsupport::Image frame = testsupport::ReadBack(device);
  app->clock = &clock;
  // The units of the hour ("1", position 1) cover their quad in the overlay colour; the empty tens
  // position before it keeps the blue of the frame.
  const float advance = app->glyphWidth * app->glyphAdvance;
  const float x0 = app->clockX - 2 * advance;
  auto at_ = [&](float fx, float fy) {
    return frame.Pixel(uint32_t(fx * float(kWidth)), uint32_t(fy * float(kHeight)));
  };
  const float midY = app->clockY + app->glyphHeight / 2;
  const uint8_t* glyph = at_(x0 + advance + app->glyphWidth / 2, midY);
  EXPECT_EQ(glyph[0], 255);
  EXPECT_EQ(glyph[1], 200);
  EXPECT_EQ(glyph[2], 0);
  const uint8_t* blank = at_(x0 + app->glyphWidth / 2, midY);
  EXPECT_EQ(blank[0], 0);
  EXPECT_EQ(blank[1], 0);
  EXPECT_EQ(blank[2], 255);
}

}  // namespace
