// The render states the scene relies on, one small draw per case.
#include "PipelineTestSupport.h"

namespace gfx {
namespace {

using testing::DrawTest;
using testing::RhwVertex;

using testing::kRhwFvf;

// Each test gets a fresh fixture and so a fresh device, which is why the tests can leave render
// states changed when they end.
class StateTest : public DrawTest {
 protected:
  // Fills the whole target with `back`, then draws a full quad of `front` with the states set.
  uint32_t DrawOver(Color back, Color front) {
    RhwVertex b[4], f[4];
    Quad(b, 0, 0, 64, 64, back);
    Quad(f, 0, 0, 64, 64, front);
    // Buffer hands over a reference, so both buffers are released at the end, after the scene that
    // draws from them.
    VertexBuffer* vb = Buffer(b, kRhwFvf);
    VertexBuffer* vf = Buffer(f, kRhwFvf);
    device->BeginScene();
    device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF000000, 1.0f, 0);
    device->SetVertexShader(kRhwFvf);
    device->SetRenderState(RenderState::Lighting, kFalse);
    // Stage 0 without a texture passes the diffuse colour and alpha through.
    const uint32_t blend = Get(RenderState::AlphaBlendEnable), test = Get(RenderState::AlphaTestEnable);
    // The background must land as exactly `back`, so blending and the alpha test are off for this
    // one draw. The caller's values were read just above and return before the second quad.
    // Factors, alpha function and reference need no saving, as they have no effect while both are
    // off.
    device->SetRenderState(RenderState::AlphaBlendEnable, kFalse);
    device->SetRenderState(RenderState::AlphaTestEnable, kFalse);
    device->SetStreamSource(0, vb, sizeof(RhwVertex));
    device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    device->SetRenderState(RenderState::AlphaBlendEnable, blend);
    device->SetRenderState(RenderState::AlphaTestEnable, test);
    // The front quad has the same default depth of 0.5 as the background, so with depth testing on
    // it shows only because equal depth passes.
    device->SetStreamSource(0, vf, sizeof(RhwVertex));
    device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    device->EndScene();
    vb->Release();
    vf->Release();
    // The centre pixel stands for the whole target, since both quads cover it. Masking off alpha
    // lets callers compare plain 0xRRGGBB values.
    return Pixel(Frame(), 32, 32) & 0xFFFFFF;
  }
  uint32_t Get(RenderState s) {
    uint32_t v = 0;
    device->GetRenderState(s, &v);
    return v;
  }
};

// Shifts 16, 8 and 0 pick red, green and blue from the layout Pixel returns.
int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// Checks each factor pair against the blend equation, source times its factor plus destination
// times its factor, worked out per channel in floating point.
TEST_F(StateTest, BlendFactorsTheScenePasses) {
  // Destination 0x406080, source 0x80 alpha over 0xC0A020.
  const Color back = 0xFF406080, front = 0x80C0A020;
  const float as = 128 / 255.0f;
  struct Case { uint32_t src, dst; const char* name; };
  const Case cases[] = {
      {Blend::SrcAlpha, Blend::One, "SRCALPHA ONE"},
      {Blend::SrcAlpha, Blend::InvSrcAlpha, "SRCALPHA INVSRCALPHA"},
      {Blend::Zero, Blend::InvSrcAlpha, "ZERO INVSRCALPHA"},
      {Blend::Zero, Blend::InvSrcColor, "ZERO INVSRCCOLOR"},
      {Blend::Zero, Blend::SrcColor, "ZERO SRCCOLOR"},
      {Blend::SrcColor, Blend::One, "SRCCOLOR ONE"},
      {Blend::One, Blend::Zero, "ONE ZERO"},
  };
  for (const Case& c : cases) {
    // All three states are set before DrawOver, which reads the enable flag and puts it back for
    // the front quad.
    device->SetRenderState(RenderState::AlphaBlendEnable, kTrue);
    device->SetRenderState(RenderState::SrcBlend, c.src);
    device->SetRenderState(RenderState::DestBlend, c.dst);
    const uint32_t got = DrawOver(back, front);
    for (int shift : {16, 8, 0}) {
      const float fs = Channel(front, shift) / 255.0f, fd = Channel(back, shift) / 255.0f;
      auto factor = [&](uint32_t f) {
        switch (f) {
          case Blend::Zero: return 0.0f;
          case Blend::One: return 1.0f;
          case Blend::SrcAlpha: return as;
          case Blend::InvSrcAlpha: return 1 - as;
          case Blend::SrcColor: return fs;
          case Blend::InvSrcColor: return 1 - fs;
          default: return -1.0f;  // not a factor of this table
        }
      };
      // For SRCALPHA INVSRCALPHA in red, 192 * 0.502 + 64 * 0.498 is about 128.3, so 128 is
      // wanted. The tolerance of 2 leaves room for rounding in the device. The clamp mirrors the
      // target's limit of 1.0, though no case in the table reaches it.
      const float want = std::min(1.0f, fs * factor(c.src) + fd * factor(c.dst));
      EXPECT_NEAR(Channel(got, shift), int(want * 255 + 0.5f), 2) << c.name << " channel " << shift;
    }
  }
}

TEST_F(StateTest, AlphaTestComparesInEightBitSteps) {
  device->SetRenderState(RenderState::AlphaTestEnable, kTrue);
  // The reference is in steps of 1/255, like the vertex alpha, so 99, 100 and 101 lie one step
  // below, on and above it.
  device->SetRenderState(RenderState::AlphaRef, 100);
  struct Case { uint32_t func; uint32_t alpha; bool passes; };
  const Case cases[] = {
      {Cmp::GreaterEqual, 99, false}, {Cmp::GreaterEqual, 100, true}, {Cmp::GreaterEqual, 101, true},
      {Cmp::Greater, 100, false},     {Cmp::Less, 99, true},           {Cmp::Equal, 100, true},
      {Cmp::NotEqual, 100, false},    {Cmp::Never, 255, false},        {Cmp::Always, 0, true},
  };
  for (const Case& c : cases) {
    device->SetRenderState(RenderState::AlphaFunc, c.func);
    // Blending is not switched on here, so a passing quad replaces black with full white whatever
    // its alpha: Always with alpha 0 still gives 0xFFFFFF. A rejected quad leaves 0.
    const uint32_t got = DrawOver(0xFF000000, ColorArgb(c.alpha, 255, 255, 255));
    EXPECT_EQ(got, c.passes ? 0xFFFFFFu : 0u) << "func " << c.func << " alpha " << c.alpha;
  }
}

TEST_F(StateTest, CullingFollowsOnScreenWinding) {
  // Two triangles over the same pixels: one clockwise on screen, one counter-clockwise.
  const RhwVertex clockwise[3] = {{4, 4, 0.5f, 1, 0xFFFF0000, 0, 0}, {60, 4, 0.5f, 1, 0xFFFF0000, 0, 0},
                                  {4, 60, 0.5f, 1, 0xFFFF0000, 0, 0}};
  // The same corners with the last two swapped. Screen y grows downwards, so (4,4), (60,4), (4,60)
  // turns clockwise and this order turns the other way.
  const RhwVertex counter[3] = {{4, 4, 0.5f, 1, 0xFF00FF00, 0, 0}, {4, 60, 0.5f, 1, 0xFF00FF00, 0, 0},
                                {60, 4, 0.5f, 1, 0xFF00FF00, 0, 0}};
  VertexBuffer* cw = Buffer(clockwise, kRhwFvf);
  VertexBuffer* ccw = Buffer(counter, kRhwFvf);
  struct Case { uint32_t mode; bool cwDrawn, ccwDrawn; };
  // The mode names the winding that is thrown away, so Cull::Ccw keeps the clockwise triangle.
  const Case cases[] = {{Cull::Ccw, true, false}, {Cull::Cw, false, true}, {Cull::None, true, true}};
  for (const Case& c : cases) {
    device->SetRenderState(RenderState::CullMode, c.mode);
    // Each winding gets its own cleared frame, otherwise one triangle's colour could hide that the
    // other was culled.
    for (int which = 0; which < 2; ++which) {
      device->BeginScene();
      device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF000000, 1.0f, 0);
      device->SetVertexShader(kRhwFvf);
      device->SetRenderState(RenderState::Lighting, kFalse);
      device->SetStreamSource(0, which ? ccw : cw, sizeof(RhwVertex));
      device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
      device->EndScene();
      // Pixel (16, 16) lies well inside both triangles, whose long edge runs along x + y = 64. Any
      // colour but the black of the clear counts as drawn.
      const bool drawn = (Pixel(Frame(), 16, 16) & 0xFFFFFF) != 0;
      EXPECT_EQ(drawn, which ? c.ccwDrawn : c.cwDrawn) << "mode " << c.mode << (which ? " ccw" : " cw");
    }
  }
  cw->Release();
  ccw->Release();
}

