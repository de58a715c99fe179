/*
 * Draws small scenes through the device and compares pixels of the 64 x 64 frame read back with
 * values worked out by hand. The tests share one pattern: fill a vertex buffer, set transforms and
 * states, clear, draw between BeginScene and EndScene, then call Frame(). States, textures and the
 * stream stay set on the device between draws, so a second draw in a test changes only what it
 * needs and relies on the rest. Buffers, textures and surfaces are reference counted, and the
 * tests release what they obtain.
 */
#include "PipelineTestSupport.h"

#include "gfx/D3dxMath.h"
#include "gfx/D3dxTexture.h"
#include "ImageFiles.h"

#include <vector>

namespace gfx {
namespace {

using testing::DrawTest;
using testing::kLitFvf;
using testing::kRhwFvf;
using testing::LitVertex;
using testing::RhwVertex;

TEST_F(DrawTest, PreTransformedQuadCoversExactlyItsPixels) {
  RhwVertex q[4];
  Quad(q, 8, 16, 24, 40, 0xFF20C040);
  VertexBuffer* vb = Buffer(q, kRhwFvf);
  ASSERT_TRUE(vb);
  ASSERT_EQ(device->BeginScene(), S_OK);
  device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF000000, 1.0f, 0);
  device->SetRenderState(RenderState::Lighting, kFalse);
  device->SetVertexShader(kRhwFvf);
  device->SetStreamSource(0, vb, sizeof(RhwVertex));
  EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), S_OK);
  device->EndScene();
  const testsupport::Image img = Frame();
  ASSERT_EQ(img.width, 64u);
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      // The right and bottom edges are exclusive: columns 8 to 23 and rows 16 to 39 are filled, 16
      // x 24 pixels. A half-pixel shift in the rasteriser would move an edge and fail here.
      const bool inside = x >= 8 && x < 24 && y >= 16 && y < 40;
      ASSERT_EQ(Pixel(img, x, y), inside ? 0xFF20C040u : 0xFF000000u) << x << "," << y;
    }
  }
  vb->Release();
}

// The scissor rectangle keeps draws inside it (rows counted from the top, as Direct3D counts them);
// Clear ignores it, an empty one lets nothing through, and a new render target drops it.
TEST_F(DrawTest, ScissorRectKeepsDrawsInsideItUntilTheTargetChanges) {
  RhwVertex q[4];
  // The quad covers the whole target, so a pixel that keeps the clear colour can only have been
  // held back by the scissor.
  Quad(q, 0, 0, 64, 64, 0xFF20C040);
  VertexBuffer* vb = Buffer(q, kRhwFvf);
  ASSERT_TRUE(vb);
  Surface* back = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&back), S_OK);
  Surface* depth = nullptr;
  device->GetDepthStencilSurface(&depth);
  auto drawWith = [&](const Rect* rect, bool retarget) {
    EXPECT_EQ(device->BeginScene(), S_OK);
    device->SetRenderState(RenderState::Lighting, kFalse);
    // Only the colour target is cleared below, so the depth test is off to keep depth left by an
    // earlier case from deciding what is drawn.
    device->SetRenderState(RenderState::ZEnable, ZBuffer::False);
    device->SetScissorRect(rect);
    // Setting the very same surfaces still counts as a new target. The call has to come after
    // SetScissorRect, or there would be no rectangle for it to drop.
    if (retarget) device->SetRenderTarget(back, depth);
    // Clearing with the rectangle already set is deliberate: a Clear confined to it could leave
    // the previous case's green outside, which the pixel count would catch.
    device->Clear(0, nullptr, Clear::Target, 0xFF000000, 1.0f, 0);
    device->SetVertexShader(kRhwFvf);
    device->SetStreamSource(0, vb, sizeof(RhwVertex));
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), S_OK);
    device->SetScissorRect(nullptr);
    device->EndScene();
    return Frame();
  };
  // Left, top, right, bottom, with the last two exclusive: the first covers columns 5 to 29 and
  // rows 9 to 20. It is off centre vertically, so counting rows from the bottom would fill rows 43
  // to 54 instead and fail. The second has height but no width.
  const Rect rect{5, 9, 30, 21}, empty{12, 12, 12, 40};
  struct Case {
    const char* what;
    const Rect* rect;
    bool retarget;
    Rect drawn;  // what the quad reaches; the rest keeps the clear colour
  } cases[] = {
      {"no rectangle", nullptr, false, {0, 0, 64, 64}},
      {"a rectangle", &rect, false, rect},
      {"an empty rectangle", &empty, false, {0, 0, 0, 0}},
      {"a rectangle, then the target set again", &rect, true, {0, 0, 64, 64}},
  };
  for (const Case& c : cases) {
    const testsupport::Image img = drawWith(c.rect, c.retarget);
    ASSERT_EQ(img.width, 64u) << c.what;
    size_t wrong = 0;
    for (uint32_t y = 0; y < 64; ++y) {
      for (uint32_t x = 0; x < 64; ++x) {
        const bool inside = int(x) >= c.drawn.left && int(x) < c.drawn.right && int(y) >= c.drawn.top &&
                            int(y) < c.drawn.bottom;
        // Mismatches are counted rather than asserted one by one, so a failing case gives a single
        // message and the remaining cases still run.
        wrong += Pixel(img, x, y) != (inside ? 0xFF20C040u : 0xFF000000u);
      }
    }
    EXPECT_EQ(wrong, 0u) << c.what;
  }
  // GetRenderTarget and GetDepthStencilSurface each hand out a reference, which is given back
  // here. The depth surface may be null, as its getter's result is not checked.
  SafeRelease(depth);
  back->Release();
  vb->Release();
}

