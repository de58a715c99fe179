// GrassField's blades that are magnified at every pixel they cover, drawn without the mip filter:
// the bound on texels per pixel, the states it depends on, and the draw that makes the rasteriser's
// code for them early.
#include <algorithm>
#include <cmath>

#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "media/TextureTable.h"
#include "scene/GrassField.h"

namespace scene {
namespace {

using gfx::TextureStageState;

// The corners of a blade's four triangles in its 12 vertices (vertices 3 and 4 of a quad repeat 0
// and 2): the sway is run once per corner.
constexpr int kBladeCorners[8] = {0, 1, 2, 5, 6, 7, 8, 11};
constexpr int kBladeTriangles[4][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}};  // into the corners
// How far outside a triangle the rasteriser's neighbouring pixels (a 2 x 2 quad's helpers and the
// differences taken across it) reach, in pixels.
constexpr double kQuadReach = 2;
// How often a piece of a triangle whose bound is too loose is cut in four before giving up.
constexpr int kSplits = 3;

struct Vec3d {
  double x, y, z;
};
Vec3d Sub(Vec3d a, Vec3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d Cross(Vec3d a, Vec3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec3d a, Vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A blade corner as the shader placed it: clip x, y, z, w and texture coordinates in texels.
struct Corner {
  double x, y, z, w, s, t;
};

// How the texture coordinates change from pixel to pixel over one triangle.
//
// In the space of clip (x, y, w) the eye is the origin and pixel (X, Y) looks along
// r = (ndc x, ndc y, 1). The ray meets the triangle's plane n.P = d at P = r d / g with g = n.r, and
// one pixel along X moves that point by (2 / width) (d / g) (e_x - P n_x / d). The texture
// coordinates are affine on the plane, st = st0 + A (P - q0) with A n = 0, so one pixel moves them by
//   (2 / width) d N_x(r) / g(r)^2,   N_x(r) = (A e_x) g(r) - (A r) n_x,
// and likewise along Y. N and g are affine in r, so over a piece of the screen |N| is at most its
// largest value at the piece's corners and |g| at least its smallest, each moved by the reach, as
// long as g keeps the sign of d there.
class TexelSteps {
 public:
  // False when the corners make no plane that misses the eye.
  bool Make(const Corner& c0, const Corner& c1, const Corner& c2, double width, double height) {
    const Vec3d q0{c0.x, c0.y, c0.w};
    const Vec3d e1 = Sub({c1.x, c1.y, c1.w}, q0), e2 = Sub({c2.x, c2.y, c2.w}, q0);
    n_ = Cross(e1, e2);
    nn_ = Dot(n_, n_);
    d_ = Dot(n_, q0);
    if (!(nn_ > 0) || !(std::fabs(d_) > 0)) return false;
    a1_ = Cross(e2, n_);
    a2_ = Cross(n_, e1);
    du1_[0] = c1.s - c0.s, du1_[1] = c1.t - c0.t;
    du2_[0] = c2.s - c0.s, du2_[1] = c2.t - c0.t;
    Apply({1, 0, 0}, ax_);
    Apply({0, 1, 0}, ay_);
    width_ = width, height_ = height;
    reachX_ = kQuadReach * 2 / width, reachY_ = kQuadReach * 2 / height;
    // N_x changes only with r.y and N_y only with r.x, both by (A e_x) n_y - (A e_y) n_x.
    cross_ = std::hypot(ax_[0] * n_.y - ay_[0] * n_.x, ax_[1] * n_.y - ay_[1] * n_.x);
    return true;
  }

  // Whether a step of one pixel crosses at most `limit` texels anywhere on the screen triangle
  // r[0..2] (ndc x, y) or within the reach of it; pieces are cut in four up to `splits` times.
  bool AtMost(const double r[3][2], double limit, int splits) const {
    if (Bound(r) <= limit) return true;
    if (splits == 0) return false;
    double m[3][2];
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      m[i][0] = (r[i][0] + r[j][0]) / 2, m[i][1] = (r[i][1] + r[j][1]) / 2;
    }
    const double pieces[4][3][2] = {{{r[0][0], r[0][1]}, {m[0][0], m[0][1]}, {m[2][0], m[2][1]}},
                                    {{m[0][0], m[0][1]}, {r[1][0], r[1][1]}, {m[1][0], m[1][1]}},
                                    {{m[2][0], m[2][1]}, {m[1][0], m[1][1]}, {r[2][0], r[2][1]}},
                                    {{m[0][0], m[0][1]}, {m[1][0], m[1][1]}, {m[2][0], m[2][1]}}};
    for (const auto& piece : pieces)
      if (!AtMost(piece, limit, splits - 1)) return false;
    return true;
  }

 private:
  void Apply(Vec3d v, double out[2]) const {
    const double k1 = Dot(a1_, v) / nn_, k2 = Dot(a2_, v) / nn_;
    out[0] = du1_[0] * k1 + du2_[0] * k2;
    out[1] = du1_[1] * k1 + du2_[1] * k2;
  }
  double Bound(const double r[3][2]) const {
    double gMin = HUGE_VAL, nx = 0, ny = 0;
    for (int i = 0; i < 3; ++i) {
      const Vec3d ray{r[i][0], r[i][1], 1};
      const double g = Dot(n_, ray);
      double ar[2];
      Apply(ray, ar);
      // The plane lies in front of the eye where g has the sign of d (P_w = d / g > 0).
      gMin = std::min(gMin, d_ > 0 ? g : -g);
      nx = std::max(nx, std::hypot(ax_[0] * g - ar[0] * n_.x, ax_[1] * g - ar[1] * n_.x));
      ny = std::max(ny, std::hypot(ay_[0] * g - ar[0] * n_.y, ay_[1] * g - ar[1] * n_.y));
    }
    gMin -= std::fabs(n_.x) * reachX_ + std::fabs(n_.y) * reachY_;
    if (!(gMin > 0)) return HUGE_VAL;
    nx += cross_ * reachY_;
    ny += cross_ * reachX_;
    const double k = std::fabs(d_) / (gMin * gMin);
    return std::max(2 / width_ * k * nx, 2 / height_ * k * ny);
  }

  Vec3d n_{}, a1_{}, a2_{};
  double nn_ = 0, d_ = 0, du1_[2] = {}, du2_[2] = {}, ax_[2] = {}, ay_[2] = {}, cross_ = 0;
  double width_ = 1, height_ = 1, reachX_ = 0, reachY_ = 0;
};

// The part of a clip-space triangle in front of the near plane and on the screen (grown by the reach
// and one pixel more), as ndc x, y; returns the corner count (0 when nothing is left).
int VisiblePolygon(const Corner& c0, const Corner& c1, const Corner& c2, double width, double height,
                   double out[9][2]) {
  struct H {
    double x, y, z, w;
  };
  H poly[9] = {{c0.x, c0.y, c0.z, c0.w}, {c1.x, c1.y, c1.z, c1.w}, {c2.x, c2.y, c2.z, c2.w}};
  int count = 3;
  const double kx = 1 + (kQuadReach + 1) * 2 / width, ky = 1 + (kQuadReach + 1) * 2 / height;
  // Each plane keeps the side where its distance is not negative.
  auto distance = [&](const H& p, int plane) {
    switch (plane) {
      case 0: return p.z;
      case 1: return kx * p.w - p.x;
      case 2: return kx * p.w + p.x;
      case 3: return ky * p.w - p.y;
      default: return ky * p.w + p.y;
    }
  };
  for (int plane = 0; plane < 5 && count > 0; ++plane) {
    H kept[9];
    int k = 0;
    for (int i = 0; i < count; ++i) {
      const H& a = poly[i];
      const H& b = poly[(i + 1) % count];
      const double da = distance(a, plane), db = distance(b, plane);
      if (da >= 0 && k < 9) kept[k++] = a;
      if ((da >= 0) != (db >= 0) && k < 9) {
        const double t = da / (da - db);
        kept[k++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)};
      }
    }
    count = k;
    std::copy(kept, kept + k, poly);
  }
  for (int i = 0; i < count; ++i) {
    if (!(poly[i].w > 0)) return -1;
    out[i][0] = poly[i].x / poly[i].w;
    out[i][1] = poly[i].y / poly[i].w;
  }
  return count;
}

}  // namespace

