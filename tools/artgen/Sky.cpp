#include "tools/artgen/Sky.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

constexpr double kDeg = kPi / 180.0;
constexpr double kSunYaw = 225.0, kSunPitch = 20.0;

// Hill line of the distant ranges (radians of elevation) at an azimuth; the noise runs on a circle, so
// it closes on itself all the way round.
double RangeElevation(double azimuth, double radius, double base, double amplitude, uint32_t seed) {
  double n = assetkit::FbmPerlin(std::cos(azimuth) * radius + 50, std::sin(azimuth) * radius + 50, 0, 0, 5,
                                 0.5, seed);
  return (base + amplitude * (0.5 + 0.8 * n)) * kDeg;
}

// A forest edge of pointed conifer crowns and rounder broadleaf tops, as an elevation per azimuth.
double TreeLine(double azimuth, double baseDeg, int trees, double heightDeg, uint32_t seed) {
  double s = (azimuth / (2 * kPi)) * trees;
  double best = 0;
  int i0 = int(std::floor(s));
  for (int k = -2; k <= 2; ++k) {
    int i = i0 + k;
    int wrapped = ((i % trees) + trees) % trees;
    uint32_t h = assetkit::HashInts(wrapped, 0, seed);
    double centre = i + 0.5 + ((h & 0xff) / 255.0 - 0.5) * 0.6;
    double height = heightDeg * (0.55 + 0.45 * ((h >> 8) & 0xff) / 255.0);
    double halfWidth = 0.9 + 0.8 * ((h >> 16) & 0xff) / 255.0;
    double d = std::abs(s - centre) / halfWidth;
    if (d >= 1) continue;
    bool conifer = ((h >> 24) & 3) != 0;
    double profile = conifer ? (1 - d) * (1 - d * 0.15) : std::sqrt(1 - d * d) * 0.8;
    best = std::max(best, height * profile);
  }
  double ground = assetkit::FbmPerlin(std::cos(azimuth) * 3 + 9, std::sin(azimuth) * 3 + 9, 0, 0, 3, 0.5, seed + 1);
  return (baseDeg + 0.6 * ground + best) * kDeg;
}

// The forest below the horizon seen from above the valley: tree crowns with dark gaps between them,
// lit from the sun's side, fading into the haze with distance.
Color Canopy(Vec3 dir) {
  const double height = 160;  // of the eye above the surrounding treetops
  double dist = height / -dir.y;
  double gx = dir.x * dist, gz = dir.z * dist;
  double detail = assetkit::SmoothStep(1500, 400, dist);
  Color far = Rgb(46, 66, 48);
  if (detail <= 0) return far;
  const double crown = 14;
  double wx = gx / crown + 0.35 * assetkit::Perlin(gx / 6, gz / 6, 0, 0, 622);
  double wz = gz / crown + 0.35 * assetkit::Perlin(gz / 6 + 40, gx / 6, 0, 0, 623);
  uint32_t id;
  double f1 = assetkit::Worley(wx, wz, 0, 0, 621, &id);
  double tone = (id & 0xff) / 255.0;
  Color leaf = assetkit::Mix(Rgb(34, 58, 34), Rgb(62, 92, 46), tone);
  if (((id >> 8) & 7) == 0) leaf = Rgb(80, 106, 54);  // a birch among the spruce
  // Round crowns: a dome inside each cell's circle, shadowed gaps between them; the sun side of a
  // crown (toward -x, -z) brighter.
  double r = 0.55 + 0.15 * ((id >> 12) & 0xff) / 255.0;
  double d = f1 / r;
  double dome = d < 1 ? std::sqrt(1 - d * d) : 0;
  Color near = d < 1 ? Scale(leaf, 0.55 + 0.6 * dome) : Rgb(20, 30, 20);
  near = assetkit::Mix(near, Rgb(20, 30, 20), assetkit::SmoothStep(0.85, 1.05, d) * 0.6);
  return assetkit::Mix(far, near, detail);
}

}  // namespace

Vec3 Normalize(Vec3 v) {
  double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}

double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 SunDirection() {
  double y = kSunYaw * kDeg, p = kSunPitch * kDeg;
  return {std::cos(p) * std::cos(y), std::sin(p), std::cos(p) * std::sin(y)};
}

double AzimuthOf(Vec3 dir) {
  double azimuth = std::atan2(dir.z, dir.x);
  return azimuth < 0 ? azimuth + 2 * kPi : azimuth;
}

Skyline SkylineAt(double azimuth) {
  return {RangeElevation(azimuth, 2.2, 2.5, 6.0, 611), RangeElevation(azimuth, 4.0, 1.0, 3.5, 612),
          TreeLine(azimuth, 0.6, 1400, 2.2, 613)};
}

Color SkyColor(Vec3 dir, double pixelAngle) { return SkyColor(dir, pixelAngle, SkylineAt(AzimuthOf(dir))); }

