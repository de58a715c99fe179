// D3dxMath: the matrix, vector and quaternion helpers the world and the scene take from the graphics
// layer, the one maths library of the program (world/VectorMath builds on it).
//
// Row-major matrices used with row vectors (p' = p M): MatrixMultiply(out, a, b) is a x b, which
// applies a first. Every function writes its result through `out`, may be given an `out` that aliases
// an input, and returns `out` so calls can be nested the way the scene's code is written; the vector
// operators return by value.
// Pure arithmetic on floats: no state, no allocation, no GL.
#pragma once

#include "gfx/Types.h"

namespace gfx {

inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }

Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
Matrix* MatrixTranspose(Matrix* out, const Matrix* m);
Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz);
// Rotation by `angle` radians about +Y; +90 degrees turns +Z onto +X.
Matrix* MatrixRotationY(Matrix* out, float angle);
// Expects a unit quaternion; the rotation it stands for, as a row-vector matrix.
Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion* q);

// (x, y, z, 1) M with x, y and z divided by the resulting w.
Vector3* Vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m);
// (x, y, z, 0) M: directions, no translation and no divide.
Vector3* Vec3TransformNormal(Vector3* out, const Vector3* v, const Matrix* m);

// Spherical interpolation from a (t = 0) to b (t = 1) the short way round; neither the inputs nor the
// result are normalised, and nearly equal quaternions fall back to a straight blend.
Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion* a, const Quaternion* b, float t);

}  // namespace gfx