TEST_F(DrawTest, DirectionalLightMaterialAndVertexColour) {
  // A triangle facing the camera, lit head-on: diffuse = vertex colour x light, ambient from the
  // material (not the vertex colour) times global plus light ambient.
  const LitVertex tri[3] = {
      {-1, -1, 0, 0, 0, -1, 0xFF808080, 0, 0},
      {-1, 1, 0, 0, 0, -1, 0xFF808080, 0, 0},
      {1, -1, 0, 0, 0, -1, 0xFF808080, 0, 0},
  };
  VertexBuffer* vb = Buffer(tri, kLitFvf);
  ASSERT_TRUE(vb);
  Matrix view;  // eye at z = -2 looking along +z
  // Moves the triangle from z = 0 to view depth 2; the other elements are left as Matrix
  // initialises them.
  view._43 = 2;
  Matrix proj;
  // Makes w the view depth, here 2, so x and y of -1 and 1 become -0.5 and 0.5. The corners land
  // at pixels (16, 48), (16, 16) and (48, 48), and the long edge is the diagonal x = y. That puts
  // (20, 44) inside and (44, 20) outside.
  proj._34 = 1;
  proj._44 = 0;
  device->SetTransform(TransformState::View, &view);
  device->SetTransform(TransformState::Projection, &proj);
  Material m;
  // White on purpose: if diffuse came from the material instead of the vertex colour, red would
  // read 255 and not 128.
  m.Diffuse = {1, 1, 1, 1};
  // Only blue, at full strength. Taking ambient from the grey vertex colour would halve it, giving
  // about 64 in blue instead of 128.
  m.Ambient = {0, 0, 1, 1};
  device->SetMaterial(&m);
  Light l;
  l.Type = LightType::Directional;
  l.Diffuse = {1, 0.5f, 0, 1};
  l.Ambient = {0, 0, 0.25f, 0};
  l.Direction = {0, 0, 1};  // into the scene, onto the triangle's front
  device->SetLight(0, &l);
  device->LightEnable(0, 1);
  device->SetRenderState(RenderState::Ambient, 0xFF000040);  // 0.25 blue
  device->SetRenderState(RenderState::Lighting, kTrue);
  device->SetRenderState(RenderState::CullMode, Cull::None);
  ASSERT_EQ(device->BeginScene(), S_OK);
  device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF000000, 1.0f, 0);
  device->SetVertexShader(kLitFvf);
  device->SetStreamSource(0, vb, sizeof(LitVertex));
  EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), S_OK);
  device->EndScene();
  const testsupport::Image img = Frame();
  // red 0.5 x 1, green 0.5 x 0.5, blue: ambient 1 x (0.25 + 0.25).
  const uint32_t c = Pixel(img, 20, 44);  // near the right-angle corner (lower left): inside
  EXPECT_NEAR(int((c >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(int((c >> 8) & 0xFF), 64, 2);
  EXPECT_NEAR(int(c & 0xFF), 128, 2);
  EXPECT_EQ(Pixel(img, 44, 20), 0xFF000000u);  // beyond the long edge: outside
  vb->Release();
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

using testing::DrawTest;
using testing::RhwVertex;


// Fills level 0 from w x h ARGB words, top row first; further levels are left unfilled. The caller
// owns the returned texture, and null means creation failed. Rows are copied separately because
// Pitch may be larger than w * 4.
Texture* MakeTexture(Device* device, uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, uint32_t levels) {
  Texture* t = nullptr;
  EXPECT_EQ(device->CreateTexture(w, h, levels, 0, Format::A8R8G8B8, Pool::Managed, &t), S_OK);
  if (!t) return nullptr;
  LockedRect r;
  EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), S_OK);
  for (uint32_t y = 0; y < h; ++y) std::memcpy(static_cast<uint8_t*>(r.pBits) + y * r.Pitch, &argb[y * w], w * 4);
  t->UnlockRect(0);
  return t;
}

TEST_F(DrawTest, ModelVertexFeedsStageOneFromItsSecondCoordinateSet) {
  // Position, normal, colour and three pairs with a 56-byte stride; the last 4 bytes are not part of
  // the format and must not disturb it.
  struct ModelVertex {
    float x, y, z, nx, ny, nz;
    Color color;
    float u0, v0, u1, v1, u2, v2, extra;
  };
  static_assert(sizeof(ModelVertex) == 56);
  // The format accounts for 12 + 12 + 4 + 3 x 8 = 52 bytes, so the stride must come from
  // SetStreamSource and not from the format.
  constexpr uint32_t kModelFvf = Fvf::Xyz | Fvf::Normal | Fvf::Diffuse | Fvf::Tex3;
  // With the transforms untouched, these positions are clip coordinates, and the oversized
  // triangle covers the whole target. The coordinates are the same at all three corners, so every
  // pixel samples the same spot.
  const ModelVertex tri[3] = {
      {-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0.25f, 0.25f, 0.75f, 0.25f, 0, 0, -1e30f},
      {-1, 3, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0.25f, 0.25f, 0.75f, 0.25f, 0, 0, -1e30f},
      {3, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0.25f, 0.25f, 0.75f, 0.25f, 0, 0, -1e30f},
  };
  VertexBuffer* vb = Buffer(tri, kModelFvf);
  Texture* white = MakeTexture(device, 2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 1);
  // Left column black, right column green. On two texels, u = 0.25 and 0.75 fall on the column
  // centres, so the result is pure black or pure green under either filter.
  Texture* halves = MakeTexture(device, 2, 2, {0xFF000000, 0xFF00FF00, 0xFF000000, 0xFF00FF00}, 1);
  ASSERT_TRUE(vb && white && halves);
  ASSERT_EQ(device->BeginScene(), S_OK);
  // Blue is neither expected result, so a draw that produced nothing cannot pass.
  device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF0000FF, 1.0f, 0);
  device->SetRenderState(RenderState::Lighting, kFalse);
  device->SetRenderState(RenderState::CullMode, Cull::None);
  device->SetTexture(0, white);
  device->SetTexture(1, halves);
  device->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Modulate);
  device->SetTextureStageState(1, TextureStageState::ColorArg1, TextureArg::Texture);
  device->SetTextureStageState(1, TextureStageState::ColorArg2, TextureArg::Current);
  device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 1);
  device->SetVertexShader(kModelFvf);
  device->SetStreamSource(0, vb, sizeof(ModelVertex));
  EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), S_OK);
  // Set 0 would have sampled the black column.
  EXPECT_EQ(Pixel(Frame(), 32, 32), 0xFF00FF00u);
  // The same stage fed from set 0.
  device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 0);
  device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
  device->EndScene();
  EXPECT_EQ(Pixel(Frame(), 32, 32), 0xFF000000u);
  vb->Release();
  white->Release();
  halves->Release();
}