Color SkyColor(Vec3 dir, double pixelAngle, const Skyline& skyline) {
  dir = Normalize(dir);
  double elevation = std::asin(std::clamp(dir.y, -1.0, 1.0));
  double azimuth = AzimuthOf(dir);
  Vec3 sun = SunDirection();
  double cosSun = std::clamp(Dot(dir, sun), -1.0, 1.0);
  double sunAngle = std::acos(cosSun);

  // Sky dome: pale warm haze at the horizon, clear blue overhead, brighter on the sun's side.
  double up = std::max(0.0, dir.y);
  Color horizon = Rgb(206, 222, 232), zenith = Rgb(70, 128, 206);
  double t = std::pow(up, 0.55);
  Color sky = assetkit::Mix(horizon, zenith, t);
  double sunSide = 0.5 + 0.5 * cosSun;
  sky = assetkit::Mix(sky, Rgb(236, 228, 204), 0.35 * std::pow(sunSide, 6) * (1 - 0.6 * t));

  // Clouds on a plane overhead: soft fair-weather cumulus, thinning toward the horizon.
  if (dir.y > 0.01) {
    double k = 1.0 / (dir.y + 0.12);
    double cx = dir.x * k * 1.6, cz = dir.z * k * 1.6;
    double n = assetkit::FbmPerlin(cx + 3.1, cz + 7.7, 0, 0, 5, 0.52, 901);
    double detail = assetkit::FbmPerlin(cx * 3 + 1.3, cz * 3 + 2.9, 0, 0, 3, 0.5, 902);
    double cover = assetkit::SmoothStep(0.08, 0.42, n + 0.18 * detail);
    double fadeHorizon = assetkit::SmoothStep(0.02, 0.22, dir.y);
    // The sky round the sun stays clear, so the sun sprite and its rays shine on open blue.
    cover *= fadeHorizon * 0.9 * assetkit::SmoothStep(0.15, 0.4, sunAngle);
    // Lit tops toward the sun, greyer bellies away from it.
    double shade = assetkit::Clamp01(0.55 + 0.9 * (n - 0.25) + 0.3 * sunSide);
    Color cloud = assetkit::Mix(Rgb(168, 176, 190), Rgb(255, 252, 244), shade);
    // Silver lining near the sun.
    cloud = assetkit::Mix(cloud, Rgb(255, 246, 220), 0.5 * std::exp(-sunAngle / 0.25));
    sky = assetkit::Mix(sky, cloud, cover);
  }

  // The sun's glow on the sky; the scene adds its own sprite on top, so the disc stays modest.
  double glow = 0.45 * std::exp(-sunAngle / 0.03) + 0.22 * std::exp(-sunAngle / 0.15) +
                0.10 * std::exp(-sunAngle / 0.6);
  sky.r += glow * 1.0;
  sky.g += glow * 0.93;
  sky.b += glow * 0.74;
  double disc = assetkit::SmoothStep(0.6 * kDeg + pixelAngle, 0.6 * kDeg - pixelAngle, sunAngle);
  sky.r += disc;
  sky.g += disc;
  sky.b += disc;

  // Far blue range, a nearer green range, then the forest edge; each fades into the haze. None of
  // them reaches 12 degrees, and below -14 degrees only the ground shows.
  if (elevation > 12 * kDeg) {
    sky.a = 1;
    return sky;
  }
  if (elevation < -14 * kDeg) {
    Color g = Canopy(dir);
    g.a = 1;
    return g;
  }
  double aa = std::max(pixelAngle, 1e-4);
  double far = skyline.far, mid = skyline.mid, trees = skyline.trees;
  if (elevation > std::max({far, mid, trees}) + aa) {
    sky.a = 1;
    return sky;
  }
  Color farColor = assetkit::Mix(Rgb(128, 152, 170), horizon, 0.35);
  Color midColor = Rgb(86, 112, 100);
  double midTex = assetkit::FbmPerlin(std::cos(azimuth) * 60, std::sin(azimuth) * 60 + elevation * 200, 0, 0, 3,
                                      0.5, 614);
  midColor = Scale(midColor, 0.92 + 0.15 * midTex);
  double treeTex = assetkit::FbmPerlin(std::cos(azimuth) * 240, std::sin(azimuth) * 240 + elevation * 600, 0, 0,
                                       3, 0.5, 615);
  Color treeColor = Scale(Rgb(44, 70, 48), 0.85 + 0.35 * treeTex);
  // Light from the sun side warms the hills a little.
  farColor = assetkit::Mix(farColor, Rgb(170, 170, 150), 0.25 * sunSide);
  midColor = assetkit::Mix(midColor, Rgb(120, 130, 90), 0.2 * sunSide);

  Color c = sky;
  c = assetkit::Mix(c, farColor, assetkit::SmoothStep(far + aa, far - aa, elevation));
  c = assetkit::Mix(c, midColor, assetkit::SmoothStep(mid + aa, mid - aa, elevation));
  c = assetkit::Mix(c, treeColor, assetkit::SmoothStep(trees + aa, trees - aa, elevation));
  // Haze at the foot of the forest, and the ground below the horizon.
  if (elevation < trees) {
    double haze = assetkit::SmoothStep(trees, -2 * kDeg, elevation);
    c = assetkit::Mix(c, Scale(treeColor, 0.75), haze * 0.6);
  }
  if (dir.y < -0.004) c = assetkit::Mix(c, Canopy(dir), assetkit::SmoothStep(-0.5 * kDeg, -4 * kDeg, elevation));
  c.a = 1;
  return c;
}

}  // namespace artgen
