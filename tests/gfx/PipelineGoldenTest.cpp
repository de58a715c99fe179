// Pictures of the fixed-function emulation, vertex shaders and render targets, compared with goldens
// rendered on llvmpipe.
#include <cmath>
#include <vector>

#include "ImageFiles.h"
#include "PipelineTestSupport.h"
#include "gfx/D3dxMath.h"
#include "gfx/D3dxTexture.h"
#include "gfx/ShaderAssembler.h"
#include "gfx/ShaderDeclaration.h"

namespace gfx {
namespace {

using testing::DrawTest;
using testing::kLitFvf;
using testing::kRhwFvf;
using testing::LitVertex;
using testing::RhwVertex;

// Shared by all pictures here except the texel-exact one, which asks for zero in both fields.
constexpr testsupport::Tolerance kTight{.channel = 2, .pixels = 8};

// Left-handed perspective with the given vertical field of view, as the scene builds its own.
Matrix Perspective(float fovY, float aspect, float zn, float zf) {
  // Elements not set below keep their identity values. _34 = 1 copies the view depth into w, and
  // _33 with _43 maps zn to depth 0 and zf to 1: for 0.5 and 10 they are 1.0526 and -0.5263, so z
  // = 10 gives 10 / 10 = 1. zn and zf must differ.
  Matrix p;
  const float y = 1.0f / std::tan(fovY / 2);
  p._11 = y / aspect;
  p._22 = y;
  p._33 = zf / (zf - zn);
  p._34 = 1;
  p._43 = -zn * zf / (zf - zn);
  p._44 = 0;
  return p;
}

// A checker of two colours in cells of `cell` pixels, with alpha falling from left to right.
std::vector<uint8_t> Checker(uint32_t size, uint32_t cell, uint32_t a, uint32_t b) {
  // The colours are 0xRRGGBB; their top byte is ignored. size must be at least 2, since the alpha
  // ramp divides by size - 1, and cell must not be 0.
  std::vector<uint8_t> p(size_t(size) * size * 4);
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      // The top left cell has even parity and so takes b, not a.
      const uint32_t c = ((x / cell) + (y / cell)) % 2 ? a : b;
      uint8_t* q = &p[(size_t(y) * size + x) * 4];
      q[0] = uint8_t(c), q[1] = uint8_t(c >> 8), q[2] = uint8_t(c >> 16);
      // Integer division, from 255 in the first column to 0 in the last. For size 32, column 18
      // gets 255 - 148 = 107 and column 19 gets 255 - 156 = 99.
      q[3] = uint8_t(255 - x * 255 / (size - 1));
    }
  return p;
}

// SetUp opens a 96 x 96 device, and both the stored pictures and the pixel coordinates in the
// tests depend on that size. Begin opens the scene and clears, Screen selects the vertex buffer
// for the next draws, and the test ends the scene itself.
class GoldenTest : public DrawTest {
 protected:
  void SetUp() override { Open({.width = 96, .height = 96}); }

  // Goes through the TGA writer and the file loader rather than locking a texture, with the zeros
  // asking for the file's own size and a full mip chain. bgra must hold size * size * 4 bytes. The
  // caller owns the result and must check it, because a failed load is only recorded here and does
  // not stop the test.
  Texture* TextureFrom(const std::vector<uint8_t>& bgra, uint32_t size) {
    const std::vector<uint8_t> file = testing::MakeTga(size, size, 32, false, true, bgra);
    Texture* t = nullptr;
    EXPECT_EQ(CreateTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()), 0, 0, 0, 0,
                                              Format::Unknown, Pool::Managed, kDefault, kDefault, 0,
                                              nullptr, nullptr, &t),
              S_OK);
    return t;
  }

  // A failed assertion leaves only this helper; the calling test goes on. Depth is cleared to 1.0,
  // the far end, so the first draw at each pixel has nothing in front of it.
  void Begin(Color clear) {
    ASSERT_EQ(device->BeginScene(), S_OK);
    device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, clear, 1.0f, 0);
  }
  // The vertex format is passed where a shader handle would go, which selects the fixed-function
  // path for pre-transformed vertices. Both settings last until changed, so this is called again
  // before drawing from another buffer.
  void Screen(VertexBuffer* vb) {
    device->SetVertexShader(kRhwFvf);
    device->SetStreamSource(0, vb, sizeof(RhwVertex));
  }
};

