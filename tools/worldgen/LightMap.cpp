#include "tools/worldgen/LightMap.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace worldgen {

Vec3 SunDirection() {
  double yaw = 225 * kDegToRad, pitch = 20 * kDegToRad;
  return {std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
}

namespace {

constexpr double kFoliageDensity = 0.0045;  // per unit of ray length inside a crown
constexpr double kShadowFade = 650;         // distance over which a shadow fades to a third
// The scene's light on the terrain: the ambient part (material 0.85 of global 0.1 plus the sun's 0.65)
// and the sun's diffuse strength; the map takes away only what a shadow hides of the second.
constexpr double kSkyLight = 0.85 * (0.1 + 0.65);
constexpr double kSunDiffuse = 0.85;
constexpr double kShadowFloor = 0.6;  // no shadow goes deeper than this

bool InsideCrown(const TreeShape& s, Vec3 local) {
  double r = std::sqrt(local.x * local.x + local.z * local.z);
  if (local.y < s.crownBottom || local.y > s.height) return false;
  if (s.crown == CrownShape::Cone) {
    double f = (s.height - local.y) / (s.height - s.crownBottom);
    return r <= s.crownRadius * f;
  }
  double halfH = std::max(1.0, std::max(s.crownCentre - s.crownBottom, s.height - s.crownCentre));
  double dy = (local.y - s.crownCentre) / halfH;
  double dr = r / s.crownRadius;
  return dy * dy + dr * dr <= 1;
}

// Light that gets through one tree along the ray p + t dir, t > 0; *at is how far along the ray the
// tree stands.
double TreeTransmission(const TreeCaster& tree, Vec3 p, Vec3 dir, double* at) {
  const TreeShape& s = tree.shape;
  Vec3 o = p - tree.base;
  // Leave early when the ray's horizontal line misses the tree's cylinder.
  double dx = dir.x, dz = dir.z;
  double a = dx * dx + dz * dz;
  double b = 2 * (o.x * dx + o.z * dz);
  double c = o.x * o.x + o.z * o.z - s.crownRadius * s.crownRadius;
  double disc = b * b - 4 * a * c;
  if (disc <= 0) return 1;
  double sq = std::sqrt(disc);
  double t0 = std::max(0.0, (-b - sq) / (2 * a)), t1 = (-b + sq) / (2 * a);
  if (t1 <= 0) return 1;
  // And the height range.
  double ty0 = (0 - o.y) / dir.y, ty1 = (s.height - o.y) / dir.y;
  t0 = std::max(t0, std::min(ty0, ty1));
  t1 = std::min(t1, std::max(ty0, ty1));
  if (t1 <= t0) return 1;
  *at = (t0 + t1) / 2;
  // The trunk is solid.
  double tc = -(o.x * dx + o.z * dz) / a;
  if (tc > 0) {
    Vec3 q = o + dir * tc;
    double r = std::sqrt(q.x * q.x + q.z * q.z);
    if (q.y > 0 && q.y < s.crownBottom + 0.3 * (s.height - s.crownBottom) && r < s.trunkRadius) return 0.35;
  }
  constexpr int kSteps = 12;
  double inside = 0, step = (t1 - t0) / kSteps;
  for (int i = 0; i < kSteps; ++i) {
    if (InsideCrown(s, o + dir * (t0 + (i + 0.5) * step))) inside += step;
  }
  return std::exp(-kFoliageDensity * inside);
}

double BoxTransmission(const BoxCaster& box, Vec3 p, Vec3 dir, double* at) {
  double c = std::cos(box.yawDeg * kDegToRad), s = std::sin(box.yawDeg * kDegToRad);
  // Into the box's frame: its +X axis is (c, 0, s), its +Z axis (-s, 0, c).
  Vec3 o = p - box.centre;
  Vec3 lo{o.x * c + o.z * s, o.y, -o.x * s + o.z * c};
  Vec3 ld{dir.x * c + dir.z * s, dir.y, -dir.x * s + dir.z * c};
  double t0 = 0, t1 = 1e9;
  double po[3] = {lo.x, lo.y, lo.z}, pd[3] = {ld.x, ld.y, ld.z}, ph[3] = {box.half.x, box.half.y, box.half.z};
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(pd[k]) < 1e-9) {
      if (std::fabs(po[k]) > ph[k]) return 1;
      continue;
    }
    double a = (-ph[k] - po[k]) / pd[k], b = (ph[k] - po[k]) / pd[k];
    t0 = std::max(t0, std::min(a, b));
    t1 = std::min(t1, std::max(a, b));
  }
  *at = t0;
  return t1 > t0 ? 0.0 : 1.0;
}

