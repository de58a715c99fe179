// RiverCourse: the water of the valley, a main river and a side stream, as chains of cubic Bezier
// segments with a half-width at every control point, and the distance queries the rest of the
// generator plans around (the valley is cut along it, nothing solid may stand in it).
//
// The on-curve points are chosen by hand; the handles between them follow from the neighbours
// (Catmull-Rom tangents), so each course is smooth. Two ribbon layers are laid on each course with
// slightly different widths. Owns only plain data; built once by MakeRiverCourses.
#pragma once

#include <vector>

#include "tools/worldgen/Vec.h"

namespace worldgen {

struct RiverSample {
  Vec3 p;             // point on the centre line (y = water level)
  double halfWidth;   // the wider of the two layers here
  double distance;    // arc length from the start
};

struct RiverCourse {
  std::vector<Vec3> controls;     // 3n + 1 control points; 3k are on the curve
  std::vector<double> widths[2];  // half-width per control point, per layer (handles interpolated)
  std::vector<RiverSample> samples;  // dense samples along the whole course

  int SegmentCount() const { return int(controls.size() - 1) / 3; }
  Vec3 Point(int segment, double u) const;
  double HalfWidth(int layer, int segment, double u) const;
};

struct RiverCourses {
  RiverCourse main;
  RiverCourse stream;
};

RiverCourses MakeRiverCourses();

struct RiverNearest {
  double distance = 1e30;  // horizontal distance to the centre line
  double halfWidth = 0;    // wider layer's half-width there
  double water = 0;        // water level there
  Vec3 point;              // nearest centre-line point
  Vec3 tangent;            // downstream direction there (horizontal, unit)
  double along = 0;        // arc length of that point
};

RiverNearest NearestOnCourse(const RiverCourse& course, double x, double z);
// The nearer of the two courses, measured from each one's water edge.
RiverNearest NearestWater(const RiverCourses& rivers, double x, double z);
// Distance from (x, z) to the nearest water edge (negative inside the water).
double DistanceToWaterEdge(const RiverCourses& rivers, double x, double z);

}  // namespace worldgen