TEST_F(GoldenTest, LitMeshWithMaterialAndVertexColour) {
  // A sphere as an indexed list; colour runs from red at the top to blue at the bottom.
  constexpr int kRings = 12, kSegments = 16;
  // 13 rings of 17 vertices make 221, well within 16-bit indices. The last vertex of a ring
  // repeats the position of the first, so the index arithmetic needs no wrap-around at the seam.
  std::vector<LitVertex> v;
  std::vector<uint16_t> idx;
  for (int r = 0; r <= kRings; ++r) {
    const float phi = 3.14159265f * float(r) / kRings;
    for (int s = 0; s <= kSegments; ++s) {
      const float th = 2 * 3.14159265f * float(s) / kSegments;
      // On a unit sphere the position is also the outward normal, so the same three values are
      // stored twice.
      const float x = std::sin(phi) * std::cos(th), y = std::cos(phi), z = std::sin(phi) * std::sin(th);
      const uint32_t red = uint32_t(255 * (1 - float(r) / kRings)), blue = uint32_t(255 * float(r) / kRings);
      v.push_back({x, y, z, x, y, z, ColorArgb(255, red, 128, blue), 0, 0});
    }
  }
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      // b is the vertex below a on the next ring. For r = 1, s = 2 that is a = 19 and b = 36,
      // giving the triangles 19, 20, 36 and 20, 37, 36. At the poles one of the two has no area
      // and draws nothing.
      const uint16_t a = uint16_t(r * (kSegments + 1) + s), b = uint16_t(a + kSegments + 1);
      // Clockwise as seen from outside: front faces for the default culling.
      idx.insert(idx.end(), {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b});
    }
  VertexBuffer* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(uint32_t(v.size() * sizeof(LitVertex)), 0, kLitFvf, Pool::Managed, &vb), S_OK);
  uint8_t* p = nullptr;
  // Offset and size 0 lock the whole buffer. The same pointer p serves the index buffer
  // afterwards, so the vertices must be copied before that second Lock.
  vb->Lock(0, 0, &p, 0);
  std::memcpy(p, v.data(), v.size() * sizeof(LitVertex));
  vb->Unlock();
  IndexBuffer* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(uint32_t(idx.size() * 2), 0, Format::Index16, Pool::Managed, &ib), S_OK);
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, idx.data(), idx.size() * 2);
  ib->Unlock();

  Matrix world, view, proj = Perspective(0.8f, 1.0f, 0.5f, 10.0f);
  MatrixScaling(&world, 1.2f, 1.2f, 1.2f);  // scaled: the normals need renormalising
  // The sphere's centre is 3.5 in front of the eye and its radius is 1.2, so it spans depths 2.3
  // to 4.7, inside the 0.5 to 10 range of the projection.
  view._43 = 3.5f;
  device->SetTransform(TransformState::World, &world);
  device->SetTransform(TransformState::View, &view);
  device->SetTransform(TransformState::Projection, &proj);
  Material m;
  m.Diffuse = {1, 1, 1, 1};
  m.Ambient = {0.2f, 0.2f, 0.3f, 1};
  device->SetMaterial(&m);
  Light l;
  l.Diffuse = {1, 1, 0.9f, 1};
  l.Ambient = {0.3f, 0.3f, 0.3f, 1};
  // The light travels right, down and into the scene, so the bright side is the upper left one
  // facing the camera.
  l.Direction = {1, -1, 1};
  device->SetLight(0, &l);
  device->LightEnable(0, 1);
  device->SetRenderState(RenderState::Ambient, 0xFF202020);
  device->SetRenderState(RenderState::NormalizeNormals, kTrue);
  Begin(0xFF304050);
  device->SetVertexShader(kLitFvf);
  device->SetStreamSource(0, vb, sizeof(LitVertex));
  device->SetIndices(ib, 0);
  // The index count is 12 x 16 x 6 = 1152, hence 384 triangles.
  EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, uint32_t(v.size()), 0,
                                         uint32_t(idx.size() / 3)), S_OK);
  device->EndScene();
  EXPECT_TRUE(testsupport::MatchesGolden(Frame(), "gfx/lit_mesh", kTight));
  vb->Release();
  ib->Release();
}