void GrassField::SetConstant(gfx::Device* d, uint32_t reg, const float* value, uint32_t count) {
  d->SetVertexShaderConstant(reg, value, count);
  for (uint32_t i = 0; i < count && reg + i < uint32_t(gfx::kShaderConstCount); ++i)
    std::copy(value + 4 * i, value + 4 * i + 4, sway_.constants.c[reg + i].begin());
}

uint32_t GrassField::MagnifiedQuads(world::Vector3 foot, float s) const {
  // Unknown: both quads on the screen and neither magnified.
  if (!sway_.ok || !(sway_.texelsU > 0) || !(sway_.viewportWidth > 0)) return kQuadsOnScreen;
  GrassVertex blade[kGrassVerticesPerBlade];
  WriteBlade(foot, s, blade);
  Corner corners[8];
  for (int k = 0; k < 8; ++k) {
    const GrassVertex& v = blade[kBladeCorners[k]];
    const std::span<const uint8_t> stream(reinterpret_cast<const uint8_t*>(&v), sizeof v);
    gfx::ShaderInputs in;
    if (!gfx::LoadShaderInputs(sway_.declaration, std::span(&stream, 1), in)) return kQuadsOnScreen;
    gfx::ShaderOutputs out;
    gfx::RunShader(sway_.program, in, sway_.constants, out);
    corners[k] = {out.pos[0], out.pos[1], out.pos[2], out.pos[3], double(out.t[0][0]) * sway_.texelsU,
                  double(out.t[0][1]) * sway_.texelsV};
  }
  const double width = sway_.viewportWidth, height = sway_.viewportHeight;
  uint32_t onScreen = 0, minified = 0;
  for (int t = 0; t < 4; ++t) {
    const uint32_t quad = 1u << (t / 2);
    const Corner& a = corners[kBladeTriangles[t][0]];
    const Corner& b = corners[kBladeTriangles[t][1]];
    const Corner& c = corners[kBladeTriangles[t][2]];
    double polygon[9][2];
    const int n = VisiblePolygon(a, b, c, width, height, polygon);
    if (n == 0) continue;
    onScreen |= quad;
    if (minified & quad) continue;
    TexelSteps steps;
    bool magnified = n >= 3 && steps.Make(a, b, c, width, height);
    for (int i = 1; magnified && i + 1 < n; ++i) {
      const double piece[3][2] = {{polygon[0][0], polygon[0][1]}, {polygon[i][0], polygon[i][1]},
                                  {polygon[i + 1][0], polygon[i + 1][1]}};
      magnified = steps.AtMost(piece, kMagnifiedTexelsPerPixel, kSplits);
    }
    if (!magnified) minified |= quad;
  }
  return (onScreen & ~minified) | onScreen << 2;
}

