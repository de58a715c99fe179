/*
 * Checks the vector, matrix and frustum helpers against values worked out by hand. The first tests
 * pin the convention the others lean on: a point is a row, its translation sits in the fourth row,
 * and a product applies its left factor first. The frustum tests then chain the pieces:
 * LookAtMatrix gives the view, Projection the lens, ComputeFrustum turns both into planes, and
 * BoxInFrustum tests the corners of each box against them. LookAtMatrix can fail, so its result is
 * asserted before the matrix is used.
 */
#include "world/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "world/Frustum.h"

namespace {

using world::Matrix;
using world::Vector3;

// _44 is not set here, so w = z + 1 relies on a new Matrix starting as the identity. Depth is
// (300z - 15) / 299.95, which is 0 at z = 0.05 but reaches w only at z = 314.95 / 0.05 = 6299.
// That is why the cases below still see a box at 500 and lose one at 7000.
Matrix Projection() {
  // The scene's projection: near 0.05, far 300, w = z + 1.
  Matrix p;
  p._11 = 1.0f / std::tan(0.9424778f / 2);
  p._22 = 1.0f / std::tan(0.7679449f / 2);
  p._33 = 300 / (300 - 0.05f);
  p._34 = 1;
  p._43 = -0.05f * 300 / (300 - 0.05f);
  return p;
}

TEST(VectorMath, ProductAppliesTheLeftMatrixFirst) {
  Matrix scale;
  scale._11 = 2;
  Matrix move;
  move._41 = 5;
  // Scaling first gives 1 * 2 + 5 = 7; moving first, as below, gives (1 + 5) * 2 = 12.
  Vector3 p = world::TransformCoord({1, 0, 0}, world::MatrixProduct(scale, move));
  EXPECT_FLOAT_EQ(p.x, 7);
  p = world::TransformCoord({1, 0, 0}, world::MatrixProduct(move, scale));
  EXPECT_FLOAT_EQ(p.x, 12);
}

TEST(VectorMath, DeterminantAndCross) {
  EXPECT_FLOAT_EQ(world::Determinant3({1, 2, 3}, {0, 1, 4}, {5, 6, 0}), 1);
  Vector3 c = world::Cross({1, 0, 0}, {0, 1, 0});
  EXPECT_FLOAT_EQ(c.z, 1);
  EXPECT_EQ(world::Sign(-3), -1);
  EXPECT_EQ(world::Sign(0), 0);
}

TEST(VectorMath, BezierEndsOnItsOuterPoints) {
  Vector3 p0{1, 2, 3}, p1{10, 0, 0}, p2{0, 10, 0}, p3{-4, 5, 6};
  Vector3 a = world::BezierPoint(0, p0, p1, p2, p3);
  Vector3 b = world::BezierPoint(1, p0, p1, p2, p3);
  // Halfway along, the cubic weights are 1, 3, 3, 1 over 8, so x = (1 + 3 * 10 + 3 * 0 - 4) / 8 =
  // 3.375.
  Vector3 m = world::BezierPoint(0.5f, p0, p1, p2, p3);
  EXPECT_FLOAT_EQ(a.x, 1);
  EXPECT_FLOAT_EQ(b.z, 6);
  EXPECT_FLOAT_EQ(m.x, (1 + 30 + 0 - 4) / 8.0f);
}

TEST(VectorMath, LookAtPutsTheTargetOnThePositiveZAxis) {
  Matrix v;
  ASSERT_TRUE(world::LookAtMatrix({1, 2, 3}, {1, 2, 13}, {0, 1, 0}, &v));
  Vector3 at = world::TransformCoord({1, 2, 13}, v);
  EXPECT_NEAR(at.x, 0, 1e-5f);
  EXPECT_NEAR(at.y, 0, 1e-5f);
  EXPECT_NEAR(at.z, 10, 1e-5f);
  Vector3 right = world::TransformCoord({2, 2, 3}, v);  // +X is to the right, left-handed
  EXPECT_NEAR(right.x, 1, 1e-5f);
}

TEST(VectorMath, LookAtFailsOrFallsBack) {
  Matrix v;
  // A stale value, to show that a failed call still overwrites the output with the identity.
  v._12 = 9;
  EXPECT_FALSE(world::LookAtMatrix({1, 1, 1}, {1, 1, 1}, {0, 1, 0}, &v));
  EXPECT_EQ(v._12, 0);
  EXPECT_EQ(v._11, 1);
  // Looking straight down with up = the view direction: up falls back to (0, 1, 0), which is parallel
  // too, and then to (0, 0, 1).
  ASSERT_TRUE(world::LookAtMatrix({0, 10, 0}, {0, 0, 0}, {0, -1, 0}, &v));
  EXPECT_NEAR(v._32, 1, 1e-6f);  // u = +Z
  // Looking along +X with up = +X: the (0, 1, 0) fallback is enough.
  ASSERT_TRUE(world::LookAtMatrix({0, 0, 0}, {5, 0, 0}, {1, 0, 0}, &v));
  EXPECT_NEAR(v._22, 1, 1e-6f);
}

TEST(Frustum, BoxesOutsideOnePlaneAreRejected) {
  Matrix view;
  ASSERT_TRUE(world::LookAtMatrix({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, &view));
  world::FrustumPlanes f = world::ComputeFrustum(view, Projection());
  struct Case { Vector3 lo, hi; bool visible; const char* what; };
  const Case cases[] = {
      {{-1, -1, 10}, {1, 1, 12}, true, "in front"},
      {{-1, -1, -500}, {1, 1, -400}, false, "far behind: near plane"},
      {{-1, -1, 7000}, {1, 1, 7100}, false, "beyond the far limit"},
      {{-1, -1, 500}, {1, 1, 600}, true, "past 300 but inside the depth range"},
      {{-1e5f, -1e5f, -1e5f}, {1e5f, 1e5f, 1e5f}, true, "larger than the frustum"},
      {{200, -1, 10}, {210, 1, 12}, false, "off to the right"},
      {{-210, -1, 10}, {-200, 1, 12}, false, "off to the left"},
      {{-1, 100, 10}, {1, 110, 12}, false, "above"},
  };
  // The largest box has every corner outside the view, yet no single plane has them all on its
  // outer side, so it must count as visible.
  for (const Case& c : cases) {
    EXPECT_EQ(world::BoxInFrustum(f, world::BoxCorners(c.lo, c.hi)), c.visible) << c.what;
  }
}

TEST(Frustum, ARectangleOfTheScreenSeesOnlyWhatLandsInIt) {
  Matrix view;
  ASSERT_TRUE(world::LookAtMatrix({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, &view));
  // The top left quarter of the screen. At z = 10 (w = 11) x = -2.8 lands at x = -0.5 in device
  // coordinates and y = 2.2 at y = +0.5: the middle of that quarter.
  world::FrustumPlanes f = world::ComputeFrustum(view, Projection(), 0, 0, 0.5f, 0.5f);
  struct Case { Vector3 at; bool visible; const char* what; };
  const Case cases[] = {
      {{-2.8f, 2.2f, 10}, true, "in the quarter"},
      {{2.8f, 2.2f, 10}, false, "top right"},
      {{-2.8f, -2.2f, 10}, false, "bottom left"},
      {{-8, 2.2f, 10}, false, "left of the whole view"},
      {{-2.8f, 2.2f, -10}, false, "behind"},
  };
  for (const Case& c : cases) {
    // A small box stands in for the point, 0.1 to each side, which keeps every case well away from
    // the edges of the quarter.
    const Vector3 lo{c.at.x - 0.1f, c.at.y - 0.1f, c.at.z - 0.1f}, hi{c.at.x + 0.1f, c.at.y + 0.1f, c.at.z + 0.1f};
    EXPECT_EQ(world::BoxInFrustum(f, world::BoxCorners(lo, hi)), c.visible) << c.what;
  }
  // The whole screen is the whole view.
  const world::FrustumPlanes all = world::ComputeFrustum(view, Projection(), 0, 0, 1, 1);
  const world::FrustumPlanes plain = world::ComputeFrustum(view, Projection());
  for (size_t i = 0; i < all.planes.size(); ++i) {
    EXPECT_NEAR(all.planes[i].a, plain.planes[i].a, 1e-5f) << i;
    EXPECT_NEAR(all.planes[i].d, plain.planes[i].d, 1e-5f) << i;
  }
}

}  // namespace
