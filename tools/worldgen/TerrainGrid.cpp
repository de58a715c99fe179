/*
 * Builds the valley's height grid from the river courses, house pads and dirt path, answers height
 * queries on it and encodes it as bytes. MakeTerrain shapes natural hills, stretches them, levels
 * the pads, cuts the channel, carves under the water ribbons, and picks ground layers last because
 * they depend on the finished heights. Height queries share one cell lookup and differ only in
 * which diagonal splits the cell. Carving and the check for ground above water walk the same
 * ribbon points, so both judge the same places.
 */
#include "tools/worldgen/TerrainGrid.h"

#include <algorithm>
#include <cmath>

#include "tools/assetkit/Noise.h"
#include "tools/worldgen/ByteWriter.h"

namespace worldgen {

// Encode writes these names in this order behind a literal count of 5, so a change in their number
// must be made there too.
const char* const kLayerNames[5] = {"forest_lightdirt.jpg", "forestfloor.jpg", "forestfloor_dark.jpg",
                                    "greyish_mud.jpg", "fresh_water.jpg"};

// Rounded through float because Encode stores 32-bit coordinates; the generator then works with
// the same positions it writes.
double TerrainGrid::X(int c) { return double(float(-kTerrainHalf + c * Spacing())); }
double TerrainGrid::Z(int r) { return double(float(kTerrainHalf - r * Spacing())); }

namespace {

struct CellPoint {
  int c, r;
  double fx, fz;  // 0..1 across the cell along +x and along the row direction (-z)
};

// The cell index is clamped to the grid but the fractions are not, so a point outside gets fx or
// fz beyond 0..1 and its height is extrapolated from the border cell.
CellPoint Locate(double x, double z) {
  double s = TerrainGrid::Spacing();
  double gx = (x + kTerrainHalf) / s;
  double gz = (kTerrainHalf - z) / s;
  int c = std::clamp(int(std::floor(gx)), 0, kGridSize - 2);
  int r = std::clamp(int(std::floor(gz)), 0, kGridSize - 2);
  return {c, r, gx - c, gz - r};
}

// Splits the cell from h00 to h11. With h11 = 4 and the other corners 0, the centre gives 2 here,
// while DiagonalA gives 0.
double DiagonalB(double h00, double h10, double h01, double h11, double fx, double fz) {
  if (fx >= fz) return h00 + fx * (h10 - h00) + fz * (h11 - h10);
  return h00 + fz * (h01 - h00) + fx * (h11 - h01);
}

double DiagonalA(double h00, double h10, double h01, double h11, double fx, double fz) {
  if (fx + fz <= 1) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
  return h11 + (1 - fx) * (h01 - h11) + (1 - fz) * (h10 - h11);
}

}  // namespace

// Cells alternate like a chessboard: an odd c + r is split by DiagonalA, an even one by DiagonalB.
// QueryHeight uses DiagonalB throughout, so the two can disagree only inside odd cells.
double TerrainGrid::RenderedHeight(double x, double z) const {
  CellPoint p = Locate(x, z);
  double h00 = H(p.c, p.r), h10 = H(p.c + 1, p.r), h01 = H(p.c, p.r + 1), h11 = H(p.c + 1, p.r + 1);
  bool layoutA = ((p.c + p.r) & 1) != 0;
  return layoutA ? DiagonalA(h00, h10, h01, h11, p.fx, p.fz) : DiagonalB(h00, h10, h01, h11, p.fx, p.fz);
}

double TerrainGrid::QueryHeight(double x, double z) const {
  CellPoint p = Locate(x, z);
  return DiagonalB(H(p.c, p.r), H(p.c + 1, p.r), H(p.c, p.r + 1), H(p.c + 1, p.r + 1), p.fx, p.fz);
}

double TerrainGrid::SurfaceHeight(double x, double z) const {
  return std::max(RenderedHeight(x, z), QueryHeight(x, z));
}

double TerrainGrid::LowestHeight(double x, double z) const {
  return std::min(RenderedHeight(x, z), QueryHeight(x, z));
}

// Central difference over one full spacing, half a cell to each side. Scaling the slope by 2 * e
// avoids a division before normalizing.
Vec3 TerrainGrid::Normal(double x, double z) const {
  double e = Spacing() * 0.5;
  double hx = RenderedHeight(x + e, z) - RenderedHeight(x - e, z);
  double hz = RenderedHeight(x, z + e) - RenderedHeight(x, z - e);
  return Normalize({-hx, 2 * e, -hz});
}

// An estimate from 33 samples: the centre and 16 directions at half and full radius. At radius 100
// the outer samples lie about 39 units apart.
double TerrainGrid::MaxHeightAround(double x, double z, double radius) const {
  double best = SurfaceHeight(x, z);
  for (int i = 0; i < 16; ++i) {
    double a = i * (kPi / 8);
    for (double f : {0.5, 1.0}) {
      best = std::max(best, SurfaceHeight(x + std::cos(a) * radius * f, z + std::sin(a) * radius * f));
    }
  }
  return best;
}

std::vector<uint8_t> TerrainGrid::Encode() const {
  ByteWriter w;
  w.I32(5);
  for (const char* name : kLayerNames) w.String(name);
  w.F32(kTerrainSize);
  w.F32(kTerrainSize);
  w.I32(kGridSize);
  w.I32(kGridSize);
  for (int r = 0; r < kGridSize; ++r) {
    for (int c = 0; c < kGridSize; ++c) {
      w.I32(layer[r * kGridSize + c]);
      w.F32(X(c));
      w.F32(H(c, r));
      w.F32(Z(r));
    }
  }
  return w.Take();
}

namespace {

// Clamping t keeps the nearest point on the segment: from (0,0) to (10,0), the point (13,4) gives
// t = 1 and distance 5. Repeated points count as a single spot, and a path of fewer than two
// points returns 1e30, so it paints no dirt.
double DistanceToPath(const DirtPath& path, double x, double z) {
  double best = 1e30;
  for (size_t i = 0; i + 1 < path.points.size(); ++i) {
    Vec3 a = path.points[i], b = path.points[i + 1];
    double dx = b.x - a.x, dz = b.z - a.z;
    double len2 = dx * dx + dz * dz;
    double t = len2 > 0 ? Clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - (a.x + dx * t), z - (a.z + dz * t)));
  }
  return best;
}

