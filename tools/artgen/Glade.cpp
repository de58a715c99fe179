#include "tools/artgen/Glade.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/artgen/Sky.h"

namespace artgen {

namespace {

void Conifer(Image& img, double x, double groundY, double h, const Color& c) {
  double w = h * 0.26;
  img.DrawLine(x, groundY, x, groundY - h * 0.25, w * 0.07, w * 0.05, Rgb(60, 44, 32));
  const int tiers = 8;
  for (int k = 0; k < tiers; ++k) {
    double t = double(k) / tiers;
    double top = groundY - h * (1 - t * 0.85);
    double bottom = top + h * 0.24;
    double hw = w * (0.2 + 0.8 * t);
    Color shade = Scale(c, 0.85 + 0.25 * (1 - t));
    FillPolygon(img, {{x, top}, {x + hw, bottom}, {x + hw * 0.3, bottom - h * 0.02}, {x - hw, bottom}}, shade);
    // The sunny side (the sun is to the right) a little brighter.
    FillPolygon(img, {{x, top}, {x + hw, bottom}, {x + hw * 0.2, bottom - h * 0.01}}, Color{0.7, 0.8, 0.4, 0.18});
  }
}

void Broadleaf(Image& img, double x, double groundY, double h, const Color& c, Rng& rng, bool birch) {
  double r = h * 0.3;
  Color trunk = birch ? Rgb(220, 216, 204) : Rgb(70, 56, 42);
  img.DrawLine(x, groundY, x + rng.Range(-0.03, 0.03) * h, groundY - h * 0.7, h * 0.025, h * 0.015, trunk);
  for (int k = 0; k < 36; ++k) {
    double a = rng.Range(0, 2 * kPi), d = std::sqrt(rng.Uniform()) * r;
    double cx = x + std::cos(a) * d * 0.9, cy = groundY - h * 0.72 + std::sin(a) * d * 0.8;
    double light = 0.75 + 0.35 * ((cx - x) / r - (cy - (groundY - h * 0.72)) / r) * 0.5;
    FillEllipse(img, cx, cy, r * rng.Range(0.25, 0.4), r * rng.Range(0.22, 0.35), 0, Scale(c, light));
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
    Conifer(img, x, g, H * rng.Range(0.45, 0.8), Rgb(40, 72, 44));
  }
  Broadleaf(img, W * 0.27, horizonY + H * 0.08, H * 0.38, Rgb(96, 140, 60), rng, true);
  for (int i = 0; i < 3; ++i) {
    double x = W * rng.Range(0.86, 1.02), g = horizonY + H * rng.Range(0.1, 0.3);
    Conifer(img, x, g, H * rng.Range(0.55, 0.9), Rgb(36, 64, 40));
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
