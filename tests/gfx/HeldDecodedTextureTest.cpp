// DXT textures held decoded: the texels DecodeDxt1AsSampled makes are the ones the GL driver
// samples from the blocks (read through the driver itself, one texel a pixel), a texture held so
// draws the very frame of its blocks under bilinear and trilinear filtering, and the device holds
// exactly the small DXT1 textures it says it does, and the larger ones marked as sampled often while
// its budget for them lasts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/D3dxTexture.h"
#include "gfx/DxtEncode.h"
#include "gfx/GlDeviceImpl.h"
#include "gfx/GlTexture.h"
#include "gfx/TextureImage.h"
#include "tests/gfx/ImageFiles.h"
#include "tests/gfx/PipelineTestSupport.h"

namespace gfx::testing {
namespace {

// Blocks of every kind a DXT1 level can hold: four colours with endpoints anywhere (the thirds are
// where the driver's rounding shows), three colours with the transparent entry, and equal endpoints.
// Three-colour blocks keep off their halfway entry, which DecodeDxt1AsSampled refuses.
std::vector<uint8_t> MixedBlocks(uint32_t count) {
  std::vector<uint8_t> blocks(size_t(count) * 8);
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (uint32_t k = 0; k < count; ++k) {
    uint16_t c0 = uint16_t(next() >> 16), c1 = uint16_t(next() >> 16);
    uint32_t indices = next();
    switch (k % 4) {
      case 0: case 1:  // four colours: the first endpoint above the second
        if (c0 < c1) std::swap(c0, c1);
        if (c0 == c1) c0 == 0xFFFF ? --c1 : ++c0;
        if (k == 0) c0 = 0xF800, c1 = 0x07FF;  // red against green and blue at full: thirds 84 and 169
        break;
      case 2:  // three colours: index 2 becomes 3 (transparent black)
        if (c0 > c1) std::swap(c0, c1);
        for (int i = 0; i < 16; ++i)
          if (((indices >> (2 * i)) & 3) == 2) indices |= 3u << (2 * i);
        break;
      default:  // equal endpoints, read as three colours
        c1 = c0;
        for (int i = 0; i < 16; ++i)
          if (((indices >> (2 * i)) & 3) == 2) indices &= ~(3u << (2 * i));
        break;
    }
    uint8_t* b = &blocks[size_t(k) * 8];
    b[0] = uint8_t(c0), b[1] = uint8_t(c0 >> 8), b[2] = uint8_t(c1), b[3] = uint8_t(c1 >> 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(indices >> (8 * i));
  }
  return blocks;
}

class HeldDecoded : public DrawTest {
 protected:
  GlDeviceCore& core() { return static_cast<GlDevice*>(device)->core; }

  // The texture on a quad over pixels [x0, x1) x [y0, y1), its colour times `diffuse` or, with
  // `alpha`, its alpha in every channel; texture coordinates 0 to `uv`.
  void DrawQuad(Texture* t, float x0, float y0, float x1, float y1, float uv, bool linear, bool alpha,
                Color diffuse = 0xFFFFFFFF) {
    RhwVertex q[4];
    Quad(q, x0, y0, x1, y1, diffuse);
    for (RhwVertex& v : q) v.u *= uv, v.v *= uv;
    VertexBuffer* vb = Buffer(q, kRhwFvf);
    ASSERT_NE(vb, nullptr);
    const uint32_t filter = linear ? TextureFilter::Linear : TextureFilter::Point;
    device->SetTexture(0, t);
    device->SetTextureStageState(0, TextureStageState::ColorOp, alpha ? TextureOp::SelectArg1 : TextureOp::Modulate);
    device->SetTextureStageState(0, TextureStageState::ColorArg1,
                                 alpha ? TextureArg::Texture | TextureArg::AlphaReplicate : TextureArg::Texture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
    device->SetTextureStageState(0, TextureStageState::MinFilter, filter);
    device->SetTextureStageState(0, TextureStageState::MagFilter, filter);
    device->SetTextureStageState(0, TextureStageState::MipFilter, linear ? TextureFilter::Linear : TextureFilter::None);
    device->SetVertexShader(kRhwFvf);
    device->SetStreamSource(0, vb, sizeof(RhwVertex));
    device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    device->SetStreamSource(0, nullptr, 0);
    vb->Release();
  }
};

TEST_F(HeldDecoded, DecodedTexelsAreTheOnesTheDriverSamples) {
  ASSERT_TRUE(core().gl.hasS3tc) << "the driver takes no DXT textures";
  constexpr uint32_t kSide = 32;
  const std::vector<uint8_t> blocks = MixedBlocks(kSide / 4 * kSide / 4);
  std::vector<uint8_t> decoded(size_t(kSide) * kSide * 4);
  ASSERT_TRUE(DecodeDxt1AsSampled(blocks.data(), kSide, kSide, decoded.data()));

  Texture* t = nullptr;
  ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, 0, Format::DXT1, Pool::Managed, &t), S_OK);
  ASSERT_EQ(static_cast<GlTexture*>(t)->UploadCompressedLevel(0, DxtKind::Dxt1, blocks.data(), blocks.size()), S_OK);
  // One texel a pixel, point sampled: colours on the left, alpha in every channel on the right.
  ASSERT_EQ(device->BeginScene(), S_OK);
  device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF808080, 1.0f, 0);
  DrawQuad(t, 0, 0, kSide, kSide, 1, false, false);
  DrawQuad(t, kSide, 0, 2 * kSide, kSide, 1, false, true);
  device->EndScene();
  const testsupport::Image frame = Frame();
  int wrong = 0, thirdsOff = 0;
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      const uint8_t* want = &decoded[(size_t(y) * kSide + x) * 4];  // B, G, R, A
      const uint32_t colour = Pixel(frame, x, y), alpha = Pixel(frame, x + kSide, y);
      const uint32_t expected = uint32_t(want[2]) << 16 | uint32_t(want[1]) << 8 | want[0];
      if ((colour & 0xFFFFFF) != expected || (alpha & 0xFF) != want[3]) {
        if (++wrong <= 5)
          ADD_FAILURE() << "texel " << x << "," << y << ": drawn " << std::hex << (colour & 0xFFFFFF) << " alpha "
                        << (alpha & 0xFF) << ", decoded " << expected << " alpha " << int(want[3]);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // The first block's thirds between 0 and 255 are the driver's, not exact ones (85 and 170).
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t k = (uint32_t(blocks[4] | blocks[5] << 8 | blocks[6] << 16 | blocks[7] << 24) >> (2 * i)) & 3;
    const uint8_t green = decoded[(size_t(i / 4) * kSide + i % 4) * 4 + 1];
    if (k < 2) continue;
    EXPECT_EQ(green, k == 2 ? 84 : 169) << "texel " << i << " of the first block";
    ++thirdsOff;
  }
  EXPECT_GT(thirdsOff, 0) << "the first block uses neither third";
  device->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(HeldDecoded, ThreeColourBlocksOnTheirHalfwayEntryAreRefused) {
  // Endpoints 0 and 0xFFFF in three-colour order: index 2 is the half, whose rounding varies.
  const uint8_t half[8] = {0x00, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00};
  const uint8_t noHalf[8] = {0x00, 0x00, 0xFF, 0xFF, 0x0D, 0x00, 0x00, 0x00};  // indices 1, 3
  std::vector<uint8_t> out(4 * 4 * 4);
  EXPECT_FALSE(DecodeDxt1AsSampled(half, 4, 4, out.data()));
  ASSERT_TRUE(DecodeDxt1AsSampled(noHalf, 4, 4, out.data()));
  EXPECT_EQ(out[0], 255);  // texel 0: the second endpoint, white
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[4], 0);    // texel 1: transparent black
  EXPECT_EQ(out[7], 0);
}

TEST_F(HeldDecoded, AHeldTextureDrawsTheFrameOfItsBlocks) {
  // An opaque file image asked for in DXT5, as the texture table asks: kept as DXT1 blocks.
  constexpr uint32_t kSide = 64;
  std::vector<uint8_t> bgra = Pattern(kSide, kSide);
  for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
  const std::vector<uint8_t> file = MakeBmp(kSide, kSide, 24, false, bgra);
  auto frameWith = [&](size_t decodedBytes, bool* held) {
    core().decodedTextureBytes = decodedBytes;
    Texture* t = nullptr;
    EXPECT_EQ(CreateTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()), 0, 0, 0, 0, Format::DXT5,
                                              Pool::Managed, kDefault, kDefault, 0, nullptr, nullptr, &t), S_OK);
    if (!t) return testsupport::Image{};
    *held = static_cast<GlTexture*>(t)->holdsDecoded();
    // To callers it is the DXT texture it was asked to be.
    SurfaceDesc desc;
    EXPECT_EQ(t->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Format, Format::DXT5);
    LockedRect locked;
    EXPECT_NE(t->LockRect(0, &locked, nullptr, 0), S_OK);
    EXPECT_EQ(device->BeginScene(), S_OK);
    device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF000000, 1.0f, 0);
    DrawQuad(t, 0, 0, 64, 40, 1.7f, true, false, 0xFFC08040);  // magnified, lit as the scene lights
    DrawQuad(t, 0, 40, 23, 63, 3.1f, true, false, 0xFFFFFFFF);  // minified between mip levels
    DrawQuad(t, 23, 40, 64, 64, 0.37f, true, false, 0xFF9FAF7F);
    device->EndScene();
    device->SetTexture(0, nullptr);
    t->Release();
    return Frame();
  };
  bool heldBlocks = true, heldDecoded = false;
  const testsupport::Image blocks = frameWith(0, &heldBlocks);
  const testsupport::Image decoded = frameWith(1 << 20, &heldDecoded);
  EXPECT_FALSE(heldBlocks);
  EXPECT_TRUE(heldDecoded);
  ASSERT_FALSE(blocks.rgba.empty());
  EXPECT_TRUE(blocks.rgba == decoded.rgba) << "the texture held decoded drew another frame";
}