TEST_F(GoldenTest, TwoStagesAndTextureFactor) {
  Texture* checker = TextureFrom(Checker(16, 4, 0xFFFFFF, 0x4080FF), 16);
  // Both colours are equal, so this texture is plain orange despite its name; only its alpha
  // varies.
  Texture* stripes = TextureFrom(Checker(16, 16, 0xFF8040, 0xFF8040), 16);
  ASSERT_TRUE(checker && stripes);
  RhwVertex left[4], right[4];
  // The diffuse colour halves blue. A white checker texel becomes (255, 255, 128) after stage 0,
  // and the orange of stage 1 turns that into about (255, 128, 32).
  Quad(left, 4, 4, 44, 92, 0xFFFFFF80);
  Quad(right, 52, 4, 92, 92, 0xFFFFFFFF);
  VertexBuffer* a = Buffer(left, kRhwFvf);
  VertexBuffer* b = Buffer(right, kRhwFvf);
  Begin(0xFF000000);
  // Left: checker x diffuse on stage 0, times the second texture on stage 1.
  device->SetTexture(0, checker);
  device->SetTexture(1, stripes);
  device->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
  device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
  device->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Modulate);
  device->SetTextureStageState(1, TextureStageState::ColorArg1, TextureArg::Texture);
  device->SetTextureStageState(1, TextureStageState::ColorArg2, TextureArg::Current);
  // RhwVertex carries a single coordinate pair, so stage 1 has to read set 0 as well.
  device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 0);
  Screen(a);
  EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), S_OK);
  // Right: stage 0 selects the texture factor, stage 1 off.
  device->SetRenderState(RenderState::TextureFactor, 0xFF20C0A0);
  device->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg2);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::TFactor);
  // Left enabled, stage 1 would multiply the factor by the orange texture and the exact check
  // below would fail.
  device->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Disable);
  Screen(b);
  EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), S_OK);
  device->EndScene();
  const testsupport::Image img = Frame();
  EXPECT_EQ(Pixel(img, 70, 50), 0xFF20C0A0u);
  EXPECT_TRUE(testsupport::MatchesGolden(img, "gfx/two_stages_tfactor", kTight));
  for (VertexBuffer* vb : {a, b}) vb->Release();
  checker->Release();
  stripes->Release();
}

TEST_F(GoldenTest, AlphaTestAgainstAlphaBlending) {
  Texture* tex = TextureFrom(Checker(32, 8, 0xFFE040, 0x40A0FF), 32);
  ASSERT_TRUE(tex);
  RhwVertex back[4], top[4], bottom[4];
  Quad(back, 0, 0, 96, 96, 0xFF802020);
  Quad(top, 8, 8, 88, 44, 0xFFFFFFFF);
  Quad(bottom, 8, 52, 88, 88, 0xFFFFFFFF);
  VertexBuffer* vbBack = Buffer(back, kRhwFvf);
  VertexBuffer* vbTop = Buffer(top, kRhwFvf);
  VertexBuffer* vbBottom = Buffer(bottom, kRhwFvf);
  Begin(0xFF000000);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
  // The texture's alpha has to reach the alpha test and the blender. The diffuse alpha is 255, so
  // the product is the texture alpha itself.
  device->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
  device->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
  // Drawn before the texture is bound, so the background is its plain vertex colour.
  Screen(vbBack);
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  device->SetTexture(0, tex);
  // Top: alpha test at 100, no blending: a hard edge where the texture's alpha falls below 100.
  device->SetRenderState(RenderState::AlphaTestEnable, kTrue);
  // Column 18 has alpha 107 and stays, column 19 has 99 and goes. The quad shows 32 texels over 80
  // pixels, which puts the edge near x = 8 + 19 x 2.5 = 55.5.
  device->SetRenderState(RenderState::AlphaRef, 100);
  device->SetRenderState(RenderState::AlphaFunc, Cmp::GreaterEqual);
  Screen(vbTop);
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  // Bottom: blending by source alpha, no test: a smooth fade.
  device->SetRenderState(RenderState::AlphaTestEnable, kFalse);
  // The alpha test had to be switched off first, or it would cut the fade at the same column as in
  // the top quad.
  device->SetRenderState(RenderState::AlphaBlendEnable, kTrue);
  // Result = source x alpha + background x (1 - alpha). For red 0x40 with alpha 107 over 0x80 this
  // is about 27 + 74 = 101.
  device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  Screen(vbBottom);
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  device->EndScene();
  const testsupport::Image img = Frame();
  // Texture alpha at the right end is 0: the test removes the texel, blending shows the background.
  EXPECT_EQ(Pixel(img, 86, 20), 0xFF802020u);
  EXPECT_TRUE(testsupport::MatchesGolden(img, "gfx/alpha_test_blend", kTight));
  for (VertexBuffer* vb : {vbBack, vbTop, vbBottom}) vb->Release();
  tex->Release();
}

