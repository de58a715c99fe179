/*
 * Turns simple descriptions into quads with normals and texture coordinates and hands them to the
 * caller's MeshBuilder. The functions keep no state between calls. One-sided faces are wound so
 * that the cross product of their first two edges points to the visible side, so corner order
 * matters as much as the normal.
 */
#include "tools/worldgen/Shapes.h"

#include <cmath>

namespace worldgen {

void Tube(MeshBuilder& b, int group, const std::vector<TubePoint>& path, int sides, double uRepeat,
          double vLength) {
  size_t n = path.size();
  // A path of fewer than two points has no direction, so nothing is written.
  if (n < 2) return;
  std::vector<Vec3> tangents(n);
  for (size_t i = 0; i < n; ++i) {
    Vec3 a = path[i == 0 ? 0 : i - 1].p, c = path[i + 1 < n ? i + 1 : n - 1].p;
    tangents[i] = Normalize(c - a);
  }
  // Parallel-transported frame, so the rings do not twist.
  Vec3 ref = std::fabs(tangents[0].y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  // The reference axis switches to x when the path starts nearly vertical, since a cross product
  // with a parallel axis would vanish.
  Vec3 normal = Normalize(Cross(ref, tangents[0]));
  std::vector<std::vector<BuildCorner>> rings(n);
  double along = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) {
      along += Length(path[i].p - path[i - 1].p);
      // Carries the last ring's normal over by removing its part along the new tangent. This needs
      // some of it to remain, so a path must not turn a right angle towards the normal in one
      // step.
      normal = Normalize(normal - tangents[i] * Dot(normal, tangents[i]));
    }
    Vec3 binormal = Cross(normal, tangents[i]);
    // One corner more than there are sides: the last repeats the first position but has u =
    // uRepeat, so the texture does not run backwards across the closing side.
    for (int k = 0; k <= sides; ++k) {
      double a = 2 * kPi * k / sides;
      Vec3 dir = normal * std::cos(a) + binormal * std::sin(a);
      rings[i].push_back({path[i].p + dir * path[i].radius, dir, {uRepeat * k / sides, along / vLength}});
    }
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    for (int k = 0; k < sides; ++k) {
      b.Quad(group, rings[i][k], rings[i + 1][k], rings[i + 1][k + 1], rings[i][k + 1]);
    }
  }
}

void Card(MeshBuilder& b, int group, Vec3 o, Vec3 eu, Vec3 ev, Vec3 normal, double u0, double v0,
          double u1, double v1, bool twoSided) {
  BuildCorner c0{o, normal, {u0, v0}};
  BuildCorner c1{o + eu, normal, {u1, v0}};
  BuildCorner c2{o + eu + ev, normal, {u1, v1}};
  BuildCorner c3{o + ev, normal, {u0, v1}};
  if (twoSided) {
    b.TwoSidedQuad(group, c0, c1, c2, c3);
  } else if (Dot(Cross(eu, ev), normal) >= 0) {
    b.Quad(group, c0, c1, c2, c3);
  } else {
    // Reversing the corners turns the face towards the given normal; each corner keeps its own u
    // and v, so the picture stays in place.
    b.Quad(group, c0, c3, c2, c1);
  }
}

void Box(MeshBuilder& b, int group, Vec3 lo, Vec3 hi, double repeat, bool bottom) {
  // Lengths are divided by repeat, so a face 30 wide with repeat 10 shows the texture three times.
  auto corner = [&](double x, double y, double z, Vec3 n, double u, double v) {
    return BuildCorner{{x, y, z}, n, {u / repeat, v / repeat}};
  };
  double dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  // Sides: u along the face, v down from its top edge.
  Vec3 n{0, 0, -1};
  b.Quad(group, corner(lo.x, hi.y, lo.z, n, 0, 0), corner(hi.x, hi.y, lo.z, n, dx, 0),
         corner(hi.x, lo.y, lo.z, n, dx, dy), corner(lo.x, lo.y, lo.z, n, 0, dy));
  n = {0, 0, 1};
  b.Quad(group, corner(hi.x, hi.y, hi.z, n, 0, 0), corner(lo.x, hi.y, hi.z, n, dx, 0),
         corner(lo.x, lo.y, hi.z, n, dx, dy), corner(hi.x, lo.y, hi.z, n, 0, dy));
  n = {-1, 0, 0};
  b.Quad(group, corner(lo.x, hi.y, hi.z, n, 0, 0), corner(lo.x, hi.y, lo.z, n, dz, 0),
         corner(lo.x, lo.y, lo.z, n, dz, dy), corner(lo.x, lo.y, hi.z, n, 0, dy));
  n = {1, 0, 0};
  b.Quad(group, corner(hi.x, hi.y, lo.z, n, 0, 0), corner(hi.x, hi.y, hi.z, n, dz, 0),
         corner(hi.x, lo.y, hi.z, n, dz, dy), corner(hi.x, lo.y, lo.z, n, 0, dy));
  n = {0, 1, 0};
  b.Quad(group, corner(lo.x, hi.y, lo.z, n, 0, 0), corner(lo.x, hi.y, hi.z, n, 0, dz),
         corner(hi.x, hi.y, hi.z, n, dx, dz), corner(hi.x, hi.y, lo.z, n, dx, 0));
  if (bottom) {
    n = {0, -1, 0};
    b.Quad(group, corner(lo.x, lo.y, lo.z, n, 0, 0), corner(hi.x, lo.y, lo.z, n, dx, 0),
           corner(hi.x, lo.y, hi.z, n, dx, dz), corner(lo.x, lo.y, hi.z, n, 0, dz));
  }
}

}  // namespace worldgen
