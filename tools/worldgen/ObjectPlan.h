// ObjectPlan: the model list and the placed objects of the world, and the file Map.emp.
//
// An object is planned by where its model's anchor goes (a trunk's foot on the ground, a creature's
// middle on its track), its uniform scale and its turn; the file wants the box centre and the box
// height instead, which Encode derives from the model's bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/worldgen/Vec.h"

namespace worldgen {

// A rotation for row vectors: p' = p M.
struct Mat3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 Apply(Vec3 p) const {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
  }
};
Mat3 operator*(const Mat3& a, const Mat3& b);
// A turn about y by the program's rule: model +X goes to (cos yaw, 0, sin yaw).
Mat3 YawMatrix(double yawDeg);
Mat3 TiltMatrix(double aboutXDeg, double aboutZDeg);

struct ModelEntry {
  std::string model;      // file below Models\, e.g. "tree100.EMD"
  std::string animation;  // "tree100.ESA" or "none"
  int alphaRef = 150;
  // From the built model:
  Vec3 boundsMin, boundsMax, anchor;
};

struct PlannedObject {
  int model = 0;
  Vec3 anchor;      // world position of the model's anchor
  double scale = 1;
  Mat3 orientation;
  double animationClock = 0;
  int track = -1;
  int startSegment = 0;
  Vec3 trackOffset;
  bool keepHeight = false;

  // Derived for the file.
  Vec3 BoxCentre(const ModelEntry& m) const;
  double BoxHeight(const ModelEntry& m) const { return (m.boundsMax.y - m.boundsMin.y) * scale; }
};

std::vector<uint8_t> EncodeMap(const std::vector<ModelEntry>& models, const std::vector<PlannedObject>& objects);

}  // namespace worldgen
