#include "tools/worldgen/RiverCourse.h"

#include <algorithm>
#include <cmath>

namespace worldgen {

namespace {

struct OnCurve {
  double x, y, z;  // y = water level
  double width0, width1;
};

constexpr int kSamplesPerSegment = 96;

RiverCourse BuildCourse(const std::vector<OnCurve>& points) {
  RiverCourse c;
  int n = int(points.size());
  auto pos = [&](int i) { return Vec3{points[i].x, points[i].y, points[i].z}; };
  for (int i = 0; i < n; ++i) {
    Vec3 prev = pos(std::max(0, i - 1));
    Vec3 next = pos(std::min(n - 1, i + 1));
    double span = (i == 0 || i == n - 1) ? 1.0 : 2.0;
    Vec3 tangent = (next - prev) * (1.0 / span);
    if (i > 0) {
      c.controls.push_back(pos(i) - tangent * (1.0 / 3.0));
      for (int l = 0; l < 2; ++l) {
        double a = l == 0 ? points[i - 1].width0 : points[i - 1].width1;
        double b = l == 0 ? points[i].width0 : points[i].width1;
        c.widths[l].push_back(Lerp(a, b, 2.0 / 3.0));
      }
    }
    c.controls.push_back(pos(i));
    c.widths[0].push_back(points[i].width0);
    c.widths[1].push_back(points[i].width1);
    if (i < n - 1) {
      c.controls.push_back(pos(i) + tangent * (1.0 / 3.0));
      for (int l = 0; l < 2; ++l) {
        double a = l == 0 ? points[i].width0 : points[i].width1;
        double b = l == 0 ? points[i + 1].width0 : points[i + 1].width1;
        c.widths[l].push_back(Lerp(a, b, 1.0 / 3.0));
      }
    }
  }
  double along = 0;
  Vec3 last = c.controls[0];
  for (int s = 0; s < c.SegmentCount(); ++s) {
    for (int j = (s == 0 ? 0 : 1); j <= kSamplesPerSegment; ++j) {
      double u = double(j) / kSamplesPerSegment;
      Vec3 p = c.Point(s, u);
      along += HorizontalDistance(p, last);
      last = p;
      c.samples.push_back({p, std::max(c.HalfWidth(0, s, u), c.HalfWidth(1, s, u)), along});
    }
  }
  return c;
}

}  // namespace

Vec3 RiverCourse::Point(int segment, double u) const {
  int k = segment * 3;
  return Bezier(u, controls[k], controls[k + 1], controls[k + 2], controls[k + 3]);
}

double RiverCourse::HalfWidth(int layer, int segment, double u) const {
  // The ribbon interpolates only the on-curve widths.
  return Lerp(widths[layer][segment * 3], widths[layer][segment * 3 + 3], u);
}

RiverCourses MakeRiverCourses() {
  RiverCourses r;
  // The main river enters at the north rim, widens into a pool in the glade, narrows where the
  // bridge crosses it, passes the house on its east side and leaves through the south rim.
  r.main = BuildCourse({
      {390, 8.0, 1236, 30, 27},
      {290, 6.5, 960, 40, 44},
      {370, 5.0, 660, 56, 51},
      {250, 3.5, 390, 79, 72},
      {60, 2.0, 190, 62, 66},
      {-110, 0.0, -40, 44, 40},
      {-165, -3.0, -280, 30, 33},
      {-205, -6.0, -500, 38, 35},
      {-95, -10.0, -940, 52, 47},
      {-150, -15.0, -1236, 36, 38},
  });
  // The side stream comes down from the east rim and runs out into the river above the bend, wide
  // enough that from across the meadow it reads as water with banks, not as a line.
  r.stream = BuildCourse({
      {1236, 22.0, -260, 13, 10},
      {720, 11.0, -60, 24, 21},
      {250, 4.0, 100, 30, 27},
      {75, 2.4, 150, 32, 29},
  });
  return r;
}

RiverNearest NearestOnCourse(const RiverCourse& course, double x, double z) {
  RiverNearest best;
  const auto& s = course.samples;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    Vec3 a = s[i].p, b = s[i + 1].p;
    double dx = b.x - a.x, dz = b.z - a.z;
    double len2 = dx * dx + dz * dz;
    double t = len2 > 0 ? Clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0, 1.0) : 0.0;
    double px = a.x + dx * t, pz = a.z + dz * t;
    double d = std::sqrt((x - px) * (x - px) + (z - pz) * (z - pz));
    if (d < best.distance) {
      best.distance = d;
      best.halfWidth = Lerp(s[i].halfWidth, s[i + 1].halfWidth, t);
      best.water = Lerp(a.y, b.y, t);
      best.point = {px, best.water, pz};
      double l = std::sqrt(len2);
      best.tangent = l > 0 ? Vec3{dx / l, 0, dz / l} : Vec3{1, 0, 0};
      best.along = Lerp(s[i].distance, s[i + 1].distance, t);
    }
  }
  return best;
}

RiverNearest NearestWater(const RiverCourses& rivers, double x, double z) {
  RiverNearest a = NearestOnCourse(rivers.main, x, z);
  RiverNearest b = NearestOnCourse(rivers.stream, x, z);
  return (a.distance - a.halfWidth) <= (b.distance - b.halfWidth) ? a : b;
}

double DistanceToWaterEdge(const RiverCourses& rivers, double x, double z) {
  RiverNearest n = NearestWater(rivers, x, z);
  return n.distance - n.halfWidth;
}

}  // namespace worldgen
