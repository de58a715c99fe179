// MathTypes: the vector and matrix records the world and scene code compute with.
//
// The matrix is the graphics layer's own record, so a matrix built here goes to the device unchanged:
// row-major, used with row vectors (p' = p M), translation in the fourth row. The vector is ours,
// with the arithmetic operators the world code uses.
#pragma once

#include "gfx/Types.h"

namespace world {

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

using Matrix = gfx::Matrix;

}  // namespace world
