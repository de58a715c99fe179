// Creature atlases, 256 x 128: the left half shows the body from above with the head toward v = 0,
// the right half one wing from above with its root at u = 0.5, its tip at u = 1 and the leading edge
// toward v = 0. The wing is mirrored by the model for the other side.
#include <algorithm>
#include <cmath>

#include "tools/artgen/Jobs.h"
#include "tools/artgen/Paint.h"

namespace artgen {

namespace {

// Coordinates in the doubled picture: body half is x 0..256, wing half x 256..512, y 0..256.
constexpr int W = 512, H = 256;

Image Finish(Image big) {
  // Each half keeps a transparent rim, so neither the body nor the wing bleeds into the other half or
  // wraps round the edge when filtered.
  ScaleAlpha(big, [](double u, double v) {
    double h = u < 0.5 ? u * 2 : u * 2 - 1;
    double e = std::min(std::min(h, 1 - h), std::min(v, 1 - v));
    return assetkit::SmoothStep(0.006, 0.02, e);
  });
  Image img = big.Downscale(2);
  img.BleedColorIntoTransparent();
  return img;
}

Image Bird() {
  Image img(W, H);
  Rng rng(501);
  Color back = Rgb(104, 78, 56), belly = Rgb(150, 120, 88), dark = Rgb(52, 40, 32);
  // Tail fan, body, head and beak.
  FillPolygon(img, {{118, 160}, {138, 160}, {156, 238}, {128, 244}, {100, 238}}, dark);
  FillEllipse(img, 128, 130, 26, 62, 0, back);
  FillEllipse(img, 128, 140, 16, 40, 0, Scale(belly, 0.9));
  FillEllipse(img, 128, 66, 20, 22, 0, Scale(back, 0.85));
  FillPolygon(img, {{121, 48}, {135, 48}, {128, 28}}, Rgb(210, 170, 60));
  FillEllipse(img, 118, 60, 3, 3, 0, Rgb(10, 10, 10));
  FillEllipse(img, 138, 60, 3, 3, 0, Rgb(10, 10, 10));
  // Wing: root at x = 256, tip near x = 500, leading edge on top. Coverts on the inner part, long
  // primaries fanning out backward from the outer trailing edge.
  auto lead = [](double t) { return 92 - 12 * std::sin(kPi * t * 0.9) + 24 * t * t; };  // y of the leading edge
  for (int i = 11; i >= 0; --i) {
    double t = 0.35 + 0.055 * i;                 // along the wing
    double x = 256 + t * 230, y = lead(t) + 16;
    double len = 40 + 46 * (1 - std::abs(t - 0.75) * 2.2);
    double ang = kPi / 2 - 0.45 - 1.1 * (t - 0.35);  // primaries sweep toward the tip
    Color c = t > 0.7 ? Scale(dark, 1.0 + 0.08 * (i % 2)) : Scale(back, 0.8 + 0.08 * (i % 2));
    DrawLeaf(img, {x, y}, {x + std::cos(ang) * len, y + std::sin(ang) * len}, 12, c);
  }
  for (int i = 0; i < 10; ++i) {
    double t = 0.03 + 0.05 * i;
    double x = 256 + t * 230, y = lead(t) + 10;
    DrawLeaf(img, {x, y}, {x + 8, y + 58 - 10 * t}, 13, Scale(back, 0.78 + 0.06 * (i % 2)));
  }
  std::vector<Point> wing;
  for (int k = 0; k <= 20; ++k) {
    double t = k / 20.0;
    wing.push_back({256 + t * 240, lead(t)});
  }
  for (int k = 20; k >= 0; --k) {
    double t = k / 20.0;
    wing.push_back({256 + t * 240, lead(t) + 34 * (1 - t) + 6});
  }
  FillPolygon(img, wing, back);
  for (int i = 0; i < 60; ++i) {
    double t = rng.Range(0.02, 0.8);
    double x = 256 + t * 240, y = lead(t) + rng.Range(4, 30) * (1 - t);
    FillEllipse(img, x, y, 6, 3.5, 0.3, Scale(belly, rng.Range(0.75, 0.95)));
  }
  img.DrawLine(258, lead(0) + 2, 490, lead(0.97) + 2, 2.5, 1.0, Scale(back, 1.2));
  return Finish(img);
}

Image Moth() {
  Image img(W, H);
  Rng rng(511);
  Color body = Rgb(150, 130, 104);
  FillEllipse(img, 128, 140, 14, 60, 0, body);
  FillEllipse(img, 128, 72, 14, 14, 0, Scale(body, 0.9));
  img.DrawLine(122, 64, 100, 24, 1.6, 1.0, Scale(body, 0.7));
  img.DrawLine(134, 64, 156, 24, 1.6, 1.0, Scale(body, 0.7));
  for (int i = 0; i < 6; ++i) img.DrawLine(116, 100 + i * 14.0, 140, 100 + i * 14.0, 1.2, 1.2, Scale(body, 0.8));
  // Wing: broad, rounded, with an eye spot and a dusty margin.
  std::vector<Point> wing = {{256, 70}, {360, 30}, {470, 40}, {500, 90}, {470, 170}, {400, 220}, {300, 210}, {256, 170}};
  FillPolygon(img, wing, Rgb(196, 180, 150));
  FillPolygon(img, {{256, 150}, {330, 150}, {400, 222}, {300, 212}, {256, 172}}, Rgb(176, 158, 128));
  FillEllipse(img, 400, 110, 26, 22, 0, Rgb(120, 96, 72));
  FillEllipse(img, 400, 110, 14, 12, 0, Rgb(220, 206, 170));
  FillEllipse(img, 400, 110, 6, 6, 0, Rgb(60, 44, 34));
  for (int i = 0; i < 160; ++i) {
    double x = rng.Range(270, 490), y = rng.Range(50, 200);
    FillEllipse(img, x, y, 2, 2, 0, Color{0.4, 0.33, 0.25, 0.25});
  }
  return Finish(img);
}

Image Dragonfly() {
  Image img(W, H);
  Color body = Rgb(40, 120, 150), dark = Rgb(20, 50, 60);
  FillEllipse(img, 128, 40, 16, 14, 0, Rgb(60, 110, 90));
  FillEllipse(img, 118, 36, 8, 8, 0, Rgb(30, 60, 50));
  FillEllipse(img, 138, 36, 8, 8, 0, Rgb(30, 60, 50));
  FillEllipse(img, 128, 74, 12, 22, 0, body);
  for (int i = 0; i < 8; ++i) {
    double y = 100 + i * 18.0;
    FillEllipse(img, 128, y, 5.5 - i * 0.3, 9, 0, i % 2 ? body : Scale(body, 0.8));
    img.DrawLine(123, y + 8, 133, y + 8, 1.0, 1.0, dark);
  }
  // Wing: long and narrow, clear with dark veins and a pterostigma near the tip.
  std::vector<Point> wing = {{256, 100}, {330, 88}, {450, 92}, {504, 108}, {490, 124}, {400, 130}, {300, 130}, {256, 122}};
  FillPolygon(img, wing, Color{0.85, 0.92, 0.95, 0.35});
  img.DrawLine(256, 102, 500, 106, 1.4, 0.8, Color{0.2, 0.25, 0.3, 0.8});
  for (int i = 0; i < 22; ++i) {
    double x = 270 + i * 10.5;
    img.DrawLine(x, 95, x + 4, 128, 0.5, 0.5, Color{0.25, 0.3, 0.35, 0.5});
  }
  FillPolygon(img, {{470, 98}, {486, 100}, {486, 108}, {470, 106}}, Color{0.15, 0.15, 0.15, 0.9});
  return Finish(img);
}

}  // namespace

void MakeCreatureTextures(ArtOutput& out) {
  out.WriteImage("453/Texture/bird.tga", Bird());
  out.WriteImage("453/Texture/moth.tga", Moth());
  out.WriteImage("453/Texture/dragonfly.tga", Dragonfly());
}

}  // namespace artgen