// The valley before the water is cut into it: meadows beside the water, wooded slopes rising to
// hills along the rim, broken up by noise.
double NaturalHeight(const RiverNearest& n, double x, double z) {
  // Distance from the water's edge, negative over the water. Each term below fades in at d = 0 or
  // farther out, so the height at the bank is the water level itself.
  double d = n.distance - n.halfWidth;
  double edge = kTerrainHalf - std::max(std::fabs(x), std::fabs(z));
  double meadow = 9.0 * SmoothStep(0, 110, d);
  double valley = 235.0 * std::pow(SmoothStep(60, 1050, d), 1.15);
  double rim = 190.0 * (1 - SmoothStep(0, 560, edge)) * SmoothStep(70, 420, d);
  double hills = assetkit::FbmPerlin(x / 620.0 + 3.1, z / 620.0 - 1.7, 0, 0, 4, 0.5, 9041);
  double noise = 120.0 * hills * SmoothStep(90, 480, d);
  double ripple = 4.0 * assetkit::FbmPerlin(x / 140.0, z / 140.0, 0, 0, 2, 0.5, 9042);
  return n.water + meadow + valley + rim + noise + ripple * SmoothStep(20, 80, d);
}

}  // namespace

// Needs at least one pad, since the layer pass reads pads[0].
TerrainGrid MakeTerrain(const RiverCourses& rivers, const std::vector<HousePad>& pads, const DirtPath& path) {
  TerrainGrid g;
  std::array<RiverNearest, kGridSize * kGridSize> nearest;
  for (int r = 0; r < kGridSize; ++r) {
    for (int c = 0; c < kGridSize; ++c) {
      nearest[r * kGridSize + c] = NearestWater(rivers, g.X(c), g.Z(r));
      g.H(c, r) = NaturalHeight(nearest[r * kGridSize + c], g.X(c), g.Z(r));
    }
  }
  // Stretch the hills so the highest one stands at the rim height the world is made for.
  double top = *std::max_element(g.height.begin(), g.height.end());
  constexpr double kFloor = 40.0;
  for (double& h : g.height) {
    // Heights up to 40 stay as they are, and 40 maps to itself, so the stretch leaves no step. If
    // nothing rises above 40 the division is never reached.
    if (h > kFloor) h = kFloor + (h - kFloor) * (kMaxHeight - kFloor) / (top - kFloor);
  }
  for (int r = 0; r < kGridSize; ++r) {
    for (int c = 0; c < kGridSize; ++c) {
      double x = g.X(c), z = g.Z(r);
      const RiverNearest& n = nearest[r * kGridSize + c];
      double d = n.distance - n.halfWidth;
      double& h = g.H(c, r);
      // Level inside the radius, blended into the slope over the next 90 units. The channel is cut
      // after the pads, so near the water it overrides them.
      for (const HousePad& pad : pads) {
        double dp = std::hypot(x - pad.x, z - pad.z);
        h = Lerp(pad.height, h, SmoothStep(pad.radius, pad.radius + 90, dp));
      }
      // The channel: a bed below the water, banks rising to the meadow.
      h = Lerp(n.water - 13.0, h, SmoothStep(-12, 34, d));
    }
  }
  CarveUnderWater(g, rivers);
  // Carving has no lower limit, so the floor is applied after it.
  for (double& h : g.height) h = std::max(h, kMinHeight);
  // Pin the extremes exactly: the deepest point of the bed and the highest hill top.
  *std::min_element(g.height.begin(), g.height.end()) = kMinHeight;
  *std::max_element(g.height.begin(), g.height.end()) = kMaxHeight;
  // Encode writes 32-bit heights; rounding now lets the normals and layers below see the values
  // that are written.
  for (double& h : g.height) h = double(float(h));

  for (int r = 0; r < kGridSize; ++r) {
    for (int c = 0; c < kGridSize; ++c) {
      double x = g.X(c), z = g.Z(r);
      const RiverNearest& n = nearest[r * kGridSize + c];
      double d = n.distance - n.halfWidth;
      double h = g.H(c, r);
      Vec3 normal = g.Normal(x, z);
      double patch = assetkit::FbmPerlin(x / 300.0, z / 300.0, 0, 0, 3, 0.5, 9043);
      // Later tests overwrite earlier ones: mud beats light dirt, which beats the dark floor. A
      // normal.y below 0.86 means a slope steeper than about 31 degrees.
      int layer = kForestFloor;
      if (normal.y < 0.86 || h > 300 || (d > 420 && patch > 0.18)) layer = kForestFloorDark;
      if (d < 300 && patch < -0.22 && normal.y > 0.9) layer = kLightDirt;
      if (std::hypot(x - pads[0].x, z - pads[0].z) < pads[0].radius + 40 || DistanceToPath(path, x, z) < path.halfWidth)
        layer = kLightDirt;
      if (d < 22 || h < n.water + 2.0) layer = kGreyishMud;
      g.layer[r * kGridSize + c] = layer;
    }
  }
  return g;
}