// Sky light fills a shadow more the farther its caster stands: the long shadows of a low sun fade
// out toward their ends instead of streaking across the valley.
double Occlusion(double transmission, double distance) {
  return (1 - transmission) * std::exp(-distance / kShadowFade);
}

}  // namespace

assetkit::Image RenderLightMap(const TerrainGrid& terrain, const std::vector<TreeCaster>& trees,
                               const std::vector<BoxCaster>& boxes, int size) {
  Vec3 sun = SunDirection();
  std::vector<double> light(size_t(size) * size);
  double cell = kTerrainSize / size;
  // Rows are independent, so two threads share them without changing a byte of the result.
  auto rows = [&](int first, int step) {
    for (int j = first; j < size; j += step) {
      for (int i = 0; i < size; ++i) {
        double x = -kTerrainHalf + (i + 0.5) * cell, z = kTerrainHalf - (j + 0.5) * cell;
        Vec3 p{x, terrain.RenderedHeight(x, z) + 1.0, z};
        // Only shadows cast along the sun go in here, and only by the share of the light the sun gives:
        // the scene lights the terrain itself (sky light everywhere, sunlight by the slope), so a slope
        // turned from the sun is already darker and shading it here again would darken it twice.
        const double sunLight = kSunDiffuse * std::max(0.0, Dot(terrain.Normal(x, z), sun));
        double through = 1;
        for (double t = 20; t < 1800; t += 20) {
          Vec3 q = p + sun * t;
          if (std::fabs(q.x) > kTerrainHalf || std::fabs(q.z) > kTerrainHalf || q.y > kMaxHeight) break;
          if (terrain.RenderedHeight(q.x, q.z) > q.y) {
            through = 1 - Occlusion(0, t);
            break;
          }
        }
        for (const TreeCaster& tree : trees) {
          double at = 0;
          double t = TreeTransmission(tree, p, sun, &at);
          if (t < 1) through *= 1 - Occlusion(t, at);
        }
        for (const BoxCaster& box : boxes) {
          double at = 0;
          double t = BoxTransmission(box, p, sun, &at);
          if (t < 1) through *= 1 - Occlusion(t, at);
        }
        light[size_t(j) * size + i] = (kSkyLight + sunLight * through) / (kSkyLight + sunLight);
      }
    }
  };
  std::thread helper(rows, 1, 2);
  rows(0, 2);
  helper.join();
  // Soften the edges of the shadows.
  std::vector<double> blurred(light.size());
  const int r = 3;
  for (int pass = 0; pass < 2; ++pass) {
    for (int j = 0; j < size; ++j) {
      for (int i = 0; i < size; ++i) {
        double sum = 0;
        int count = 0;
        for (int k = -r; k <= r; ++k) {
          int ii = pass == 0 ? std::clamp(i + k, 0, size - 1) : i;
          int jj = pass == 1 ? std::clamp(j + k, 0, size - 1) : j;
          sum += light[size_t(jj) * size + ii];
          ++count;
        }
        blurred[size_t(j) * size + i] = sum / count;
      }
    }
    light.swap(blurred);
  }
  assetkit::Image img(size, size);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      double v = Clamp(light[size_t(j) * size + i], kShadowFloor, 1.0);
      // Shade leans a little toward the blue of the sky.
      img.Set(i, j, {v, v, std::min(1.0, v * 1.03), 1});
    }
  }
  return img;
}

}  // namespace worldgen