TEST_F(GoldenTest, RenderToTextureThenSampleIt) {
  Texture* target = nullptr;
  // One level only, and in the default pool, where render targets have to live.
  ASSERT_EQ(CreateTexture(device, 64, 64, 1, Usage::RenderTarget, Format::X8R8G8B8, Pool::Default, &target), S_OK);
  Surface* depth = nullptr;
  // Same size and same single sampling as the colour target, since the two are used as a pair.
  ASSERT_EQ(device->CreateDepthStencilSurface(64, 64, Format::D16, MultiSampleType::None, &depth), S_OK);
  Surface* level = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), S_OK);
  Surface* oldColor = nullptr;
  Surface* oldDepth = nullptr;
  // These two getters hand out references of their own. They are needed to switch back to the back
  // buffer and are released at the end.
  device->GetRenderTarget(&oldColor);
  device->GetDepthStencilSurface(&oldDepth);

  RhwVertex tri[3] = {{32, 4, 0.5f, 1, 0xFFFF0000, 0, 0}, {60, 60, 0.5f, 1, 0xFF00FF00, 0, 0},
                      {4, 60, 0.5f, 1, 0xFF0000FF, 0, 0}};
  RhwVertex nearer[4];
  // The triangle lies at depth 0.5, this bar at 0.25 and the next at 0.75. The farthest is drawn
  // last, so it shows through unless the depth test rejects it.
  Quad(nearer, 24, 24, 40, 64, 0xFFFFFF00, 0.25f);
  RhwVertex farther[4];
  Quad(farther, 0, 40, 64, 48, 0xFFFF00FF, 0.75f);  // behind the yellow bar, in front of nothing
  VertexBuffer* vbTri = Buffer(tri, kRhwFvf);
  VertexBuffer* vbNear = Buffer(nearer, kRhwFvf);
  VertexBuffer* vbFar = Buffer(farther, kRhwFvf);
  ASSERT_EQ(device->BeginScene(), S_OK);
  ASSERT_EQ(device->SetRenderTarget(level, depth), S_OK);
  Viewport vp;
  // Setting a render target also resets the viewport to the target's size: 64 here, not the 96 of
  // the back buffer.
  device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 64u);
  device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF101010, 1.0f, 0);
  device->SetRenderState(RenderState::CullMode, Cull::None);
  Screen(vbTri);
  device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
  Screen(vbNear);
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  Screen(vbFar);
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  // The switch back must come before the texture is sampled, as a surface cannot be drawn to and
  // read at once. It also restores the 96-pixel viewport that the copy at 64 to 96 needs.
  ASSERT_EQ(device->SetRenderTarget(oldColor, oldDepth), S_OK);
  device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF000000, 1.0f, 0);
  // The texture drawn over the back buffer with a half-size copy beside it: top row first in both.
  RhwVertex full[4], half[4];
  Quad(full, 0, 0, 64, 64, 0xFFFFFFFF);
  // 64 texels over 32 pixels: the linear filter averages across texels here, while the full-size
  // quad shows them one to one.
  Quad(half, 64, 64, 96, 96, 0xFFFFFFFF);
  VertexBuffer* vbFull = Buffer(full, kRhwFvf);
  VertexBuffer* vbHalf = Buffer(half, kRhwFvf);
  device->SetTexture(0, target);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
  device->SetTextureStageState(0, TextureStageState::MinFilter, TextureFilter::Linear);
  device->SetTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Linear);
  Screen(vbFull);
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  Screen(vbHalf);
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  device->EndScene();
  const testsupport::Image img = Frame();
  EXPECT_EQ(Pixel(img, 32, 56) & 0xFFFFFF, 0xFFFF00u);  // the nearer bar wins the depth test
  // At y = 44 the triangle's left edge is at x = 12, so this pixel lies outside it and the bar at
  // 0.75 meets only the cleared depth 1.0. The mask drops alpha, which an X8R8G8B8 target does not
  // define.
  EXPECT_EQ(Pixel(img, 10, 44) & 0xFFFFFF, 0xFF00FFu);
  EXPECT_TRUE(testsupport::MatchesGolden(img, "gfx/render_to_texture", kTight));
  for (VertexBuffer* vb : {vbTri, vbNear, vbFar, vbFull, vbHalf}) vb->Release();
  level->Release();
  depth->Release();
  oldColor->Release();
  oldDepth->Release();
  // Taken off the stage before the last reference held by the test is released.
  device->SetTexture(0, nullptr);
  target->Release();
}