namespace {

constexpr int kRiverSamples = 55;  // cross-sections per segment, as the program builds the ribbon
constexpr double kWaveHeight = 0.5;

// Visits points covering one ribbon exactly as the program lays it out.
template <typename F>
void ForEachRibbonPoint(const RiverCourse& course, int layer, F&& visit) {
  int n = kRiverSamples;
  struct Section {
    Vec3 left, right;
  };
  std::vector<Section> sections;
  Vec3 p;
  // Kept outside the loops because the closing section reuses the last step's heading.
  double heading = 0;
  for (int s = 0; s < course.SegmentCount(); ++s) {
    p = course.Point(s, 0);
    for (int j = 1; j < n; ++j) {
      Vec3 q = course.Point(s, double(j) / (n - 1));
      // Points backwards along the course. For a step toward +x the heading is pi, and side comes
      // out as -z.
      Vec3 d = p - q;
      heading = std::atan2(d.z, d.x);
      double w = course.HalfWidth(layer, s, double(j) / (n - 1));
      Vec3 side{std::cos(heading + kPi / 2), 0, std::sin(heading + kPi / 2)};
      // The section stands at the start of the step but takes the width at its end. Each segment
      // adds 54 sections, and the closing one is added after the loop.
      sections.push_back({p + side * w, p - side * w});
      p = q;
    }
  }
  double w = course.widths[layer].back();
  Vec3 side{std::cos(heading + kPi / 2), 0, std::sin(heading + kPi / 2)};
  sections.push_back({p + side * w, p - side * w});
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    for (int a = 0; a < 4; ++a) {
      double ta = a / 4.0;
      Vec3 l = Lerp(sections[i].left, sections[i + 1].left, ta);
      Vec3 r = Lerp(sections[i].right, sections[i + 1].right, ta);
      for (int b = 0; b <= 10; ++b) visit(Lerp(l, r, b / 10.0));
    }
  }
  for (int b = 0; b <= 10; ++b) visit(Lerp(sections.back().left, sections.back().right, b / 10.0));
}

}  // namespace

