/*
 * Paints the plan into a square picture, one layer over another: shaded ground, water, grass,
 * objects, tracks and finally the chimney. Ground pixels are mapped back to world positions and
 * sampled, while the rest is mapped forward through Px and Py. Later drawing covers earlier
 * drawing, so the order of the loops decides what stays visible.
 */
#include "tools/worldgen/WorldMap.h"

#include <algorithm>
#include <cmath>

#include "tools/worldgen/World.h"

namespace worldgen {

namespace {

constexpr int kSize = 1024;

// The west edge, x = -kTerrainHalf, falls on column 0.
double Px(double x) { return (x + kTerrainHalf) / kTerrainSize * kSize; }
// Flipped, because rows count downward while z grows to the north: z = kTerrainHalf falls on row
// 0.
double Py(double z) { return (kTerrainHalf - z) / kTerrainSize * kSize; }

}  // namespace

assetkit::Image DrawWorldMap(const WorldPlan& plan, const assetkit::Image& light) {
  using assetkit::Color;
  const TerrainGrid& g = plan.terrain;
  // Indexed by the values in g.layer, which must therefore lie between 0 and 5.
  const Color layerColour[6] = {{0, 0, 0, 1},         {0.72, 0.62, 0.45, 1}, {0.42, 0.47, 0.28, 1},
                                {0.27, 0.32, 0.2, 1}, {0.5, 0.47, 0.42, 1},  {0.2, 0.4, 0.6, 1}};
  assetkit::Image img(kSize, kSize);
  double s = TerrainGrid::Spacing();
  for (int j = 0; j < kSize; ++j) {
    for (int i = 0; i < kSize; ++i) {
      // The half steps sample the middle of each pixel, undoing Px and Py.
      double x = -kTerrainHalf + (i + 0.5) * kTerrainSize / kSize, z = kTerrainHalf - (j + 0.5) * kTerrainSize / kSize;
      double gx = (x + kTerrainHalf) / s, gz = (kTerrainHalf - z) / s;
      // Stopping at kGridSize - 2 keeps c + 1 and r + 1 inside the grid.
      int c = std::clamp(int(gx), 0, kGridSize - 2), r = std::clamp(int(gz), 0, kGridSize - 2);
      double fx = gx - c, fz = gz - r;
      Color col{0, 0, 0, 1};
      auto add = [&](int cc, int rr, double w) {
        Color l = layerColour[g.layer[rr * kGridSize + cc]];
        col.r += l.r * w, col.g += l.g * w, col.b += l.b * w;
      };
      // Blends the four surrounding grid points with weights that sum to 1: fx = 0.25 and fz = 0.5
      // give 0.375, 0.125, 0.375 and 0.125.
      add(c, r, (1 - fx) * (1 - fz));
      add(c + 1, r, fx * (1 - fz));
      add(c, r + 1, (1 - fx) * fz);
      add(c + 1, r + 1, fx * fz);
      // Scales the pixel index to the light map's own size, so the two pictures may differ in
      // resolution.
      double li = light.Get(i * light.width() / kSize, j * light.height() / kSize).r;
      // Contour lines every 50 units.
      double h = g.RenderedHeight(x, z);
      // fmod keeps the sign of its first argument, so the 1000 keeps heights down to -1000 from
      // giving a negative band, which would count as a line. Being a multiple of 50, it leaves the
      // lines in place: height 101 gives 1 and is darkened, -20 gives 30 and is not.
      double band = std::fmod(h + 1000, 50.0);
      double contour = (band < 1.5) ? 0.85 : 1.0;
      img.Set(i, j, Scale(col, li * contour * 1.15));
    }
  }
  // Water, as the ribbons lie.
  const Color water{0.25, 0.45, 0.75, 0.9};
  for (const RiverCourse* course : {&plan.rivers.main, &plan.rivers.stream}) {
    for (int seg = 0; seg < course->SegmentCount(); ++seg) {
      for (int k = 0; k < 200; ++k) {
        double u = k / 200.0;
        Vec3 p = course->Point(seg, u);
        // The river is drawn with the wider of its two layers.
        double w = std::max(course->HalfWidth(0, seg, u), course->HalfWidth(1, seg, u));
        img.FillDisc(Px(p.x), Py(p.z), w / kTerrainSize * kSize, water);
      }
    }
  }
  for (const GrassClump& c : plan.grass) {
    img.FillDisc(Px(c.centre.x), Py(c.centre.z), 48.0 / kTerrainSize * kSize, {0.55, 0.8, 0.3, 0.55});
  }
  auto line = [&](Vec3 a, Vec3 b, double width, Color c) { img.DrawLine(Px(a.x), Py(a.z), Px(b.x), Py(b.z), width, width, c); };
  for (const PlannedObject& o : plan.objects) {
    const ModelEntry& m = plan.models[size_t(o.model)];
    // Creatures are shown by their loops further down.
    if (o.track >= 0) continue;
    const std::string& name = m.model;
    double px = Px(o.anchor.x), py = Py(o.anchor.z);
    double k = kSize / kTerrainSize;
    // Scaled but not turned; the discs below use only the size, and the outline applies the
    // orientation itself.
    Vec3 lo = m.boundsMin * o.scale, hi = m.boundsMax * o.scale;
    if (name.rfind("tree", 0) == 0) {
      double r = std::max(hi.x - lo.x, hi.z - lo.z) / 2 * k;
      Color crown = name == "tree300.EMD" ? Color{0.55, 0.75, 0.35, 0.8}
                    : (name == "tree100.EMD" || name == "tree200.EMD") ? Color{0.1, 0.3, 0.15, 0.8}
                                                                       : Color{0.25, 0.5, 0.15, 0.8};
      img.FillDisc(px, py, r, crown);
      img.FillDisc(px, py, 3, {0.3, 0.2, 0.1, 1});
    } else if (name.rfind("rock", 0) == 0 || name == "stump.EMD") {
      // At least 3 pixels, so small things can still be seen.
      img.FillDisc(px, py, std::max(3.0, (hi.x - lo.x) / 2 * k), {0.6, 0.58, 0.55, 1});
    } else if (name == "fern.EMD" || name == "shrub.EMD") {
      img.FillDisc(px, py, std::max(3.0, (hi.x - lo.x) / 2 * k), {0.35, 0.6, 0.25, 0.9});
    } else {
      // The footprint of a box-like thing (house, bridge, background strips) as its outline.
      Vec3 c[4] = {{lo.x, 0, lo.z}, {hi.x, 0, lo.z}, {hi.x, 0, hi.z}, {lo.x, 0, hi.z}};
      Color col = name == "house.EMD" ? Color{0.6, 0.3, 0.2, 1}
                  : name == "bridge.EMD" ? Color{0.55, 0.4, 0.25, 1}
                                         : Color{0.1, 0.25, 0.1, 1};
      for (int e = 0; e < 4; ++e) {
        // The corners are already scaled, so the anchor is scaled to match before the turn.
        Vec3 a = o.anchor + o.orientation.Apply(c[e] - m.anchor * o.scale);
        Vec3 b = o.anchor + o.orientation.Apply(c[(e + 1) % 4] - m.anchor * o.scale);
        line(a, b, 1.5, col);
      }
    }
  }
  for (size_t t = 0; t < plan.tracks.size(); ++t) {
    const TrackData& track = plan.tracks[t];
    // Loops are coloured by their index in plan.tracks, so reordering the tracks changes these
    // colours.
    Color col = !track.excludeFromCamera ? Color{1, 0.55, 0.1, 1}
                : (t == 18 || t == 19)    ? Color{0.2, 0.9, 0.9, 1}
                : (t == 20 || t == 21)    ? Color{1, 0.5, 0.8, 1}
                                          : Color{1, 1, 1, 1};
    for (int seg = 0; seg < track.SegmentCount(); ++seg) {
      Vec3 prev = track.Point(seg, 0);
      for (int k = 1; k <= 30; ++k) {
        Vec3 p = track.Point(seg, k / 30.0);
        line(prev, p, 1.2, col);
        prev = p;
      }
    }
    // A dot marks where a camera track starts; front() needs at least one key.
    if (!track.excludeFromCamera && !track.keys.empty()) {
      Vec3 s = track.keys.front().position;
      img.FillDisc(Px(s.x), Py(s.z), 4, col);
    }
  }
  img.FillDisc(Px(plan.chimneyTop.x), Py(plan.chimneyTop.z), 4, {0.9, 0.9, 0.9, 1});
  return img;
}

}  // namespace worldgen
