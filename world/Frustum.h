// Frustum: the six planes of the current view and the box test that terrain patches, model meshes
// and grass cells are culled with.
//
// The scene recomputes one FrustumPlanes from the device's view and projection once per frame, after
// the camera has moved, and hands it to everything that draws. Planes are not normalised: only the
// sign of a x + b y + c z + d is used, and a point is inside a plane when that value is >= 0.
#pragma once

#include <array>

#include "world/MathTypes.h"

namespace world {

struct Plane {
  float a = 0, b = 0, c = 0, d = 0;
};

struct FrustumPlanes {
  std::array<Plane, 6> planes{};
};

// M = view x projection; with column k of M written ck the planes are, in order,
// c4 - c1, c4 + c1, c4 + c2, c4 - c2, c4 - c3, c4 + c3.
FrustumPlanes ComputeFrustum(const Matrix& view, const Matrix& projection);

// The part of that view that lands inside a rectangle of the screen, in fractions of the viewport
// (0, 0 top left): what can be seen through that rectangle alone.
FrustumPlanes ComputeFrustum(const Matrix& view, const Matrix& projection, float left, float top, float right,
                             float bottom);

// False when all eight corners lie on the outer side of one plane; a box that straddles planes,
// or lies outside only diagonally, counts as visible.
bool BoxInFrustum(const FrustumPlanes& frustum, const std::array<Vector3, 8>& corners);

// The eight corners of an axis-aligned box.
std::array<Vector3, 8> BoxCorners(Vector3 min, Vector3 max);

}  // namespace world