TEST_F(DrawTest, MipChainAveragesAMinifiedChecker) {
  // One-texel black and white checker, drawn 16 times smaller.
  std::vector<uint32_t> checker(64 * 64);
  // Texels whose x + y is odd are white, so any 2 x 2 block holds two of each colour.
  for (uint32_t i = 0; i < checker.size(); ++i) checker[i] = ((i % 64) + (i / 64)) % 2 ? 0xFFFFFFFF : 0xFF000000;
  const std::vector<uint8_t> file = [&] {
    std::vector<uint8_t> bgra(checker.size() * 4);
    // A little-endian ARGB word lies in memory as B, G, R, A, the order MakeTga takes.
    std::memcpy(bgra.data(), checker.data(), bgra.size());
    return gfx::testing::MakeTga(64, 64, 32, false, true, bgra);
  }();
  Texture* t = nullptr;
  ASSERT_EQ(CreateTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()), 0, 0, 0, 0, Format::Unknown,
                                            Pool::Managed, kDefault, kDefault, 0, nullptr, nullptr, &t), S_OK);
  // 64, 32, 16, 8, 4, 2 and 1 make seven levels.
  EXPECT_EQ(t->GetLevelCount(), 7u);
  // Level 1 is the 2 x 2 average: mid grey everywhere.
  LockedRect r;
  ASSERT_EQ(t->LockRect(1, &r, nullptr, 0), S_OK);
  const uint8_t* level1 = static_cast<const uint8_t*>(r.pBits);
  // (2 x 255 + 2 x 0) / 4 is 127.5, so rounding either way is accepted.
  EXPECT_NEAR(level1[0], 128, 1);
  // The green byte of texel 7 in row 5, to look beyond the first texel.
  EXPECT_NEAR(level1[r.Pitch * 5 + 4 * 7 + 1], 128, 1);
  t->UnlockRect(1);

  RhwVertex q[4];
  // 64 texels over 4 pixels is 16 texels a pixel, and log2 of 16 selects level 4.
  Quad(q, 8, 8, 12, 12, 0xFFFFFFFF);
  VertexBuffer* vb = Buffer(q, kRhwFvf);
  ASSERT_EQ(device->BeginScene(), S_OK);
  device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFFFF0000, 1.0f, 0);
  device->SetTexture(0, t);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
  device->SetTextureStageState(0, TextureStageState::MinFilter, TextureFilter::Linear);
  device->SetTextureStageState(0, TextureStageState::MipFilter, TextureFilter::Linear);
  device->SetVertexShader(kRhwFvf);
  device->SetStreamSource(0, vb, sizeof(RhwVertex));
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  device->EndScene();
  const uint32_t c = Pixel(Frame(), 9, 9);
  EXPECT_NEAR(int((c >> 8) & 0xFF), 128, 12);
  // Without a mip filter point sampling picks single texels: pure black or white.
  ASSERT_EQ(device->BeginScene(), S_OK);
  device->SetTextureStageState(0, TextureStageState::MinFilter, TextureFilter::Point);
  device->SetTextureStageState(0, TextureStageState::MipFilter, TextureFilter::None);
  // There is no Clear before this draw: if it drew nothing, the grey of the first one would remain
  // and fail the check below.
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  device->EndScene();
  const uint32_t g = (Pixel(Frame(), 9, 9) >> 8) & 0xFF;
  EXPECT_TRUE(g == 0 || g == 255) << g;
  vb->Release();
  // Unbinds the texture before the test gives up its reference.
  device->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(DrawTest, LinearFogBlendsTowardsTheFogColourWithDepth) {
  const testing::LitVertex tri[3] = {
      {-20, -20, 5, 0, 0, -1, 0xFF0000FF, 0, 0},
      {-20, 20, 5, 0, 0, -1, 0xFF0000FF, 0, 0},
      {20, -20, 5, 0, 0, -1, 0xFF0000FF, 0, 0},
  };
  VertexBuffer* vb = Buffer(tri, kLitFvf);
  Matrix proj;
  proj._34 = 1;
  proj._44 = 0;
  // Scales depth to 5 / 1.1 / 5, about 0.91, while w stays 5. Fog must follow the view depth:
  // computed from 0.91 it would leave blue near 232 instead of 128.
  proj._33 = 1.0f / 1.1f;  // near 0, far about 11: depth 5 stays inside
  device->SetTransform(TransformState::Projection, &proj);
  // Render states are 32-bit integers, so a float travels as its bit pattern. Converting the value
  // instead would turn 10.0f into the integer 10, which read back as a float is almost zero.
  auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  };
  device->SetRenderState(RenderState::Lighting, kFalse);
  device->SetRenderState(RenderState::CullMode, Cull::None);
  device->SetRenderState(RenderState::FogEnable, kTrue);
  device->SetRenderState(RenderState::FogTableMode, FogMode::Linear);
  device->SetRenderState(RenderState::FogColor, 0xFFFF0000);
  device->SetRenderState(RenderState::FogStart, bits(0.0f));
  // At depth 5 the vertex colour keeps (10 - 5) / (10 - 0) = 0.5 of its weight and the fog colour
  // supplies the other half.
  device->SetRenderState(RenderState::FogEnd, bits(10.0f));
  ASSERT_EQ(device->BeginScene(), S_OK);
  device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF000000, 1.0f, 0);
  device->SetVertexShader(kLitFvf);
  device->SetStreamSource(0, vb, sizeof(testing::LitVertex));
  device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
  device->EndScene();
  const uint32_t c = Pixel(Frame(), 20, 40);
  EXPECT_NEAR(int((c >> 16) & 0xFF), 128, 3);  // half fog red
  EXPECT_NEAR(int(c & 0xFF), 128, 3);          // half the blue vertex colour
  vb->Release();
}

}  // namespace
}  // namespace gfx
