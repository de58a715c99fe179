/*
 * Builds six clip planes from a view and a projection and tests boxes against them. The rectangle
 * overload narrows the projection and then goes through the plain overload, so both yield planes
 * with the same inward sign.
 */
#include "world/Frustum.h"

#include "world/VectorMath.h"

namespace world {

FrustumPlanes ComputeFrustum(const Matrix& view, const Matrix& projection) {
  // With row vectors, clip x is the point times column 1 and w the point times column 4, so the
  // clip rule x <= w becomes the plane c4 - c1.
  Matrix m = MatrixProduct(view, projection);
  auto column = [&](int k) { return Plane{m(0, k), m(1, k), m(2, k), m(3, k)}; };
  auto add = [](Plane p, Plane q, float s) {
    return Plane{p.a + s * q.a, p.b + s * q.b, p.c + s * q.c, p.d + s * q.d};
  };
  Plane c1 = column(0), c2 = column(1), c3 = column(2), c4 = column(3);
  FrustumPlanes f;
  f.planes = {add(c4, c1, -1), add(c4, c1, 1), add(c4, c2, 1),
              add(c4, c2, -1), add(c4, c3, -1), add(c4, c3, 1)};
  return f;
}

FrustumPlanes ComputeFrustum(const Matrix& view, const Matrix& projection, float left, float top, float right,
                             float bottom) {
  // Clip space is narrowed to the rectangle: x' = (x - cx w) / hx, and y likewise, with the
  // rectangle's centre and half size in normalised device coordinates (y up).
  const float x0 = 2 * left - 1, x1 = 2 * right - 1, y0 = 1 - 2 * bottom, y1 = 1 - 2 * top;
  const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
  // An empty, reversed or NaN rectangle falls back to the whole view.
  if (!(hx > 0) || !(hy > 0)) return ComputeFrustum(view, projection);
  Matrix narrow;
  // For left 0.5 and right 1, x0 is 0 and hx is 0.5: x doubles and shifts by -w, so 0 lands on -1
  // and 1 stays at 1.
  narrow(0, 0) = 1 / hx;
  narrow(3, 0) = -(x0 + x1) / 2 / hx;
  narrow(1, 1) = 1 / hy;
  narrow(3, 1) = -(y0 + y1) / 2 / hy;
  return ComputeFrustum(view, MatrixProduct(projection, narrow));
}

bool BoxInFrustum(const FrustumPlanes& frustum, const std::array<Vector3, 8>& corners) {
  for (const Plane& p : frustum.planes) {
    bool allOutside = true;
    for (const Vector3& v : corners) {
      if (p.a * v.x + p.b * v.y + p.c * v.z + p.d >= 0) {
        allOutside = false;
        break;
      }
    }
    if (allOutside) return false;
  }
  return true;
}

std::array<Vector3, 8> BoxCorners(Vector3 lo, Vector3 hi) {
  return {Vector3{lo.x, lo.y, lo.z}, Vector3{hi.x, lo.y, lo.z}, Vector3{lo.x, hi.y, lo.z},
          Vector3{hi.x, hi.y, lo.z}, Vector3{lo.x, lo.y, hi.z}, Vector3{hi.x, lo.y, hi.z},
          Vector3{lo.x, hi.y, hi.z}, Vector3{hi.x, hi.y, hi.z}};
}

}  // namespace world
