// Sky: the one sky of the valley as a function of view direction, shared by the sky-box faces and the
// painted views (loading screen, preview bitmaps), so that every picture shows the same sky.
//
// Directions are in world space: left-handed, y up, azimuth measured from +X toward +Z. The sun stands
// at azimuth 225 degrees, elevation 20 degrees, where the scene draws its sprite. pixelAngle is the
// angular size of one texel (radians); silhouettes are antialiased over it.
#pragma once

#include "tools/artgen/Paint.h"

namespace artgen {

struct Vec3 {
  double x, y, z;
};

Vec3 Normalize(Vec3 v);
double Dot(Vec3 a, Vec3 b);
Vec3 SunDirection();

// The skyline at one azimuth (elevations in radians of the far range, the near range and the forest
// edge). It depends on the azimuth alone, so a caller whose columns share an azimuth (a sky-box side
// face, an upright camera) works it out once per column.
struct Skyline {
  double far, mid, trees;
};
Skyline SkylineAt(double azimuth);
double AzimuthOf(Vec3 dir);

Color SkyColor(Vec3 dir, double pixelAngle, const Skyline& skyline);
Color SkyColor(Vec3 dir, double pixelAngle);

}  // namespace artgen
