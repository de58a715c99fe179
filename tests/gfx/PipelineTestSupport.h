// Helpers shared by the drawing tests of the pipeline: a small headless device and vertex buffers
// filled from arrays.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gfx/Device.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDevice.h"

namespace gfx::testing {

struct RhwVertex {
  float x, y, z, rhw;
  Color color;
  float u, v;
};
constexpr uint32_t kRhwFvf = Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex1;
static_assert(sizeof(RhwVertex) == FvfVertexSize(kRhwFvf));

struct LitVertex {
  float x, y, z, nx, ny, nz;
  Color color;
  float u, v;
};
constexpr uint32_t kLitFvf = Fvf::Xyz | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1;
static_assert(sizeof(LitVertex) == FvfVertexSize(kLitFvf));

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override { Open({.width = 64, .height = 64}); }

  void Open(const testsupport::HeadlessOptions& options) {
    headless_ = testsupport::HeadlessDevice::Create(options);
    ASSERT_TRUE(headless_) << testsupport::HeadlessDevice::LastError();
    device = headless_->device();
  }

  template <typename V, size_t N>
  VertexBuffer* Buffer(const V (&vertices)[N], uint32_t fvf) {
    VertexBuffer* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(sizeof vertices, Usage::WriteOnly, fvf, Pool::Managed, &vb), S_OK);
    if (!vb) return nullptr;
    uint8_t* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), S_OK);
    std::memcpy(p, vertices, sizeof vertices);
    vb->Unlock();
    return vb;
  }

  // A quad of pre-transformed vertices covering pixels [x0, x1) x [y0, y1) exactly.
  static void Quad(RhwVertex (&q)[4], float x0, float y0, float x1, float y1, Color c, float z = 0.5f) {
    // Direct3D puts pixel centres on integers, so pixel edges are at -0.5.
    const float l = x0 - 0.5f, t = y0 - 0.5f, r = x1 - 0.5f, b = y1 - 0.5f;
    q[0] = {l, b, z, 1, c, 0, 1};
    q[1] = {l, t, z, 1, c, 0, 0};
    q[2] = {r, b, z, 1, c, 1, 1};
    q[3] = {r, t, z, 1, c, 1, 0};
  }

  testsupport::Image Frame() { return testsupport::ReadBack(device); }

  static uint32_t Pixel(const testsupport::Image& img, uint32_t x, uint32_t y) {
    const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }

  std::unique_ptr<testsupport::HeadlessDevice> headless_;
  Device* device = nullptr;
};

}  // namespace gfx::testing
