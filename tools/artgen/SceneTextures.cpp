// The scene's own effect textures: the grass tuft, the chimney smoke puff, the sun's glow set and the
// two river layers.
#include <algorithm>
#include <cmath>

#include "tools/artgen/Jobs.h"
#include "tools/artgen/Paint.h"

namespace artgen {

namespace {

// A tuft of blades rising from the bottom edge (the blade's foot is at v = 1): drawn at twice the size
// and reduced, with colour bled into the gaps so the alpha test's edge shows no dark fringe.
Image GrassTuft() {
  const int S = 512;
  Image big(S, S);
  Rng rng(201);
  const int blades = 46;
  for (int i = 0; i < blades; ++i) {
    double foot = S * (0.5 + rng.Normal() * 0.15);
    foot = std::clamp(foot, S * 0.2, S * 0.8);
    double lean = (foot - S * 0.5) / (S * 0.5) * 0.5 + rng.Range(-0.25, 0.25);
    double height = S * rng.Range(0.55, 0.95);
    double width = S * rng.Range(0.010, 0.02);
    double bend = rng.Range(-0.25, 0.25);
    Color base = Jitter(Rgb(96, 150, 52), rng, 0.18);
    Color tip = Jitter(Rgb(178, 204, 96), rng, 0.12);
    if (rng.Chance(0.15)) tip = Rgb(196, 186, 110);  // a dry tip here and there
    const int steps = 28;
    double px = foot, py = S - 1.0;
    for (int k = 1; k <= steps; ++k) {
      double t = double(k) / steps;
      double angle = lean * t + bend * t * t;
      double nx = std::clamp(foot + std::sin(angle) * height * t * 0.9 + lean * height * 0.15 * t * t, S * 0.03, S * 0.97);
      double ny = S - 1.0 - std::cos(angle * 0.7) * height * t;
      double w0 = width * (1 - (t - 1.0 / steps) * 0.95), w1 = width * (1 - t * 0.95);
      Color c = assetkit::Mix(base, tip, std::pow(t, 0.8));
      big.DrawLine(px, py, nx, ny, std::max(w0, 0.6), std::max(w1, 0.5), c);
      px = nx;
      py = ny;
    }
  }
  Image img = big.Downscale(2);
  img.BleedColorIntoTransparent();
  return img;
}

Image SmokePuff() {
  const int S = 128;
  Image img(S, S);
  FillFunction(img, [](double u, double v) {
    double dx = u - 0.5, dy = v - 0.5;
    double r = std::sqrt(dx * dx + dy * dy) * 2;
    // A billow of smoke rather than a soft dot: dense in the middle with lumpy edges, lit on top and
    // greyer underneath, so a column of them reads as smoke even where each puff is faint.
    double n = assetkit::FbmPerlin(u * 4, v * 4, 4, 4, 4, 0.55, 211);
    double lumps = assetkit::FbmPerlin(u * 9, v * 9, 9, 9, 3, 0.5, 212);
    double a = assetkit::Clamp01(1.5 * (1 - r) + 0.55 * n + 0.2 * lumps);
    a = std::pow(a, 0.8) * assetkit::SmoothStep(1.0, 0.8, r);
    double shade = 0.78 + 0.3 * (0.5 - dy) + 0.12 * lumps;
    return Color{0.9 * shade, 0.9 * shade, 0.93 * shade, assetkit::Clamp01(a)};
  });
  return img;
}

// Glow textures are drawn with additive blending (source alpha, destination one): colour white,
// brightness in alpha.
Image Corona() {
  const int S = 256;
  Image img(S, S);
  FillFunction(img, [](double u, double v) {
    double dx = u - 0.5, dy = v - 0.5;
    double r = std::sqrt(dx * dx + dy * dy) * 2;
    // Around the sun, 64 cells of noise: thin bright streaks with darker gaps, straight along the
    // radius. The shafts enlarge the glow about the sun's point, which draws each streak out along
    // itself (no ladder of copies), so the streaks reach well past the disc; a tree in front of the
    // sun cuts them where it stands and they go on between its trunks and leaves. A smooth halo of
    // the same brightness would only smear into a white haze.
    double around = (std::atan2(dy, dx) / (2 * kPi) + 0.5) * 64;
    double streak = assetkit::Clamp01(0.5 + 1.4 * assetkit::FbmPerlin(around, r * 1.5, 64, 0, 2, 0.5, 77));
    streak *= streak;
    double a = assetkit::SmoothStep(0.12, 0.06, r) + 0.55 * std::exp(-r / 0.3) * (0.25 + 0.75 * streak);
    a *= assetkit::SmoothStep(1.0, 0.8, r);
    double warm = assetkit::Clamp01(r * 1.5);
    return Color{1.0, 1.0 - 0.05 * warm, 1.0 - 0.2 * warm, assetkit::Clamp01(a)};
  });
  return img;
}

Image CoronaCircle() {
  const int S = 128;
  Image img(S, S);
  FillFunction(img, [](double u, double v) {
    double r = std::hypot(u - 0.5, v - 0.5) * 2;
    double a = 0.35 * assetkit::SmoothStep(0.92, 0.82, r) * (0.6 + 0.4 * r);
    return Color{1.0, 0.95, 0.8, a};
  });
  return img;
}

Image CoronaRing() {
  const int S = 128;
  Image img(S, S);
  FillFunction(img, [](double u, double v) {
    double r = std::hypot(u - 0.5, v - 0.5) * 2;
    double a = 0.6 * std::exp(-std::pow((r - 0.78) / 0.06, 2));
    // Faint rainbow: red outside, blue inside.
    double k = (r - 0.78) / 0.1;
    return Color{0.85 + 0.15 * k, 0.9, 1.0 - 0.2 * k, assetkit::Clamp01(a)};
  });
  return img;
}

// River layers: u runs along the flow (tiles), v across from one bank (v = 0) to the other (v = 1).
// The water is most opaque mid-stream and thins toward both banks, so the ribbon's edges melt into
// the mud beneath.
Image Water(bool sparkle) {
  const int W = 256, H = 256;
  Image img(W, H);
  FillFunction(img, [sparkle](double u, double v) {
    double bank = std::sin(kPi * v);
    if (!sparkle) {
      double n = assetkit::FbmPerlin(u * 4, v * 2, 4, 2, 5, 0.55, 221);
      double streak = assetkit::FbmPerlin(u * 2, v * 12, 2, 12, 3, 0.5, 222);
      // Dark green-brown depths with the sky's blue caught on the ripples.
      Color deep = Rgb(40, 72, 74), light = Rgb(118, 162, 184);
      Color c = assetkit::Mix(deep, light, assetkit::Clamp01(0.45 + 0.8 * n + 0.35 * streak));
      // Clear toward the banks, so the water's edge is soft and the muddy shallows show through.
      c.a = (0.08 + 0.72 * assetkit::SmoothStep(0.0, 0.6, bank)) * (0.9 + 0.1 * n) * assetkit::SmoothStep(0.0, 0.12, bank);
      return c;
    }
    // Bright ripples and sky reflections, thin and broken.
    double n = assetkit::FbmPerlin(u * 6, v * 3, 6, 3, 4, 0.5, 223);
    double ripple = std::abs(assetkit::FbmPerlin(u * 3, v * 16, 3, 16, 3, 0.5, 224));
    double glint = assetkit::SmoothStep(0.12, 0.0, ripple) * assetkit::SmoothStep(-0.1, 0.3, n);
    Color c = assetkit::Mix(Rgb(120, 160, 170), Rgb(236, 246, 250), glint);
    c.a = (0.12 + 0.55 * glint) * (0.3 + 0.7 * std::pow(bank, 0.5)) * assetkit::SmoothStep(0.0, 0.35, bank);
    return c;
  });
  return img;
}

}  // namespace

void MakeSceneTextures(ArtOutput& out) {
  out.WriteImage("453/Texture/grass5.tga", GrassTuft());
  out.WriteImage("453/Texture/smoke.tga", SmokePuff());
  out.WriteImage("453/Texture/corona.tga", Corona());
  out.WriteImage("453/Texture/coronacircle.tga", CoronaCircle());
  out.WriteImage("453/Texture/coronaringa.tga", CoronaRing());
  out.WriteImage("453/Texture/water.tga", Water(false));
  out.WriteImage("453/Texture/water3.tga", Water(true));
}

}  // namespace artgen