TEST_F(GoldenTest, PreTransformedQuadMapsTexelsToPixels) {
  // Kept in a variable because the same bytes are the expected picture further down.
  const std::vector<uint8_t> pattern = testing::Pattern(32, 32);
  Texture* tex = TextureFrom(pattern, 32);
  ASSERT_TRUE(tex);
  RhwVertex q[4];
  // 32 x 32 pixels for 32 x 32 texels. Any other size or a half-pixel shift in the pipeline would
  // break the comparison.
  Quad(q, 16, 40, 48, 72, 0xFFFFFFFF);
  VertexBuffer* vb = Buffer(q, kRhwFvf);
  Begin(0xFF000000);
  device->SetTexture(0, tex);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
  Screen(vb);
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  device->EndScene();
  const testsupport::Image img = Frame();
  // Point sampling with the quad on pixel edges: every pixel is exactly its texel (alpha aside).
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x) {
      const uint8_t* t = &pattern[(size_t(y) * 32 + x) * 4];
      // Turns B G R A bytes into the 0xAARRGGBB form that Pixel returns: bytes 10 20 30 give
      // 0xFF302010. The pattern's varying alpha is replaced by FF.
      const uint32_t want = 0xFF000000u | uint32_t(t[2]) << 16 | uint32_t(t[1]) << 8 | t[0];
      ASSERT_EQ(Pixel(img, 16 + x, 40 + y), want) << x << "," << y;
    }
  EXPECT_TRUE(testsupport::MatchesGolden(img, "gfx/rhw_texel_exact", {.channel = 0, .pixels = 0}));
  vb->Release();
  tex->Release();
}

