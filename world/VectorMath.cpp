/*
 * Plain vector and matrix arithmetic for row vectors: a point multiplies the matrix from the left,
 * so translation sits in the fourth row, where LookAtMatrix writes it and TransformCoord adds it.
 * Each result depends on the arguments alone.
 */
#include "world/VectorMath.h"

#include <cmath>

namespace world {

float LengthSquared(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float Length(Vector3 v) { return std::sqrt(LengthSquared(v)); }
float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

float Determinant3(Vector3 r0, Vector3 r1, Vector3 r2) {
  return r0.x * (r1.y * r2.z - r1.z * r2.y) - r0.y * (r1.x * r2.z - r1.z * r2.x) +
         r0.z * (r1.x * r2.y - r1.y * r2.x);
}

bool LookAtMatrix(Vector3 eye, Vector3 at, Vector3 up, Matrix* out) {
  constexpr float kTiny = 0.000001f;
  *out = Matrix{};
  Vector3 f = at - eye;
  float fl = Length(f);
  if (fl < kTiny) return false;
  f = f * (1.0f / fl);
  // Subtracting the part of up that lies along f leaves a vector at right angles to the view,
  // nearly zero when the two are parallel. Looking straight down, f = (0, -1, 0) with up (0, 1,
  // 0), the Y fallback cancels too, and Z gives u = (0, 0, 1).
  Vector3 u = up - f * Dot(up, f);
  if (Length(u) < kTiny) {
    u = Vector3{0, 1, 0} - f * f.y;
    if (Length(u) < kTiny) {
      u = Vector3{0, 0, 1} - f * f.z;
      if (Length(u) < kTiny) return false;
    }
  }
  u = u * (1.0f / Length(u));
  Vector3 r = Cross(u, f);
  Matrix& m = *out;
  m._11 = r.x; m._12 = u.x; m._13 = f.x; m._14 = 0;
  m._21 = r.y; m._22 = u.y; m._23 = f.y; m._24 = 0;
  m._31 = r.z; m._32 = u.z; m._33 = f.z; m._34 = 0;
  // The negated dot products bring the eye to the origin of view space.
  m._41 = -Dot(eye, r); m._42 = -Dot(eye, u); m._43 = -Dot(eye, f); m._44 = 1;
  return true;
}

Vector3 BezierPoint(float u, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3) {
  float v = 1.0f - u;
  float a = std::pow(v, 3.0f);
  float b = 3.0f * u * std::pow(v, 2.0f);
  float c = 3.0f * std::pow(u, 2.0f) * v;
  float d = std::pow(u, 3.0f);
  return p0 * a + p1 * b + p2 * c + p3 * d;
}

Vector3 TransformCoord(Vector3 p, const Matrix& m) {
  float x = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
  float y = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
  float z = p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43;
  float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
  if (w != 0 && w != 1) return {x / w, y / w, z / w};
  return {x, y, z};
}

}  // namespace world
