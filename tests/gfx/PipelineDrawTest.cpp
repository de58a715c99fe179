#include "PipelineTestSupport.h"

#include "gfx/D3dxMath.h"

namespace gfx {
namespace {

using testing::DrawTest;
using testing::LitVertex;
using testing::RhwVertex;

constexpr uint32_t kRhwFvf = Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex1;
constexpr uint32_t kLitFvf = Fvf::Xyz | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1;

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
      const bool inside = x >= 8 && x < 24 && y >= 16 && y < 40;
      ASSERT_EQ(Pixel(img, x, y), inside ? 0xFF20C040u : 0xFF000000u) << x << "," << y;
    }
  }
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
  view._43 = 2;
  Matrix proj;
  proj._34 = 1;
  proj._44 = 0;
  device->SetTransform(TransformState::View, &view);
  device->SetTransform(TransformState::Projection, &proj);
  Material m;
  m.Diffuse = {1, 1, 1, 1};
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
