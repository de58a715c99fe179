// A multisampled back buffer is drawn with coverage at the edges, and resolved for read-back and
// for Present alike, also after a Reset that turns multisampling off and on again.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/Direct3D.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDevice.h"

namespace {

using namespace gfx;

struct ScreenVertex {
  float x, y, z, rhw;
  Color color;
  float u, v;
};
constexpr uint32_t kScreenFvf = Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex1;

// A slanted white triangle on black: every edge pixel is partly covered.
void DrawTriangle(Device* d, uint32_t w, uint32_t h) {
  const float fw = float(w), fh = float(h);
  const ScreenVertex tri[3] = {
      {fw * 0.1f, fh * 0.85f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
      {fw * 0.35f, fh * 0.1f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
      {fw * 0.9f, fh * 0.6f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
  };
  VertexBuffer* vb = nullptr;
  ASSERT_EQ(d->CreateVertexBuffer(sizeof tri, Usage::WriteOnly, kScreenFvf, Pool::Managed, &vb), S_OK);
  uint8_t* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), S_OK);
  std::memcpy(p, tri, sizeof tri);
  vb->Unlock();
  ASSERT_EQ(d->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF000000, 1.0f, 0), S_OK);
  ASSERT_EQ(d->BeginScene(), S_OK);
  d->SetRenderState(RenderState::Lighting, kFalse);
  d->SetRenderState(RenderState::CullMode, Cull::None);
  d->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg2);
  d->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
  d->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg2);
  d->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
  d->SetVertexShader(kScreenFvf);
  d->SetStreamSource(0, vb, sizeof(ScreenVertex));
  EXPECT_EQ(d->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), S_OK);
  ASSERT_EQ(d->EndScene(), S_OK);
  d->SetStreamSource(0, nullptr, 0);
  vb->Release();
}

// Pixels neither black nor white: the partly covered ones.
int PartlyCovered(const testsupport::Image& image) {
  int n = 0;
  for (size_t i = 0; i < image.rgba.size(); i += 4) n += image.rgba[i] != 0 && image.rgba[i] != 255;
  return n;
}

TEST(Multisample, EdgesAreResolvedForReadBackAndPresent) {
  auto h = testsupport::HeadlessDevice::Create(
      {.width = 48, .height = 36, .multiSample = MultiSampleType::Samples4});
  ASSERT_TRUE(h) << testsupport::HeadlessDevice::LastError();
  DrawTriangle(h->device(), 48, 36);
  const testsupport::Image back = testsupport::ReadBack(h->device());
  EXPECT_GT(PartlyCovered(back), 20);
  EXPECT_EQ(testsupport::ReadPresented(h->device()).rgba, back.rgba);

  // Reset to a single-sampled back buffer: hard edges; and back to four samples.
  PresentParameters p = h->params();
  p.MultiSampleType = MultiSampleType::None;
  ASSERT_EQ(h->device()->Reset(&p), S_OK);
  DrawTriangle(h->device(), 48, 36);
  EXPECT_EQ(PartlyCovered(testsupport::ReadBack(h->device())), 0);
  p.MultiSampleType = MultiSampleType::Samples4;
  ASSERT_EQ(h->device()->Reset(&p), S_OK);
  DrawTriangle(h->device(), 48, 36);
  EXPECT_EQ(testsupport::ReadBack(h->device()).rgba, back.rgba);
}

}  // namespace
