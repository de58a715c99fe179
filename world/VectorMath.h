// VectorMath: the few geometric routines the world and the scene compute themselves: vector helpers,
// the 4 x 4 product by value, the left-handed look-at view matrix and the cubic Bezier point.
//
// Single-precision throughout; angles in radians unless a caller converts degrees with kRadiansPerDegree.
// Pure functions: no state, no allocation.
#pragma once

#include "gfx/D3dxMath.h"
#include "world/MathTypes.h"

namespace world {

constexpr float kRadiansPerDegree = 0.017453292f;

float LengthSquared(Vector3 v);
float Length(Vector3 v);
float Dot(Vector3 a, Vector3 b);
Vector3 Cross(Vector3 a, Vector3 b);
float Sign(float x);
// Rows r0, r1, r2 of a 3 x 3 matrix.
float Determinant3(Vector3 r0, Vector3 r1, Vector3 r2);

// A x B; with row vectors the product applies A first. gfx::MatrixMultiply by value, for the world's
// expressions.
inline Matrix MatrixProduct(const Matrix& a, const Matrix& b) {
  Matrix r;
  gfx::MatrixMultiply(&r, &a, &b);
  return r;
}

// The left-handed view matrix looking from eye toward at. False when eye and at coincide or no up
// direction can be found; the matrix is then the identity.
bool LookAtMatrix(Vector3 eye, Vector3 at, Vector3 up, Matrix* out);

// (1-u)^3 P0 + 3u(1-u)^2 P1 + 3u^2(1-u) P2 + u^3 P3.
Vector3 BezierPoint(float u, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3);

// p (x, y, z, 1) M as a point, divided by w unless w is 0 or 1 (gfx::Vec3TransformCoord always
// divides, by multiplying with 1 / w, which rounds differently).
Vector3 TransformCoord(Vector3 p, const Matrix& m);
// (x, y, z, 0) M as a direction: gfx::Vec3TransformNormal by value.
inline Vector3 TransformNormal(Vector3 v, const Matrix& m) {
  Vector3 r;
  gfx::Vec3TransformNormal(&r, &v, &m);
  return r;
}

}  // namespace world
