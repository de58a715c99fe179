// GrassPlan: the clumps of grass on the valley floor and the file grass.egr.
//
// Clumps go where the ground is open: beside the water but never so close that blades (scattered up
// to 0.75 of a grid spacing round the centre) reach it, off the house pad, the bridge and the path,
// clear of trunks and rocks. The blade counts are drawn so that their totals come out at the
// numbers the world is made for, for normal and for dense grass alike.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/worldgen/Vec.h"

namespace worldgen {

constexpr int kGrassClumps = 114;
constexpr int kGrassBlades = 2596;
constexpr int kGrassBladesDense = 2813;   // sum of truncate(count x 1.1)
constexpr int kGrassBladesNormal = 1913;  // sum of truncate(count x 0.75)
constexpr int kMinBlades = 14, kMaxBlades = 32;

// Counts in [14, 32] for every clump with the three totals above; deterministic for a seed.
std::vector<int> DrawBladeCounts(uint64_t seed);

std::vector<uint8_t> EncodeGrass(const std::vector<Vec3>& centres, const std::vector<int>& counts);

}  // namespace worldgen