TEST_F(StateTest, DepthTestAndWritesWithLessEqual) {
  // Red at depth 0.3, green at 0.6 and blue at 0.3 again, so the colour left on screen tells which
  // quad passed last.
  RhwVertex nearQuad[4], farQuad[4], sameQuad[4];
  Quad(nearQuad, 0, 0, 64, 64, 0xFFFF0000, 0.3f);
  Quad(farQuad, 0, 0, 64, 64, 0xFF00FF00, 0.6f);
  Quad(sameQuad, 0, 0, 64, 64, 0xFF0000FF, 0.3f);
  VertexBuffer* n = Buffer(nearQuad, kRhwFvf);
  VertexBuffer* f = Buffer(farQuad, kRhwFvf);
  VertexBuffer* s = Buffer(sameQuad, kRhwFvf);
  // The lambda captures the three pointers by reference, so swapping them later changes the
  // drawing order. It sets depth writes itself but leaves ZEnable as the caller set it.
  auto run = [&](bool writes) {
    device->BeginScene();
    device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF000000, 1.0f, 0);
    device->SetVertexShader(kRhwFvf);
    device->SetRenderState(RenderState::Lighting, kFalse);
    device->SetRenderState(RenderState::ZWriteEnable, writes ? kTrue : kFalse);
    for (VertexBuffer* vb : {n, f, s}) {
      device->SetStreamSource(0, vb, sizeof(RhwVertex));
      device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    }
    device->EndScene();
    return Pixel(Frame(), 32, 32) & 0xFFFFFF;
  };
  // Near first, far rejected, equal depth passes LESSEQUAL.
  EXPECT_EQ(run(true), 0x0000FFu);
  // Without depth writes every quad passes against the cleared buffer: the last one drawn shows.
  EXPECT_EQ(run(false), 0x0000FFu);
  device->SetRenderState(RenderState::ZWriteEnable, kTrue);
  // With the depth test off only the order counts, and blue is drawn third.
  device->SetRenderState(RenderState::ZEnable, kFalse);
  EXPECT_EQ(run(true), 0x0000FFu);
  // Far drawn last with writes off shows through only when nothing was written.
  std::swap(s, f);
  // The order is now red, blue, green. Without writes green at 0.6 is compared with the cleared
  // 1.0 and passes; with writes it meets 0.3 and is rejected, leaving blue.
  device->SetRenderState(RenderState::ZEnable, kTrue);
  EXPECT_EQ(run(false), 0x00FF00u);
  EXPECT_EQ(run(true), 0x0000FFu);
  // The swap only exchanged pointers, so each buffer is still released exactly once.
  for (VertexBuffer* vb : {n, f, s}) vb->Release();
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

TEST_F(StateTest, ReleasedResourcesUnbindThemselves) {
  Texture* t = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), S_OK);
  RhwVertex q[4];
  Quad(q, 0, 0, 64, 64, 0xFF00FF00);
  VertexBuffer* vb = Buffer(q, kRhwFvf);
  device->SetTexture(0, t);
  device->SetStreamSource(0, vb, sizeof(RhwVertex));
  // Both objects are still bound when the test gives up its references, so the bindings must not
  // keep them alive or stay behind.
  t->Release();
  vb->Release();
  // A non-null start value proves that GetTexture really wrote null instead of leaving the
  // variable alone.
  Texture* bound = reinterpret_cast<Texture*>(1);
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  device->BeginScene();
  device->SetVertexShader(kRhwFvf);
  // No stream any more: nothing is drawn, nothing is read from freed memory.
  EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), D3DERR_INVALIDCALL);
  device->EndScene();
}

}  // namespace
}  // namespace gfx
