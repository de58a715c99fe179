/*
 * Implements the matrix, vector and quaternion helpers for row vectors, with translation in the
 * fourth row. Each function finishes reading its inputs before it writes the result, either
 * through a local matrix or through copied components, and that is what lets out alias an input.
 */
#include "gfx/D3dxMath.h"

#include <cmath>

namespace gfx {

Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
  // Writing straight into out would overwrite elements that later rows or columns still need when
  // out is a or b.
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r(i, j) = (*a)(i, 0) * (*b)(0, j) + (*a)(i, 1) * (*b)(1, j) + (*a)(i, 2) * (*b)(2, j) +
                (*a)(i, 3) * (*b)(3, j);
    }
  }
  *out = r;
  return out;
}

Matrix* MatrixTranspose(Matrix* out, const Matrix* m) {
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r(i, j) = (*m)(j, i);
  }
  *out = r;
  return out;
}

Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz) {
  *out = Matrix::Identity();
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

Matrix* MatrixRotationY(Matrix* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = Matrix::Identity();
  out->_11 = c;
  // The minus sign sits in the first row, so +90 degrees takes +X to -Z.
  out->_13 = -s;
  out->_31 = s;
  out->_33 = c;
  return out;
}

Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  *out = Matrix::Identity();
  // A quarter turn about Y has y = w = 0.7071, giving _11 = 0, _13 = -1 and _31 = 1, the same as
  // MatrixRotationY at 90 degrees.
  out->_11 = 1 - 2 * (y * y + z * z);
  out->_12 = 2 * (x * y + z * w);
  out->_13 = 2 * (x * z - y * w);
  out->_21 = 2 * (x * y - z * w);
  out->_22 = 1 - 2 * (x * x + z * z);
  out->_23 = 2 * (y * z + x * w);
  out->_31 = 2 * (x * z + y * w);
  out->_32 = 2 * (y * z - x * w);
  out->_33 = 1 - 2 * (x * x + y * y);
  return out;
}

Vector3* Vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m) {
  const float x = v->x, y = v->y, z = v->z;
  const float w = x * m->_14 + y * m->_24 + z * m->_34 + m->_44;
  const float rx = x * m->_11 + y * m->_21 + z * m->_31 + m->_41;
  const float ry = x * m->_12 + y * m->_22 + z * m->_32 + m->_42;
  const float rz = x * m->_13 + y * m->_23 + z * m->_33 + m->_43;
  // For an affine matrix w is 1 and this changes nothing; with a projection, w must not be 0.
  const float inv = 1.0f / w;
  *out = Vector3{rx * inv, ry * inv, rz * inv};
  return out;
}

Vector3* Vec3TransformNormal(Vector3* out, const Vector3* v, const Matrix* m) {
  const float x = v->x, y = v->y, z = v->z;
  *out = Vector3{x * m->_11 + y * m->_21 + z * m->_31, x * m->_12 + y * m->_22 + z * m->_32,
                 x * m->_13 + y * m->_23 + z * m->_33};
  return out;
}

Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion* a, const Quaternion* b, float t) {
  float wa = 1 - t, wb = t;
  float d = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
  // q and -q are the same rotation, so a negative dot product means the short way leads to -b.
  // Negating wb is enough, as sine is odd and keeps the sign below.
  if (d < 0) {
    wb = -wb;
    d = -d;
  }
  // Near d = 1 the sine approaches 0 and the division would break down, so the linear weights
  // stand.
  if (1 - d > 0.001f) {
    const float theta = std::acos(d < 1 ? d : 1);
    const float s = std::sin(theta);
    wa = std::sin(wa * theta) / s;
    wb = std::sin(wb * theta) / s;
  }
  *out = Quaternion{wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z,
                    wa * a->w + wb * b->w};
  return out;
}

}  // namespace gfx
