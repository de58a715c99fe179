// Shapes: the building blocks the models are made of, written into a MeshBuilder: bark-covered
// tubes along a path, flat cards for foliage and wings, and boxes.
#pragma once

#include <vector>

#include "tools/worldgen/ModelData.h"

namespace worldgen {

struct TubePoint {
  Vec3 p;
  double radius;
};

// A closed tube along the points, faces outward; u runs round it (uRepeat times), v along it (one
// repeat per vLength units of path). Ends are open.
void Tube(MeshBuilder& b, int group, const std::vector<TubePoint>& path, int sides, double uRepeat,
          double vLength);

// A card: origin corner o, edges eu (u from 0 to 1 along it) and ev (v from 0 to 1 along it), with
// the texture rectangle [u0, u1] x [v0, v1] and one normal for all corners (given, not derived).
void Card(MeshBuilder& b, int group, Vec3 o, Vec3 eu, Vec3 ev, Vec3 normal, double u0, double v0,
          double u1, double v1, bool twoSided);

// An axis-aligned box from lo to hi with tiling texture (one repeat per `repeat` units), outward
// faces; the bottom face is left out when `bottom` is false.
void Box(MeshBuilder& b, int group, Vec3 lo, Vec3 hi, double repeat, bool bottom);

}  // namespace worldgen