TEST_F(HeldDecoded, TheDeviceHoldsSmallDxt1TexturesOnly) {
  // The default is what the driver gets: this suite runs on the software rasteriser.
  EXPECT_EQ(core().decodedTextureBytes, DefaultDecodedTextureBytes(core().gl));
  ASSERT_GT(core().decodedTextureBytes, 0u) << core().gl.renderer;
  const size_t budget = core().decodedTextureBytes;
  std::vector<uint8_t> alpha = Pattern(64, 64);
  for (size_t i = 3; i < alpha.size(); i += 4) alpha[i] = uint8_t(i % 7 == 0 ? 90 : 255);
  auto opaque = [](uint32_t side) {
    std::vector<uint8_t> bgra = Pattern(side, side);
    for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
    return MakeBmp(side, side, 24, false, bgra);
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    Format format;
    size_t budget;
    bool held;
  };
  const Case cases[] = {
      {"64 x 64 opaque, 22 KB decoded", opaque(64), Format::DXT5, budget, true},
      {"the same with holding off", opaque(64), Format::DXT5, 0, false},
      {"128 x 128 opaque, 87 KB decoded", opaque(128), Format::DXT5, budget, false},
      {"alpha in DXT5 blocks", MakeTga(64, 64, 32, false, true, alpha), Format::DXT5, budget, false},
      {"32-bit pixels", opaque(64), Format::Unknown, budget, false},
  };
  for (const Case& c : cases) {
    core().decodedTextureBytes = c.budget;
    Texture* t = nullptr;
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(device, c.file.data(), uint32_t(c.file.size()), 0, 0, 0, 0, c.format,
                                              Pool::Managed, kDefault, kDefault, 0, nullptr, nullptr, &t), S_OK)
        << c.what;
    EXPECT_EQ(static_cast<GlTexture*>(t)->holdsDecoded(), c.held) << c.what;
    t->Release();
  }
}

