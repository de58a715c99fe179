// MathTypes: the vector and matrix records the world and scene code compute with.
//
// They are the graphics layer's own records, so a matrix built here goes to the device unchanged:
// row-major, used with row vectors (p' = p M), translation in the fourth row.
#pragma once

#include <cstdint>

namespace world {

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

struct Matrix {
  float _11 = 1, _12 = 0, _13 = 0, _14 = 0;
  float _21 = 0, _22 = 1, _23 = 0, _24 = 0;
  float _31 = 0, _32 = 0, _33 = 1, _34 = 0;
  float _41 = 0, _42 = 0, _43 = 0, _44 = 1;

  float* m() { return &_11; }
  const float* m() const { return &_11; }
  float& operator()(int row, int col) { return m()[row * 4 + col]; }
  float operator()(int row, int col) const { return m()[row * 4 + col]; }
};

}  // namespace world
