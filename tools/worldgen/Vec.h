// Vec: the small vector, quaternion and Bezier arithmetic of the world generator, in doubles.
//
// The generator works in doubles and rounds to float only when it writes a file, so that a value is
// rounded once and the same way on every machine. Conventions are the program's: world space is
// left-handed with y up, angles in degrees from +X toward +Z for headings, row vectors.
#pragma once

#include <cmath>

namespace worldgen {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;

struct Vec2 {
  double x = 0, y = 0;
};

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vec3 operator*(double k, Vec3 a) { return {a.x * k, a.y * k, a.z * k}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) {
  double l = Length(a);
  return l > 1e-12 ? a * (1.0 / l) : Vec3{0, 1, 0};
}
inline Vec3 Lerp(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double SmoothStep(double e0, double e1, double x) {
  double t = Clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}
inline double HorizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A heading (degrees, from +X toward +Z) as a horizontal unit vector, and back.
inline Vec3 HeadingVector(double yawDeg) {
  return {std::cos(yawDeg * kDegToRad), 0, std::sin(yawDeg * kDegToRad)};
}

inline Vec3 Bezier(double u, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
  double a = 1 - u;
  return p0 * (a * a * a) + p1 * (3 * u * a * a) + p2 * (3 * u * u * a) + p3 * (u * u * u);
}

// Unit quaternion (x, y, z, w) rotating row vectors the usual way: the rotation by angle a about a
// unit axis n is (n sin(a/2), cos(a/2)).
struct Quat {
  double x = 0, y = 0, z = 0, w = 1;
};

inline Quat AxisAngle(Vec3 axis, double radians) {
  Vec3 n = Normalize(axis);
  double s = std::sin(radians / 2);
  return {n.x * s, n.y * s, n.z * s, std::cos(radians / 2)};
}
// a * b: rotate by b first, then by a.
inline Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Vec3 Rotate(Quat q, Vec3 v) {
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = Cross(u, v) * 2.0;
  return v + t * q.w + Cross(u, t);
}
inline Quat Normalized(Quat q) {
  double l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / l, q.y / l, q.z / l, q.w / l};
}

}  // namespace worldgen