void CarveUnderWater(TerrainGrid& g, const RiverCourses& rivers) {
  const double margin = kWaveHeight + 1.5;
  // Neighbouring points share corners, so passes repeat until one finds nothing to lower, or 60
  // have run. Corners only ever go down, so no pass undoes another.
  for (int pass = 0; pass < 60; ++pass) {
    bool changed = false;
    for (const RiverCourse* course : {&rivers.main, &rivers.stream}) {
      for (int layer = 0; layer < 2; ++layer) {
        ForEachRibbonPoint(*course, layer, [&](Vec3 p) {
          double ground = std::max(g.RenderedHeight(p.x, p.z), g.QueryHeight(p.x, p.z));
          double excess = ground - (p.y - margin);
          if (excess <= 0) return;
          CellPoint cp = Locate(p.x, p.z);
          // Lowering all four corners by half the drop lowers the point by that same half. An
          // excess of 4 gives a drop of 4.5 and leaves 1.75. Without the extra 0.5 the excess
          // would only keep halving and never reach zero.
          double drop = excess + 0.5;
          for (int dr = 0; dr < 2; ++dr)
            for (int dc = 0; dc < 2; ++dc) g.H(cp.c + dc, cp.r + dr) -= drop * 0.5;
          changed = true;
        });
      }
    }
    if (!changed) break;
  }
}

// Makes the same comparison as the carve, but with the caller's margin and without changing the
// grid. One spot can be reported more than once, because both layers of each course are walked.
std::vector<WaterViolation> FindGroundAboveWater(const TerrainGrid& g, const RiverCourses& rivers,
                                                 double margin) {
  std::vector<WaterViolation> out;
  for (const RiverCourse* course : {&rivers.main, &rivers.stream}) {
    for (int layer = 0; layer < 2; ++layer) {
      ForEachRibbonPoint(*course, layer, [&](Vec3 p) {
        double ground = std::max(g.RenderedHeight(p.x, p.z), g.QueryHeight(p.x, p.z));
        if (ground > p.y - margin) out.push_back({p, ground});
      });
    }
  }
  return out;
}

}  // namespace worldgen
