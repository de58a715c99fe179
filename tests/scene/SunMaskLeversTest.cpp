// What the sun mask saves: its objects drawn without the second texture stage, which black never
// needs, and its draws kept inside the sprite's rectangle, outside which it is black whatever is
// drawn, must each give the very frame drawn without, byte for byte; sampled at the nearest mip level
// instead of between two, the frame may move only as far as the scene's goldens allow (8 levels in a
// channel, 160 pixels of a 320 x 180 frame beyond that). Views into the sun, where the mask and the
// shafts are drawn. Needs the world archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/ResourceBlob.h"
#include "platform/Resources.h"
#include "tests/scene/SceneHarness.h"
#include "tests/support/GoldenImage.h"

namespace {

testsupport::Image Draw(testscene::SceneHarness& h, bool lean, bool nearestMip, bool clip = false) {
  h.app->leanSunMask = lean;
  h.app->sunMaskNearestMip = nearestMip;
  h.app->clipSunMask = clip;
  h.app->RenderFrame(h.device.get());
  return testsupport::ReadBack(h.device.get());
}

// Pixels with a channel more than `channel` apart.
size_t PixelsApart(const testsupport::Image& a, const testsupport::Image& b, int channel) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    bool apart = false;
    for (size_t c = 0; c < 4; ++c) apart = apart || std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > channel;
    n += apart;
  }
  return n;
}

TEST(SunMaskLevers, LeanStagesAndTheSpriteClipKeepTheFrameAndTheNearestMipStaysWithinTheGoldens) {
  media::ResourceBlob blob;
  media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
  if (blob.size == 0) GTEST_SKIP() << "no world archive in this build";
  testscene::SceneHarness h;
  ASSERT_TRUE(h.Load("SunMaskLevers", 320, 180, 3));
  h.app->transition.alpha = 0;
  // Into the sun through the trees (the sprite at its largest), then turned until the sun is 25
  // degrees off the view axis (the sprite at its base size, off the screen centre), each also a little
  // to the side.
  struct View { float pitch, yaw; };
  const View views[] = {{14, 225}, {-5, 225}, {14, 235}, {-5, 210}};
  for (const View& v : views) {
    h.LookIntoTheSun(v.yaw, v.pitch);
    const std::string name = "pitch " + std::to_string(int(v.pitch)) + " yaw " + std::to_string(int(v.yaw));
    const testsupport::Image whole = Draw(h, false, false);
    ASSERT_TRUE(h.app->sunVisible) << name;
    const testsupport::Image lean = Draw(h, true, false);
    const testsupport::Image nearest = Draw(h, true, true);
    const testsupport::Image clipped = Draw(h, true, true, true);
    ASSERT_FALSE(whole.rgba.empty()) << name;
    EXPECT_TRUE(lean.rgba == whole.rgba) << name << ": the lean stages changed the picture";
    EXPECT_TRUE(clipped.rgba == nearest.rgba) << name << ": keeping the mask inside the sprite changed the picture";
    EXPECT_EQ(nearest.width, whole.width) << name;
    EXPECT_LE(PixelsApart(nearest, whole, 8), 160u) << name;
  }
  h.Release();
}

}  // namespace
