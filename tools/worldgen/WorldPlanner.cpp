/*
 * Geometry helpers for the planning steps: points on or beside a river by arc length, waypoints
 * round a circle, and horizontal distance to a segment.
 */
#include "tools/worldgen/WorldPlanner.h"

#include <cmath>

namespace worldgen {

Vec3 RiverPointAt(const RiverCourse& c, double along, double* halfWidth, Vec3* tangent) {
  const auto& s = c.samples;
  // Needs at least two samples, since i + 1 is read even if the search never advances.
  size_t i = 0;
  while (i + 2 < s.size() && s[i + 1].distance < along) ++i;
  double span = s[i + 1].distance - s[i].distance;
  // Values of along beyond either end give the end sample.
  double t = span > 0 ? Clamp((along - s[i].distance) / span, 0.0, 1.0) : 0.0;
  if (halfWidth) *halfWidth = Lerp(s[i].halfWidth, s[i + 1].halfWidth, t);
  if (tangent) *tangent = Normalize(Vec3{s[i + 1].p.x - s[i].p.x, 0, s[i + 1].p.z - s[i].p.z});
  return Lerp(s[i].p, s[i + 1].p, t);
}

Waypoint Beside(const RiverCourse& c, double along, double side, double aboveWater, double speed) {
  double w;
  Vec3 t;
  Vec3 p = RiverPointAt(c, along, &w, &t);
  Vec3 left{-t.z, 0, t.x};
  Vec3 q = p + left * (side * w);
  return {q.x, q.z, p.y + aboveWater, speed, std::nullopt};
}

std::vector<Waypoint> Circle(double cx, double cz, double radius, int points, double startDeg, double height,
                             double speed, double wobble) {
  std::vector<Waypoint> w;
  for (int i = 0; i < points; ++i) {
    double a = (startDeg + 360.0 * i / points) * kDegToRad;
    // Three bulges per turn: radius 100 with wobble 0.1 runs between 90 and 110, and the height
    // varies by 4 either way.
    double r = radius * (1 + wobble * std::sin(3 * a));
    w.push_back({cx + std::cos(a) * r, cz + std::sin(a) * r, height + wobble * 40 * std::cos(2 * a), speed,
                 std::nullopt});
  }
  return w;
}

double DistanceToSegment2D(Vec3 p, Vec3 a, Vec3 b) {
  double dx = b.x - a.x, dz = b.z - a.z;
  double len2 = dx * dx + dz * dz;
  // Clamped to the segment's ends; a segment of no length measures to a.
  double t = len2 > 0 ? Clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + dx * t), p.z - (a.z + dz * t));
}

}  // namespace worldgen
