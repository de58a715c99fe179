// LightMap: the picture multiplied onto the drawn terrain (Texture\Shadow.jpg): the soft shadows
// that the hills, the trees and the house cast along the sun.
//
// Pixel (i, j) of an n x n map covers the ground at x = -1250 + (i + 0.5) 2500 / n and
// z = 1250 - (j + 0.5) 2500 / n, the way the terrain's overlay stretches it. The scene already lights
// the terrain by its slope, so the map holds no hill shading of its own: a shadow takes away only the
// sunlight the ground would have had (sky light stays), which keeps shade above 0.6 and leaves slopes
// turned from the sun white in the map. Foliage lets some light through, so a crown's shadow deepens
// with the length of the ray inside it.
#pragma once

#include <vector>

#include "tools/assetkit/Image.h"
#include "tools/worldgen/Models.h"
#include "tools/worldgen/TerrainGrid.h"

namespace worldgen {

struct TreeCaster {
  Vec3 base;  // foot of the trunk
  TreeShape shape;  // already scaled to the world
};

struct BoxCaster {
  Vec3 centre;
  Vec3 half;  // half extents along the box's own axes
  double yawDeg;  // the box's +X axis in the world, from +X toward +Z
};

// Direction toward the sun (yaw 225, pitch 20).
Vec3 SunDirection();

assetkit::Image RenderLightMap(const TerrainGrid& terrain, const std::vector<TreeCaster>& trees,
                               const std::vector<BoxCaster>& boxes, int size);

}  // namespace worldgen
