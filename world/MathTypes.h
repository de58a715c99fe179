// MathTypes: the vector and matrix records the world and scene code compute with.
//
// The matrix is the graphics layer's own record, so a matrix built here goes to the device unchanged:
// row-major, used with row vectors (p' = p M), translation in the fourth row. The vector is the
// graphics layer's as well; its arithmetic operators are in gfx/D3dxMath.h.
#pragma once

#include "gfx/Types.h"

namespace world {

using Vector3 = gfx::Vector3;

using Matrix = gfx::Matrix;

}  // namespace world
