/*
 * Checks the matrix, vector and quaternion functions against values worked out by hand. Vectors
 * are rows: translation sits in the fourth row, and a product applies its left factor first. Many
 * cases set only a few elements, so they rely on a default Matrix being the identity. Multiply and
 * transpose are also called with the same matrix as source and result, which must give what
 * separate ones give.
 */
#include "gfx/D3dxMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

namespace gfx {
namespace {

constexpr float kPi = 3.14159265f;

TEST(D3dxMath, MultiplyAppliesTheLeftMatrixFirst) {
  Matrix s, t, st;
  MatrixScaling(&s, 2, 3, 4);
  t._41 = 10;  // translation by (10, 0, 0)
  MatrixMultiply(&st, &s, &t);
  Vector3 p{1, 1, 1}, r;
  Vec3TransformCoord(&r, &p, &st);
  EXPECT_FLOAT_EQ(r.x, 12);  // scaled to 2, then moved
  EXPECT_FLOAT_EQ(r.y, 3);
  EXPECT_FLOAT_EQ(r.z, 4);
  // In place, as callers write MatrixMultiply(&m, &m, &x).
  MatrixMultiply(&s, &s, &t);
  EXPECT_EQ(std::memcmp(&s, &st, sizeof s), 0);
}

TEST(D3dxMath, RotationYTurnsZOntoX) {
  Matrix r;
  MatrixRotationY(&r, kPi / 2);
  Vector3 z{0, 0, 1}, x{1, 0, 0}, out;
  Vec3TransformNormal(&out, &z, &r);
  EXPECT_NEAR(out.x, 1, 1e-6);
  EXPECT_NEAR(out.z, 0, 1e-6);
  // X must go to -Z; the opposite sense of turning would send it to +Z.
  Vec3TransformNormal(&out, &x, &r);
  EXPECT_NEAR(out.z, -1, 1e-6);
}

TEST(D3dxMath, TransformCoordDividesByWAndNormalIgnoresTranslation) {
  Matrix m;
  m._41 = 5;
  m._44 = 2;
  m._34 = 1;  // w = z + 2
  // Here w = 2 + 2 = 4, so y becomes 4 / 4 and z becomes 2 / 4.
  Vector3 p{2, 4, 2}, out;
  Vec3TransformCoord(&out, &p, &m);
  EXPECT_FLOAT_EQ(out.x, (2 + 5) / 4.0f);
  EXPECT_FLOAT_EQ(out.y, 1);
  EXPECT_FLOAT_EQ(out.z, 0.5f);
  Vec3TransformNormal(&out, &p, &m);
  // Neither the 5 of _41 nor the division by w may show here.
  EXPECT_FLOAT_EQ(out.x, 2);
}

TEST(D3dxMath, TransposeSwapsRowsAndColumns) {
  Matrix m;
  // Sixteen different values, so an element in the wrong place cannot go unnoticed.
  for (int i = 0; i < 16; ++i) m.m()[i] = float(i);
  Matrix t;
  MatrixTranspose(&t, &m);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), m(c, r));
  MatrixTranspose(&m, &m);
  EXPECT_EQ(std::memcmp(&m, &t, sizeof m), 0);
}

TEST(D3dxMath, SlerpTakesEachBranch) {
  struct Case { Quaternion a, b, want; };
  // The inputs are not unit quaternions. First row, x: 0.7 * 1 + 0.3 * -3 = -0.2. In the second
  // the dot product is -923, so b is negated: 0.7 * 1 + 0.3 * 1111 = 334. The third has a dot
  // product of 0.7 and needs the sine weights.
  const Case cases[] = {
      {{1, 2, 4, 10}, {-3, 4, -5, 7}, {-0.2f, 2.6f, 1.3f, 9.1f}},           // nearly parallel: straight blend
      {{1, 2, 4, 10}, {-1111, 111, -11, 1}, {334.0f, -31.9f, 6.1f, 6.7f}},  // negative dot: short way
      {{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.239485f, 0.346580f, 0.453676f, 0.560772f}},
  };
  for (const Case& c : cases) {
    Quaternion r;
    QuaternionSlerp(&r, &c.a, &c.b, 0.3f);
    // The tolerance grows with the value: 334 may be off by 0.334, anything below 1 by 0.001.
    EXPECT_NEAR(r.x, c.want.x, 1e-3 * std::max(1.0f, std::fabs(c.want.x))) << c.want.x;
    EXPECT_NEAR(r.y, c.want.y, 1e-3 * std::max(1.0f, std::fabs(c.want.y)));
    EXPECT_NEAR(r.z, c.want.z, 1e-3 * std::max(1.0f, std::fabs(c.want.z)));
    EXPECT_NEAR(r.w, c.want.w, 1e-3 * std::max(1.0f, std::fabs(c.want.w)));
  }
}

TEST(QuaternionSlerp, MatchesTheReferenceValues) {
  struct Case { Quaternion a, b, expected; };
  const Case cases[] = {
      {{1, 2, 4, 10}, {-3, 4, -5, 7}, {-0.2f, 2.6f, 1.3f, 9.1f}},
      {{1, 2, 4, 10}, {-1111, 111, -11, 1}, {334.0f, -31.9f, 6.1f, 6.7f}},
      {{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.239485f, 0.346580f, 0.453676f, 0.560772f}},
  };
  for (const Case& c : cases) {
    Quaternion q;
    QuaternionSlerp(&q, &c.a, &c.b, 0.3f);
    const float got[4] = {q.x, q.y, q.z, q.w}, want[4] = {c.expected.x, c.expected.y, c.expected.z, c.expected.w};
    // Ten times tighter than the test above: 334 may be off by 0.0334.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f * std::max(1.0f, std::fabs(want[i])));
  }
}

TEST(D3dxMath, QuaternionRotationMatchesRotationY) {
  const float a = 0.7f;
  // A quaternion holds half the angle, so 0.7 about Y is written with the sine and cosine of 0.35.
  Quaternion q{0, std::sin(a / 2), 0, std::cos(a / 2)};
  Matrix fromQ, fromY;
  MatrixRotationQuaternion(&fromQ, &q);
  MatrixRotationY(&fromY, a);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(fromQ.m()[i], fromY.m()[i], 1e-6) << i;
}

}  // namespace
}  // namespace gfx