TEST_F(HeldDecoded, TexturesSampledOftenAreHeldWhileTheirBudgetLasts) {
  // Decoded with their mip levels: 128 x 128 is 4 x 21845 bytes, 64 x 64 is 4 x 5461.
  constexpr size_t k128 = 87380, k64 = 21844;
  core().decodedTextureBytes = 0;  // no texture is small enough on its own
  core().sampledOftenBytes = k128 + k64;
  core().sampledOftenHeld = 0;
  auto make = [&](uint32_t side, bool sampledOften) {
    std::vector<uint8_t> bgra = Pattern(side, side);
    for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
    const std::vector<uint8_t> file = MakeBmp(side, side, 24, false, bgra);
    TextureImage image;
    EXPECT_EQ(PrepareTextureImage(file, 0, 0, 0, Format::DXT5, 0, 2048, 2048, &image), S_OK);
    Texture* t = nullptr;
    EXPECT_EQ(CreateTextureFromImage(device, image, 0, Pool::Managed, &t, sampledOften), S_OK);
    const bool held = t != nullptr && static_cast<GlTexture*>(t)->holdsDecoded();
    if (t) t->Release();
    return held;
  };
  struct Step {
    const char* what;
    uint32_t side;
    bool sampledOften, held;
    size_t heldAfter;
  };
  const Step steps[] = {
      {"not marked", 128, false, false, 0},
      {"marked, within the budget", 128, true, true, k128},
      {"marked, beyond what is left", 128, true, false, k128},
      {"marked, exactly what is left", 64, true, true, k128 + k64},
      {"marked, nothing left", 64, true, false, k128 + k64},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(make(s.side, s.sampledOften), s.held) << s.what;
    EXPECT_EQ(core().sampledOftenHeld, s.heldAfter) << s.what;
  }
  // Without a budget (another driver) a marked texture keeps its blocks.
  core().sampledOftenBytes = 0;
  core().sampledOftenHeld = 0;
  EXPECT_FALSE(make(64, true));
}

}  // namespace
}  // namespace gfx::testing
