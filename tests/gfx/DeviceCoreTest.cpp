// The device core on a real headless device: clears land where Direct3D puts them, Present scales
// and applies the gamma ramp, and the simulated loss runs through Reset.
#include <gtest/gtest.h>

#include <array>

#include "gfx/Direct3D.h"
#include "gfx/GlDeviceImpl.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDevice.h"

namespace {

using namespace gfx;
using testsupport::HeadlessDevice;
using testsupport::HeadlessOptions;
using testsupport::Image;

struct Rgb {
  int r, g, b;
};

Rgb At(const Image& image, uint32_t x, uint32_t y) {
  const uint8_t* p = image.Pixel(x, y);
  return Rgb{p[0], p[1], p[2]};
}

// Takes the colour once, so an argument that reads back a whole frame does so a single time. The
// three separate checks tell which channel is wrong.
#define EXPECT_RGB(actual, R, G, B)                                         \
  do {                                                                      \
    const Rgb rgb_ = (actual);                                              \
    EXPECT_EQ(rgb_.r, R);                                                   \
    EXPECT_EQ(rgb_.g, G);                                                   \
    EXPECT_EQ(rgb_.b, B);                                                   \
  } while (0)

// Four quadrants of distinct colours: the top-left one tells which way the rows run.
void ClearQuadrants(Device* device, uint32_t w, uint32_t h) {
  // Right and bottom edges are exclusive: at 16x8 the top-left rectangle covers columns 0 to 7 and
  // rows 0 to 3. With an odd size the right and bottom quadrants get the extra column or row.
  const int32_t mx = int32_t(w / 2), my = int32_t(h / 2);
  const Rect topLeft{0, 0, mx, my}, topRight{mx, 0, int32_t(w), my};
  const Rect bottomLeft{0, my, mx, int32_t(h)}, bottomRight{mx, my, int32_t(w), int32_t(h)};
  ASSERT_EQ(device->Clear(1, &topLeft, Clear::Target, ColorXrgb(255, 0, 0), 1.0f, 0), S_OK);
  ASSERT_EQ(device->Clear(1, &topRight, Clear::Target, ColorXrgb(0, 255, 0), 1.0f, 0), S_OK);
  ASSERT_EQ(device->Clear(1, &bottomLeft, Clear::Target, ColorXrgb(0, 0, 255), 1.0f, 0), S_OK);
  ASSERT_EQ(device->Clear(1, &bottomRight, Clear::Target, ColorXrgb(255, 255, 255), 1.0f, 0), S_OK);
}

// Can return null after recording the failure, so each caller asserts the result before using it.
// EXPECT is used because ASSERT cannot stand in a function that returns a value.
std::unique_ptr<HeadlessDevice> Make(HeadlessOptions options) {
  auto headless = HeadlessDevice::Create(options);
  EXPECT_TRUE(headless) << HeadlessDevice::LastError();
  return headless;
}

TEST(DeviceFrame, ClearRectanglesRunTopRowFirst) {
  auto h = Make({.width = 16, .height = 8});
  ASSERT_TRUE(h);
  ClearQuadrants(h->device(), 16, 8);
  const Image frame = testsupport::ReadBack(h->device());
  ASSERT_EQ(frame.width, 16u);
  ASSERT_EQ(frame.height, 8u);
  EXPECT_RGB(At(frame, 0, 0), 255, 0, 0);
  EXPECT_RGB(At(frame, 15, 0), 0, 255, 0);
  EXPECT_RGB(At(frame, 0, 7), 0, 0, 255);
  EXPECT_RGB(At(frame, 15, 7), 255, 255, 255);
  // (7, 3) is the last pixel of the top-left quadrant and (8, 4) the first of the bottom-right, so
  // a seam that is off by one shows here.
  EXPECT_RGB(At(frame, 7, 3), 255, 0, 0);
  EXPECT_RGB(At(frame, 8, 4), 255, 255, 255);
}

TEST(DeviceFrame, ClearStaysInsideTheViewport) {
  auto h = Make({.width = 16, .height = 16});
  ASSERT_TRUE(h);
  Device* d = h->device();
  ASSERT_EQ(d->Clear(0, nullptr, Clear::Target, ColorXrgb(0, 0, 0), 1.0f, 0), S_OK);
  // Covers columns 4 to 11 and rows 2 to 7; the checks below sit just inside and just outside
  // those edges.
  const Viewport inner{4, 2, 8, 6, 0.0f, 1.0f};
  ASSERT_EQ(d->SetViewport(&inner), S_OK);
  ASSERT_EQ(d->Clear(0, nullptr, Clear::Target, ColorXrgb(10, 20, 30), 1.0f, 0), S_OK);
  // Rows 0 to 2 across the full width, which meet the viewport in row 2 only.
  const Rect spill{0, 0, 16, 3};  // only the part inside the viewport is cleared
  ASSERT_EQ(d->Clear(1, &spill, Clear::Target, ColorXrgb(90, 80, 70), 1.0f, 0), S_OK);
  const Image frame = testsupport::ReadBack(d);
  EXPECT_RGB(At(frame, 3, 2), 0, 0, 0);
  EXPECT_RGB(At(frame, 4, 1), 0, 0, 0);
  EXPECT_RGB(At(frame, 4, 2), 90, 80, 70);
  EXPECT_RGB(At(frame, 11, 3), 10, 20, 30);
  EXPECT_RGB(At(frame, 11, 7), 10, 20, 30);
  EXPECT_RGB(At(frame, 12, 7), 0, 0, 0);
  EXPECT_RGB(At(frame, 11, 8), 0, 0, 0);
}

TEST(DeviceFrame, SceneBracketsAreChecked) {
  auto h = Make({.width = 8, .height = 8});
  ASSERT_TRUE(h);
  Device* d = h->device();
  EXPECT_EQ(d->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->BeginScene(), S_OK);
  EXPECT_EQ(d->BeginScene(), D3DERR_INVALIDCALL);
  // Refused because the scene is still open. The refusal must not close it, as the EndScene that
  // follows has to succeed.
  EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->EndScene(), S_OK);
  // Presenting part of the buffer is refused. The full Present right after it succeeds in the same
  // state, so the rectangle is the cause.
  const Rect part{0, 0, 1, 1};
  EXPECT_EQ(d->Present(&part, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST(DeviceFrame, ClearWithoutDepthBufferRefusesDepth) {
  auto h = Make({.width = 8, .height = 8, .depthFormat = Format::Unknown});
  ASSERT_TRUE(h);
  Surface* depth = nullptr;
  EXPECT_TRUE(Failed(h->device()->GetDepthStencilSurface(&depth)));
  // Asking to clear a depth buffer that does not exist is an error, not a silent no-op; the colour
  // clear below must still work.
  EXPECT_EQ(h->device()->Clear(0, nullptr, Clear::ZBuffer, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(h->device()->Clear(0, nullptr, Clear::Target, 0, 1.0f, 0), S_OK);
}

// --- Present: scaling -----------------------------------------------------------------------------

TEST(Present, ScalesTheBackBufferToTheWindow) {
  // The window is four times the back buffer each way, so a quadrant of 8x6 pixels is shown as
  // 32x24, with its centre at (16, 12).
  auto h = Make({.width = 16, .height = 12, .windowWidth = 64, .windowHeight = 48});
  ASSERT_TRUE(h);
  ClearQuadrants(h->device(), 16, 12);
  const Image shown = testsupport::ReadPresented(h->device());
  ASSERT_EQ(shown.width, 64u);
  ASSERT_EQ(shown.height, 48u);
  // Quadrant centres are far from the seams the linear filter blends.
  EXPECT_RGB(At(shown, 16, 12), 255, 0, 0);
  EXPECT_RGB(At(shown, 48, 12), 0, 255, 0);
  EXPECT_RGB(At(shown, 16, 36), 0, 0, 255);
  EXPECT_RGB(At(shown, 48, 36), 255, 255, 255);
  EXPECT_TRUE(testsupport::MatchesGolden(shown, "gfx/present_scaled_quadrants", {.channel = 1}));

  // A ramp that is not neutral takes the lookup pass instead of the plain copy; both must scale
  // alike. An inverting ramp turns every value v into 255 - v.
  GammaRamp invert;
  for (int i = 0; i < 256; ++i) {
    // The top byte of the entry is 255 - i: entry 0 is 0xFF00 and entry 255 is 0.
    invert.red[size_t(i)] = invert.green[size_t(i)] = invert.blue[size_t(i)] = uint16_t((255 - i) * 256);
  }
  h->device()->SetGammaRamp(kGammaCalibrate, &invert);
  const Image inverted = testsupport::ReadPresented(h->device());
  ASSERT_EQ(inverted.rgba.size(), shown.rgba.size());
  int worst = 0;
  // Steps over whole RGBA pixels and leaves out alpha, which the ramp has no table for. The
  // blended seams are compared too, and there rounding may differ by one.
  for (size_t i = 0; i < shown.rgba.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(255 - shown.rgba[i + c] - inverted.rgba[i + c]));
  }
  EXPECT_LE(worst, 1);
}

TEST(Present, SameSizeIsAnExactCopy) {
  auto h = Make({.width = 20, .height = 10});
  ASSERT_TRUE(h);
  ClearQuadrants(h->device(), 20, 10);
  // A single pixel, (3, 1), of a colour found nowhere else: any filtering or shift on the way to
  // the window would smear or move it.
  const Rect speck{3, 1, 4, 2};
  ASSERT_EQ(h->device()->Clear(1, &speck, Clear::Target, ColorXrgb(17, 34, 51), 1.0f, 0), S_OK);
  const Image back = testsupport::ReadBack(h->device());
  const Image shown = testsupport::ReadPresented(h->device());
  ASSERT_EQ(shown.width, back.width);
  ASSERT_EQ(shown.height, back.height);
  EXPECT_EQ(shown.rgba, back.rgba);
}

TEST(Present, WindowGetsTheTopRowAtTheTop) {
  // The window's framebuffer has GL's bottom-up rows; read it right after the final pass. Both
  // ways of presenting: the plain copy (neutral ramp) and the lookup pass (any other ramp).
  for (const bool lookup : {false, true}) {
    SCOPED_TRACE(lookup ? "lookup pass" : "copy");
    auto h = Make({.width = 8, .height = 8});
    ASSERT_TRUE(h);
    Device* d = h->device();
    if (lookup) {
      GammaRamp ramp;
      for (int i = 0; i < 256; ++i) {
        ramp.red[size_t(i)] = ramp.green[size_t(i)] = ramp.blue[size_t(i)] = uint16_t(i * 256);
      }
      // Raises black from 0 to 1 and leaves every other entry at 256 i. That is enough to force
      // the lookup pass, and it leaves a mark the last check can find.
      ramp.red[0] = 0x0100;  // not neutral, yet 0 and 255 still map to 1 and 255
      ramp.green[0] = ramp.blue[0] = 0x0100;
      d->SetGammaRamp(kGammaCalibrate, &ramp);
    }
    ClearQuadrants(d, 8, 8);
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    // The Device interface does not lead to the window's own framebuffer here, so the test reads
    // it through the device's GL functions.
    auto* gl = static_cast<GlDevice*>(d);
    std::array<uint8_t, 8 * 8 * 4> pixels{};
    const GlFunctions& f = gl->core.gl;
    f.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    f.ReadBuffer(GL_BACK);
    f.PixelStorei(GL_PACK_ALIGNMENT, 1);
    f.ReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The raw call above changed the read binding behind the device's back; this binds the
    // device's own framebuffer again.
    f.BindFramebuffer(GL_READ_FRAMEBUFFER, gl->pipe.framebuffer);
    // GL row 7 is the window's top row.
    const uint8_t* topLeft = &pixels[(7 * 8 + 0) * 4];
    // GL row 0 is the bottom one, and column 7 its right end. Were the picture upside down, this
    // pixel would be green and the one above blue.
    const uint8_t* bottomRight = &pixels[(0 * 8 + 7) * 4];
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_EQ(bottomRight[0], 255);
    EXPECT_EQ(bottomRight[1], 255);
    // Blue is 0 in the red quadrant. The copy leaves it at 0 and the ramp makes it 1, which proves
    // that each round took the path it was meant to test.
    EXPECT_EQ(topLeft[2], lookup ? 1 : 0);
  }
}

// --- Gamma -----------------------------------------------------------------------------------------

GammaRamp RampOf(uint16_t (*entry)(int)) {
  // Fills the three channels from one function of the index. It takes a plain function pointer, so
  // the lambdas passed in cannot capture anything.
  GammaRamp ramp;
  for (int i = 0; i < 256; ++i) ramp.red[size_t(i)] = ramp.green[size_t(i)] = ramp.blue[size_t(i)] = entry(i);
  return ramp;
}

TEST(Gamma, RampIsLookedUpInThePresentedPicture) {
  struct Case {
    const char* what;
    GammaRamp ramp;
  };
  // Red and green stay straight and only blue is inverted, so a pass that used one table for all
  // channels would fail: blue 201 must come out as 54.
  GammaRamp split = RampOf([](int i) { return uint16_t(i * 256); });
  for (int i = 0; i < 256; ++i) split.blue[size_t(i)] = uint16_t((255 - i) * 256);
  // Worked for red 100: the brightened ramp gives 65355 - 181 * 155 = 37300, whose top byte is
  // 145; the darkened one gives 7600, whose top byte is 29.
  const Case cases[] = {
      {"linear, 256 i", RampOf([](int i) { return uint16_t(i * 256); })},
      {"linear, 257 i", RampOf([](int i) { return uint16_t(i * 257); })},
      {"brightened, top at 65355", RampOf([](int i) { return uint16_t(65355 - 181 * (255 - i)); })},
      {"darkened", RampOf([](int i) { return uint16_t(76 * i); })},
      {"blue inverted", split},
  };
  auto h = Make({.width = 4, .height = 4});
  ASSERT_TRUE(h);
  Device* d = h->device();
  // Three different values, so that swapped channels are noticed.
  const int r = 100, g = 150, b = 201;
  ASSERT_EQ(d->Clear(0, nullptr, Clear::Target, ColorXrgb(r, g, b), 1.0f, 0), S_OK);
  for (const Case& c : cases) {
    // The picture is cleared only once, before the loop. Each ramp therefore works on the same
    // back buffer, which holds only as long as presenting leaves it unchanged.
    d->SetGammaRamp(kGammaCalibrate, &c.ramp);
    GammaRamp back;
    d->GetGammaRamp(&back);
    // Compares all 16 bits of each entry, so the device must keep the ramp as given, not just the
    // top bytes it displays.
    EXPECT_EQ(back.blue, c.ramp.blue) << c.what;
    const Image shown = testsupport::ReadPresented(d);
    ASSERT_EQ(shown.width, 4u) << c.what;
    // A display uses the top byte of each entry.
    EXPECT_EQ(shown.Pixel(2, 1)[0], c.ramp.red[r] >> 8) << c.what;
    EXPECT_EQ(shown.Pixel(2, 1)[1], c.ramp.green[g] >> 8) << c.what;
    EXPECT_EQ(shown.Pixel(2, 1)[2], c.ramp.blue[b] >> 8) << c.what;
    // The back buffer itself is never changed by the ramp.
    EXPECT_RGB(At(testsupport::ReadBack(d), 2, 1), r, g, b);
  }
}

TEST(Gamma, DefaultRampChangesNothing) {
  auto h = Make({.width = 4, .height = 4});
  ASSERT_TRUE(h);
  GammaRamp ramp;
  h->device()->GetGammaRamp(&ramp);
  // Only the top byte counts, so a default of 256 i and one of 257 i both pass: 257 * 200 = 51400,
  // whose top byte is 200.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ramp.green[size_t(i)] >> 8, i) << i;
  ASSERT_EQ(h->device()->Clear(0, nullptr, Clear::Target, ColorXrgb(1, 128, 254), 1.0f, 0), S_OK);
  EXPECT_RGB(At(testsupport::ReadPresented(h->device()), 0, 0), 1, 128, 254);
}

// --- Loss and Reset ----------------------------------------------------------------------------------

class Loss : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = Make({.width = 32, .height = 24});
    ASSERT_TRUE(h_);
    d_ = h_->device();
    // The parameters the device was made with, kept so that a test can pass them to Reset
    // unchanged or alter a copy.
    params_ = h_->params();
  }
  std::unique_ptr<HeadlessDevice> h_;
  // Borrowed from h_, which owns the device; valid only while h_ lives.
  Device* d_ = nullptr;
  PresentParameters params_;
};

TEST_F(Loss, ForcedLossRunsThroughReset) {
  // Set to something other than the default, so that the check after Reset can tell whether the
  // state was restored.
  ASSERT_EQ(d_->SetRenderState(RenderState::CullMode, Cull::None), S_OK);
  ASSERT_EQ(d_->TestCooperativeLevel(), S_OK);
  d_->ForceDeviceLoss();
  EXPECT_EQ(d_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(d_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(d_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(d_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);  // until reset, not only once
  // Present keeps answering that the device is lost, even when TestCooperativeLevel already says
  // it is ready for a Reset.
  EXPECT_EQ(d_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

  ASSERT_EQ(d_->Reset(&params_), S_OK);
  EXPECT_EQ(d_->TestCooperativeLevel(), S_OK);
  uint32_t cull = 0;
  ASSERT_EQ(d_->GetRenderState(RenderState::CullMode, &cull), S_OK);
  EXPECT_EQ(cull, Cull::Ccw);  // state is back at its defaults
  // Clearing depth as well shows that Reset brought back the depth buffer along with the colour
  // buffer.
  ASSERT_EQ(d_->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, ColorXrgb(0, 0, 255), 1.0f, 0), S_OK);
  EXPECT_EQ(d_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_RGB(At(testsupport::ReadBack(d_), 31, 23), 0, 0, 255);
}

TEST_F(Loss, HiddenWindowIsLostUntilShownAndReset) {
  // Unlike a forced loss, this one does not move on when queried: while the window is hidden the
  // answer stays at lost, and Reset is refused with the same code.
  SDL_HideWindow(h_->window());
  EXPECT_EQ(d_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(d_->Reset(&params_), D3DERR_DEVICELOST);
  EXPECT_EQ(d_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  SDL_ShowWindow(h_->window());
  // Showing the window does not revive the device by itself; it only makes a Reset possible.
  EXPECT_EQ(d_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(d_->Reset(&params_), S_OK);
  EXPECT_EQ(d_->TestCooperativeLevel(), S_OK);
}

TEST_F(Loss, RefusedResetLeavesTheDeviceWaitingForAnother) {
  d_->ForceDeviceLoss();
  EXPECT_EQ(d_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // Spoils a copy, because params_ is needed intact for the Reset that must succeed below.
  PresentParameters bad = params_;
  bad.MultiSampleType = MultiSampleType::Samples3;
  // The code names the bad parameters, not the loss, so a caller can tell a wrong request from a
  // device that is not ready.
  EXPECT_EQ(d_->Reset(&bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(d_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(d_->Reset(&params_), S_OK);
  EXPECT_EQ(d_->TestCooperativeLevel(), S_OK);
}

TEST_F(Loss, ResetResizesTheBackBufferBehindTheSameSurface) {
  Surface* before = nullptr;
  // This reference is held across the Reset on purpose: the surface object must survive and take
  // on the new size.
  ASSERT_EQ(d_->GetBackBuffer(0, &before), S_OK);
  PresentParameters bigger = params_;
  bigger.BackBufferWidth = 48;
  bigger.BackBufferHeight = 40;
  ASSERT_EQ(d_->Reset(&bigger), S_OK);
  SurfaceDesc desc;
  ASSERT_EQ(before->GetDesc(&desc), S_OK);
  EXPECT_EQ(desc.Width, 48u);
  EXPECT_EQ(desc.Height, 40u);
  Surface* target = nullptr;
  ASSERT_EQ(d_->GetRenderTarget(&target), S_OK);
  // The same object must come back, not an equal one. GetRenderTarget added a reference of its
  // own, so both pointers are released.
  EXPECT_EQ(target, before);
  target->Release();
  before->Release();
  Viewport vp;
  // Reset must also widen the viewport from 32x24 to the new size, or the clear below would stop
  // short.
  ASSERT_EQ(d_->GetViewport(&vp), S_OK);
  EXPECT_EQ(vp.Width, 48u);
  EXPECT_EQ(vp.Height, 40u);
  ASSERT_EQ(d_->Clear(0, nullptr, Clear::Target, ColorXrgb(9, 8, 7), 1.0f, 0), S_OK);
  const Image frame = testsupport::ReadBack(d_);
  EXPECT_EQ(frame.width, 48u);
  // (47, 39) lies outside the old 32x24 buffer, so it can only have this colour if the storage
  // really grew.
  EXPECT_RGB(At(frame, 47, 39), 9, 8, 7);
}

// --- Multisampling ------------------------------------------------------------------------------------

TEST(Multisample, BackBufferIsResolvedForReadBackAndPresent) {
  auto h = Make({.width = 16, .height = 16, .multiSample = MultiSampleType::Samples4});
  ASSERT_TRUE(h);
  // The quadrants meet on whole pixels, so all samples of a pixel agree and resolving them gives
  // exact colours, even at the seams.
  ClearQuadrants(h->device(), 16, 16);
  const Image back = testsupport::ReadBack(h->device());
  ASSERT_EQ(back.width, 16u);
  EXPECT_RGB(At(back, 0, 0), 255, 0, 0);
  EXPECT_RGB(At(back, 15, 15), 255, 255, 255);
  // No window size was asked for, so the picture is not scaled and both ways of resolving must
  // agree byte for byte.
  EXPECT_EQ(testsupport::ReadPresented(h->device()).rgba, back.rgba);
}

}  // namespace