TEST_F(GoldenTest, MirrorAgainstWrapAddressing) {
  Texture* tex = TextureFrom(testing::Pattern(16, 16), 16);
  ASSERT_TRUE(tex);
  RhwVertex left[4], right[4];
  Quad(left, 0, 0, 48, 96, 0xFFFFFFFF);
  Quad(right, 48, 0, 96, 96, 0xFFFFFFFF);
  // Coordinates now run from 0 to 3, so the picture repeats three times each way. At u = 1.25
  // mirroring reads 0.75, while wrapping reads 0.25.
  for (RhwVertex* q : {left, right})
    for (int i = 0; i < 4; ++i) q[i].u *= 3, q[i].v *= 3;
  VertexBuffer* a = Buffer(left, kRhwFvf);
  VertexBuffer* b = Buffer(right, kRhwFvf);
  Begin(0xFF000000);
  device->SetTexture(0, tex);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
  device->SetTextureStageState(0, TextureStageState::AddressU, TextureAddress::Mirror);
  device->SetTextureStageState(0, TextureStageState::AddressV, TextureAddress::Mirror);
  Screen(a);
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  // Addressing belongs to the texture stage, not to the vertices, so it is changed between two
  // separate draws.
  device->SetTextureStageState(0, TextureStageState::AddressU, TextureAddress::Wrap);
  device->SetTextureStageState(0, TextureStageState::AddressV, TextureAddress::Wrap);
  Screen(b);
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  device->EndScene();
  EXPECT_TRUE(testsupport::MatchesGolden(Frame(), "gfx/mirror_wrap", kTight));
  a->Release();
  b->Release();
  tex->Release();
}

// Raises each vertex by a parabola in x plus one in z. With f the fraction of position x frequency
// + time, f - f * f is 0 at the ends and 0.25 in the middle, so an amplitude of 1.6 lifts by less
// than 0.8 or just that much. For the corner (-2, -2) with the constants below, f is 0.3 and 0.8,
// the sum is 0.21 + 0.16 = 0.37 and the height 0.592.
constexpr const char* kWaveShader = R"(vs.1.1
; c0.x time, c1 = (frequency x, frequency z, amplitude, 0), c4-c7 transposed world-view-projection
mov r1, v0
mad r0.xy, v0.xz, c1.xy, c0.xx
frc r0.xy, r0.xy
mad r2.xy, -r0.xy, r0.xy, r0.xy
add r2.x, r2.x, r2.y
mad r1.y, r2.x, c1.z, v0.y
dp4 oPos.x, r1, c4
dp4 oPos.y, r1, c5
dp4 oPos.z, r1, c6
dp4 oPos.w, r1, c7
mov oD0, v5
mov oT0, v7
)";

