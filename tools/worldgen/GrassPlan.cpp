#include "tools/worldgen/GrassPlan.h"

#include <cassert>
#include <cstdlib>

#include "tools/assetkit/Rng.h"
#include "tools/worldgen/ByteWriter.h"

namespace worldgen {

namespace {

int Dense(int n) { return int(n * 1.1); }
int Normal(int n) { return int(n * 0.75); }

int Error(const std::vector<int>& c) {
  int sum = 0, dense = 0, normal = 0;
  for (int n : c) sum += n, dense += Dense(n), normal += Normal(n);
  return std::abs(sum - kGrassBlades) * 4 + std::abs(dense - kGrassBladesDense) * 3 +
         std::abs(normal - kGrassBladesNormal) * 3;
}

}  // namespace

std::vector<int> DrawBladeCounts(uint64_t seed) {
  assetkit::Rng rng(seed);
  std::vector<int> counts(kGrassClumps);
  for (int& n : counts) n = rng.Int(kMinBlades, kMaxBlades);
  // Nudge one or two clumps at a time until the totals fit; a change that does not make things
  // worse is kept, which walks along plateaus, and pairs get past the places where every single
  // change would.
  int error = Error(counts);
  for (int step = 0; error > 0 && step < 2000000; ++step) {
    int i = rng.Int(0, kGrassClumps - 1), j = rng.Int(0, kGrassClumps - 1);
    int oldI = counts[i], oldJ = counts[j];
    counts[i] = rng.Int(kMinBlades, kMaxBlades);
    if (rng.Chance(0.5)) counts[j] = rng.Int(kMinBlades, kMaxBlades);
    int e = Error(counts);
    if (e <= error) {
      error = e;
    } else {
      counts[j] = oldJ;
      counts[i] = oldI;
    }
  }
  assert(error == 0);
  return counts;
}

std::vector<uint8_t> EncodeGrass(const std::vector<Vec3>& centres, const std::vector<int>& counts) {
  ByteWriter w;
  w.I32(int32_t(centres.size()));
  for (size_t i = 0; i < centres.size(); ++i) {
    w.F32(centres[i].x);
    w.F32(centres[i].y);
    w.F32(centres[i].z);
    w.I32(counts[i]);
  }
  return w.Take();
}

}  // namespace worldgen
