#include "tools/artgen/Glade.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/artgen/Sky.h"

namespace artgen {

namespace {

void Conifer(Image& img, double x, double groundY, double h, const Color& c, Rng& rng) {
  double w = h * 0.26;
  img.DrawLine(x, groundY, x, groundY - h * 0.25, w * 0.07, w * 0.05, Rgb(60, 44, 32));
  const int tiers = 9;
  for (int k = 0; k < tiers; ++k) {
    double t = double(k) / tiers;
    double top = groundY - h * (1 - t * 0.85);
    double bottom = top + h * 0.22;
    double hw = w * (0.18 + 0.82 * t) * rng.Range(0.9, 1.1);
    // A tier: drooping sides and a ragged lower edge of branch tips.
    std::vector<Point> tier = {{x, top}};
    const int tips = 7;
    for (int i = 0; i <= tips; ++i) {
      double f = double(i) / tips;
      double px = x + hw - 2 * hw * f;
      double droop = bottom + (1 - std::abs(2 * f - 1)) * -h * 0.05 + (i % 2 ? -h * 0.025 : 0);
      tier.push_back({px, droop});
    }
    Color shade = Scale(c, 0.85 + 0.25 * (1 - t));
    FillPolygon(img, tier, shade);
    // Needles catch the light on the sunny right side; the left stays in shade.
    for (int n = 0; n < 40; ++n) {
      double f = rng.Range(-1, 1), v = rng.Uniform();
      double px = x + f * hw * v, py = top + (bottom - top) * v;
      double lit = f > 0 ? 1.25 : 0.75;
      FillEllipse(img, px, py, w * 0.02, w * 0.012, rng.Range(0, kPi), Scale(Jitter(c, rng, 0.1), lit * 0.95));
    }
  }
}

void Broadleaf(Image& img, double x, double groundY, double h, const Color& c, Rng& rng, bool birch) {
  double r = h * 0.3;
  Color trunk = birch ? Rgb(226, 222, 210) : Rgb(70, 56, 42);
  double topX = x + rng.Range(-0.03, 0.03) * h, crownY = groundY - h * 0.68;
  img.DrawLine(x, groundY, topX, groundY - h * 0.85, h * 0.022, h * 0.01, trunk);
  if (birch)
    for (int k = 0; k < 14; ++k) {
      double t = rng.Range(0.05, 0.8), y = groundY - h * 0.85 * t;
      double xx = x + (topX - x) * t;
      img.DrawLine(xx - h * 0.018, y, xx + h * 0.012, y + rng.Range(-1, 1), h * 0.004, h * 0.003, Rgb(40, 36, 34));
    }
  // Limbs into the crown, then many small clumps of leaves, darker inside and below.
  for (int k = 0; k < 6; ++k) {
    double a = -kPi / 2 + rng.Range(-1.1, 1.1);
    double l = r * rng.Range(0.5, 0.9);
    double sy = crownY + r * rng.Range(0.1, 0.5);
    img.DrawLine(topX, sy, topX + std::cos(a) * l, sy + std::sin(a) * l, h * 0.008, h * 0.004, trunk);
  }
  for (int k = 0; k < 900; ++k) {
    double a = rng.Range(0, 2 * kPi), d = std::sqrt(rng.Uniform());
    double cx = topX + std::cos(a) * d * r * 0.95, cy = crownY + std::sin(a) * d * r * 0.85;
    double lit = 0.5 + 0.5 * (-(cx - topX) * 0.4 - (cy - crownY) * 0.8) / r;  // sun from the upper right
    lit = 0.55 + 0.6 * std::clamp(lit + (1 - d) * 0.2, 0.0, 1.0);
    FillEllipse(img, cx, cy, r * 0.07, r * 0.05, rng.Range(0, kPi), Scale(Jitter(c, rng, 0.1), lit));
  }
}

}  // namespace

Image PaintGlade(int width, int height) {
  const int W = width * 2, H = height * 2;
  Image img(W, H);
  // Camera: looking toward azimuth 240 degrees (the sun at 225 appears right of centre), a little up.
  const double yaw = 240 * kPi / 180, fov = 70 * kPi / 180, eyeHeight = 14;
  const double horizonTilt = -0.02;
  Vec3 fwd{std::cos(yaw), horizonTilt, std::sin(yaw)};
  Vec3 right{std::sin(yaw), 0, -std::cos(yaw)};
  double th = std::tan(fov / 2);
  double aspect = double(H) / W;
  // The river winds through the meadow from the right foreground into the distance.
  auto riverX = [](double depth) { return 30 * std::sin(depth / 60) + 10 - 0.2 * depth; };
  // The camera does not roll and its pitch only moves rays up and down, so a column shares one azimuth.
  std::vector<Skyline> columns;
  for (int x = 0; x < W; ++x) {
    double sx = (2 * (x + 0.5) / W - 1) * th;
    columns.push_back(SkylineAt(AzimuthOf({fwd.x + right.x * sx, 0, fwd.z + right.z * sx})));
  }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double sx = (2 * (x + 0.5) / W - 1) * th, sy = (1 - 2 * (y + 0.5) / H) * th * aspect;
      Vec3 d = Normalize({fwd.x + right.x * sx, fwd.y + sy, fwd.z + right.z * sx});
      double pixelAngle = 2 * th / W;
      Color c = SkyColor(d, pixelAngle, columns[size_t(x)]);
      if (d.y < -0.004) {
        double dist = eyeHeight / -d.y;
        // Ground point in camera-aligned coordinates: lateral and depth.
        double lat = dist * (d.x * right.x + d.z * right.z);
        double depth = dist * (d.x * std::cos(yaw) + d.z * std::sin(yaw));
        double n = assetkit::FbmPerlin(lat * 0.05, depth * 0.03, 0, 0, 5, 0.55, 701);
        double fine = assetkit::FbmPerlin(lat * 0.6, depth * 0.4, 0, 0, 3, 0.5, 702);
        Color meadow = assetkit::Mix(Rgb(92, 138, 48), Rgb(150, 172, 70), assetkit::Clamp01(0.5 + n));
        meadow = Scale(meadow, 0.85 + 0.25 * fine * std::exp(-depth / 80));
        // Flowers in the near meadow.
        double f = assetkit::ValueNoise(lat * 1.5, depth * 1.2, 0, 0, 703);
        if (f > 0.93 && depth < 60) meadow = assetkit::Mix(meadow, Rgb(240, 230, 140), 0.7);
        double rx = riverX(depth);
        double half = 6 + depth * 0.02;
        double onRiver = assetkit::SmoothStep(half + 0.6, half - 0.6, std::abs(lat - rx));
        Color water = assetkit::Mix(Rgb(80, 120, 140), Rgb(200, 220, 232), assetkit::Clamp01(0.3 + 0.6 * fine));
        Color bank = Rgb(110, 100, 80);
        double onBank = assetkit::SmoothStep(half + 2.5, half + 0.6, std::abs(lat - rx));
        meadow = assetkit::Mix(meadow, bank, onBank * 0.7);
        meadow = assetkit::Mix(meadow, water, onRiver);
        double haze = assetkit::SmoothStep(40, 700, dist);
        c = assetkit::Mix(meadow, c, haze);
      }
      img.Set(x, y, c);
    }
  // Trees framing the glade; the horizon sits a little below the middle.
  Rng rng(711);
  double horizonY = H * 0.5 - (horizonTilt / (th * aspect)) * H * 0.5;
  for (int i = 0; i < 5; ++i) {
    double x = W * rng.Range(0.0, 0.2), g = horizonY + H * rng.Range(0.05, 0.2);
    Conifer(img, x, g, H * rng.Range(0.45, 0.8), Rgb(40, 72, 44), rng);
  }
  Broadleaf(img, W * 0.27, horizonY + H * 0.08, H * 0.38, Rgb(96, 140, 60), rng, true);
  for (int i = 0; i < 3; ++i) {
    double x = W * rng.Range(0.86, 1.02), g = horizonY + H * rng.Range(0.1, 0.3);
    Conifer(img, x, g, H * rng.Range(0.55, 0.9), Rgb(36, 64, 40), rng);
  }
  // Grass blades along the bottom.
  for (int i = 0; i < W / 3; ++i) {
    double x = rng.Range(0, W), len = H * rng.Range(0.03, 0.09);
    double a = -kPi / 2 + rng.Range(-0.4, 0.4);
    img.DrawLine(x, H + 1, x + std::cos(a) * len, H + 1 + std::sin(a) * len, W * 0.002, W * 0.0006,
                 Jitter(Rgb(90, 140, 50), rng, 0.2));
  }
  return img.Downscale(2);
}

}  // namespace artgen