bool GrassField::PrepareMagnified(gfx::Device* d, media::DeviceResources& pools, const gfx::Matrix& projection,
                                  float* depthPerSize) {
  if (!magnifiedWithoutMips || !sway_.ok || texture < 0 || texture >= int(pools.textures.slots.size())) return false;
  gfx::Texture* t = pools.textures.slots[size_t(texture)].texture;
  gfx::SurfaceDesc level0;
  if (t == nullptr || t->GetLevelCount() < 2 || gfx::Failed(t->GetLevelDesc(0, &level0))) return false;
  // Only a filter that reads the same texels magnified as minified gains anything, and a bias or a
  // first level other than 0 moves the level of detail the bound speaks of.
  uint32_t minFilter = 0, magFilter = 0, mipFilter = 0, bias = 0, maxLevel = 0;
  d->GetTextureStageState(0, TextureStageState::MinFilter, &minFilter);
  d->GetTextureStageState(0, TextureStageState::MagFilter, &magFilter);
  d->GetTextureStageState(0, TextureStageState::MipFilter, &mipFilter);
  d->GetTextureStageState(0, TextureStageState::MipMapLodBias, &bias);
  d->GetTextureStageState(0, TextureStageState::MaxMipLevel, &maxLevel);
  if (minFilter != magFilter || mipFilter == gfx::TextureFilter::None || bias != 0 || maxLevel != 0) return false;
  gfx::Viewport viewport;
  if (gfx::Failed(d->GetViewport(&viewport)) || viewport.Width == 0 || viewport.Height == 0) return false;
  sway_.viewportWidth = float(viewport.Width);
  sway_.viewportHeight = float(viewport.Height);
  sway_.texelsU = float(level0.Width);
  sway_.texelsV = float(level0.Height);
  // A guess that spares the interpreter the blades far away, not part of the bound: a blade of size
  // factor s facing the camera spreads the texture over 15 s by 16.875 s world units, and at depth z
  // one pixel spans z / focal of them; beyond the depth where that alone passes the limit, seeing it
  // at a slant only adds texels.
  const float focal =
      std::max(std::fabs(projection._11) * sway_.viewportWidth, std::fabs(projection._22) * sway_.viewportHeight) / 2;
  const float texelsPerUnit = 0.99f * std::min(sway_.texelsU / 15, sway_.texelsV / 16.875f);  // times s
  *depthPerSize = float(kMagnifiedTexelsPerPixel) * focal / texelsPerUnit;
  return true;
}

void GrassField::PrimeWithoutMips(gfx::Device* d, media::DeviceResources& pools, const float* transform,
                                  uint32_t mipFilter) {
  gfx::Surface* target = nullptr;
  if (gfx::Failed(d->GetRenderTarget(&target)) || target == nullptr) return;
  const void* key = target;
  target->Release();
  if (std::find(primedTargets_.begin(), primedTargets_.end(), key) != primedTargets_.end()) return;
  const GrassCell* cell = nullptr;
  for (const GrassCell& c : cells)
    if (!c.blades.empty() && c.vertexBuffer >= 0) cell = &c;
  if (cell == nullptr) return;
  primedTargets_[size_t(nextPrimed_)] = key;
  nextPrimed_ = (nextPrimed_ + 1) % int(primedTargets_.size());
  // Every vertex lands at clip (0, 0, 0, -1): outside all six planes.
  const float behind[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1};
  d->SetVertexShaderConstant(4, behind, 4);
  d->SetTextureStageState(0, TextureStageState::MipFilter, gfx::TextureFilter::None);
  pools.buffers.UseVertexBuffer(cell->vertexBuffer);
  d->SetVertexShader(shader);
  d->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2);
  d->SetTextureStageState(0, TextureStageState::MipFilter, mipFilter);
  d->SetVertexShaderConstant(4, transform, 4);
}

}  // namespace scene
