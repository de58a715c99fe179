#include "world/Frustum.h"

#include "world/VectorMath.h"

namespace world {

FrustumPlanes ComputeFrustum(const Matrix& view, const Matrix& projection) {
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
