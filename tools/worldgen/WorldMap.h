// WorldMap: a top-down picture of the planned world for people to look at (docs/worldmap.png):
// ground layers shaded by the light map, the water, the grass clumps, every object, the camera
// tracks (orange) and the creature loops (cyan dragonflies, pink moths, white birds). North (+z) is
// up, east (+x) to the right.
#pragma once

#include "tools/assetkit/Image.h"

namespace worldgen {

struct WorldPlan;

assetkit::Image DrawWorldMap(const WorldPlan& plan, const assetkit::Image& light);

}  // namespace worldgen