TEST_F(GoldenTest, VertexShaderWavesAGrid) {
  struct GridVertex {
    float x, y, z;
    Color color;
    float u, v;
  };
  constexpr int kN = 24;
  std::vector<GridVertex> v;
  for (int j = 0; j < kN; ++j)
    for (int i = 0; i < kN; ++i) {
      // Fractions from 0 to 1 inclusive, used three ways: stretched to positions from -2 to 2, as
      // colour ramps and as texture coordinates.
      const float fx = float(i) / (kN - 1), fz = float(j) / (kN - 1);
      v.push_back({fx * 4 - 2, 0, fz * 4 - 2, ColorArgb(255, uint32_t(255 * fx), 200, uint32_t(255 * fz)), fx, fz});
    }
  std::vector<uint16_t> idx;
  for (int j = 0; j + 1 < kN; ++j)
    for (int i = 0; i + 1 < kN; ++i) {
      const uint16_t a = uint16_t(j * kN + i);
      // Two triangles per cell; for the first cell they are 0, 24, 1 and 1, 24, 25. With 23 x 23
      // cells this gives 1058 triangles.
      idx.insert(idx.end(), {a, uint16_t(a + kN), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + kN), uint16_t(a + kN + 1)});
    }
  const ShaderAssembly assembly = AssembleShader(kWaveShader);
  ASSERT_TRUE(assembly.ok) << assembly.message;
  // Elements follow each other in the stream without offsets, so their order and sizes, 12 + 4 + 8
  // bytes, must match GridVertex. Registers 0, 5 and 7 are the v0, v5 and v7 read by the shader.
  const uint32_t declaration[] = {DeclarationStream(0), DeclarationRegister(0, VertexElementType::Float3),
                                  DeclarationRegister(5, VertexElementType::Color),
                                  DeclarationRegister(7, VertexElementType::Float2), kDeclarationEnd};
  uint32_t shader = 0;
  ASSERT_EQ(device->CreateVertexShader(declaration, assembly.tokens.data(), &shader, 0), S_OK);
  ASSERT_TRUE(IsVertexShaderHandle(shader));

  VertexBuffer* vb = nullptr;
  // The format argument is 0 because the shader's declaration describes the layout.
  ASSERT_EQ(device->CreateVertexBuffer(uint32_t(v.size() * sizeof(GridVertex)), 0, 0, Pool::Managed, &vb), S_OK);
  uint8_t* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  std::memcpy(p, v.data(), v.size() * sizeof(GridVertex));
  vb->Unlock();
  IndexBuffer* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(uint32_t(idx.size() * 2), 0, Format::Index16, Pool::Managed, &ib), S_OK);
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, idx.data(), idx.size() * 2);
  ib->Unlock();

  // Looking down at the grid from above and in front.
  Matrix view, rot, proj = Perspective(1.0f, 1.0f, 0.5f, 20.0f), wvp, t;
  const float pitch = 0.7f;
  // A turn about the x axis by 0.7 radians. The shift by 5 set afterwards is in view space, so it
  // moves the tilted grid straight away from the eye.
  rot._22 = std::cos(pitch), rot._23 = -std::sin(pitch), rot._32 = std::sin(pitch), rot._33 = std::cos(pitch);
  view = rot;
  view._43 = 5;
  MatrixMultiply(&wvp, &view, &proj);
  // The matrices work on row vectors, while each dp4 takes one constant register. Transposing puts
  // the columns into c4 to c7, one per output component. World is identity and therefore left out
  // of the product.
  MatrixTranspose(&t, &wvp);
  const float time[4] = {0.3f, 0, 0, 0}, wave[4] = {0.5f, 0.75f, 1.6f, 0};
  device->SetVertexShaderConstant(0, time, 1);
  device->SetVertexShaderConstant(1, wave, 1);
  device->SetVertexShaderConstant(4, t.m(), 4);
  Begin(0xFF202830);
  device->SetRenderState(RenderState::CullMode, Cull::None);
  device->SetRenderState(RenderState::Lighting, kFalse);
  // Only the interpolated colour from oD0 is shown, as no texture is bound.
  device->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg2);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
  ASSERT_EQ(device->SetVertexShader(shader), S_OK);
  device->SetStreamSource(0, vb, sizeof(GridVertex));
  device->SetIndices(ib, 0);
  EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, uint32_t(v.size()), 0,
                                         uint32_t(idx.size() / 3)), S_OK);
  device->EndScene();
  EXPECT_TRUE(testsupport::MatchesGolden(Frame(), "gfx/shader_wave", kTight));
  // Stream and indices are detached before the buffers are released.
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  vb->Release();
  ib->Release();
  EXPECT_EQ(device->DeleteVertexShader(shader), S_OK);
  // The handle was deleted while still the current shader; from then on, setting it must be
  // refused.
  EXPECT_EQ(device->SetVertexShader(shader), D3DERR_INVALIDCALL);
}

TEST_F(GoldenTest, FourTimesMultisampling) {
  // The single-sampled device from SetUp goes first, and Open then provides a new one. Buffers
  // must be created after this point, as they belong to a device.
  headless_.reset();
  Open({.width = 96, .height = 96, .multiSample = MultiSampleType::Samples4});
  RhwVertex tri[3] = {{8, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {90, 40, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                      {30, 88, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
  VertexBuffer* vb = Buffer(tri, kRhwFvf);
  Begin(0xFF000000);
  device->SetRenderState(RenderState::CullMode, Cull::None);
  Screen(vb);
  device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
  device->EndScene();
  const testsupport::Image img = Frame();
  // Edge pixels take intermediate values that a single-sampled picture never has.
  int partial = 0;
  // The red byte is enough, because a white triangle on black yields only greys. The outline is
  // roughly 245 pixels long, so the threshold of 50 leaves ample room.
  for (size_t i = 0; i < img.rgba.size(); i += 4) partial += img.rgba[i] > 0 && img.rgba[i] < 255;
  EXPECT_GT(partial, 50);
  EXPECT_TRUE(testsupport::MatchesGolden(img, "gfx/multisample4", kTight));
  vb->Release();
}

}  // namespace
}  // namespace gfx
