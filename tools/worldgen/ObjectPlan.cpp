/*
 * Builds the rotations of placed objects and writes the model list and the objects to the map's
 * bytes. Each object refers to its model by index, so the models must keep the order the plan was
 * made with, and every index must be valid.
 */
#include "tools/worldgen/ObjectPlan.h"

#include <cmath>

#include "tools/worldgen/ByteWriter.h"

namespace worldgen {

// With row vectors, a * b applies a first and then b.
Mat3 operator*(const Mat3& a, const Mat3& b) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r.m[i][j] = 0;
      for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    }
  return r;
}

Mat3 YawMatrix(double yawDeg) {
  double c = std::cos(yawDeg * kDegToRad), s = std::sin(yawDeg * kDegToRad);
  Mat3 r;
  r.m[0][0] = c;
  r.m[0][2] = s;
  r.m[2][0] = -s;
  r.m[2][2] = c;
  return r;
}

// Turns about x first, then about z.
Mat3 TiltMatrix(double aboutXDeg, double aboutZDeg) {
  double cx = std::cos(aboutXDeg * kDegToRad), sx = std::sin(aboutXDeg * kDegToRad);
  double cz = std::cos(aboutZDeg * kDegToRad), sz = std::sin(aboutZDeg * kDegToRad);
  Mat3 rx, rz;
  rx.m[1][1] = cx;
  rx.m[1][2] = -sx;
  rx.m[2][1] = sx;
  rx.m[2][2] = cx;
  rz.m[0][0] = cz;
  rz.m[0][1] = -sz;
  rz.m[1][0] = sz;
  rz.m[1][1] = cz;
  return rx * rz;
}

// Works back from the anchor to the box centre. With bounds from y 0 to 100, the model's anchor at
// 0, scale 2 and no turn, an object at y 10 gets its centre at 10 + 100 = 110.
Vec3 PlannedObject::BoxCentre(const ModelEntry& m) const {
  Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5;
  return anchor - orientation.Apply((m.anchor - centre) * scale);
}

std::vector<uint8_t> EncodeMap(const std::vector<ModelEntry>& models, const std::vector<PlannedObject>& objects) {
  ByteWriter w;
  w.U32(uint32_t(models.size()));
  for (const ModelEntry& m : models) {
    w.String(m.model);
    w.String(m.animation);
    w.I32(m.alphaRef);
  }
  w.U32(uint32_t(objects.size()));
  for (const PlannedObject& o : objects) {
    const ModelEntry& m = models[o.model];
    Vec3 c = o.BoxCentre(m);
    w.F32(c.x);
    w.F32(c.y);
    w.F32(c.z);
    w.F32(o.BoxHeight(m));
    // The matrix holds the turn alone; scale reaches the file through the box height.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) w.F32(i < 3 && j < 3 ? o.orientation.m[i][j] : (i == 3 && j == 3 ? 1.0 : 0.0));
    w.F32(0);   // fogStart
    w.F32(0);   // fogEnd
    w.F32(-1);  // maxDepth: always drawn
    w.F32(o.animationClock);
    w.F32(0);
    w.I32(o.keepHeight ? 1 : 0);
    w.F32(1.0);  // animationRate
    w.F32(o.trackOffset.x);
    w.F32(o.trackOffset.y);
    w.F32(o.trackOffset.z);
    w.I32(o.track);
    w.I32(o.startSegment);
    w.I32(0);  // cameraMayFollow: creatures are never the subject of a shot
    w.I32(0);
    w.I32(o.model);
  }
  return w.Take();
}

}  // namespace worldgen
