// Opaque surfaces of the models: bark, rock, the stump, the house and the bridge. All 512 x 512 and
// tiling in both directions (noise with integer periods, features placed with wrapping), except the
// stump, whose right half is a cut face.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/artgen/Jobs.h"
#include "tools/artgen/Paint.h"

namespace artgen {

namespace {

constexpr int kSize = 512;

double Tiled(double u, double v, int px, int py, int octaves, double gain, uint32_t seed) {
  return assetkit::FbmPerlin(u * px, v * py, px, py, octaves, gain, seed);
}

// Evaluates colour and height per texel, then shades by the height.
Image Surface(const std::function<void(double u, double v, Color& c, double& h)>& f, double relief,
              int size = kSize) {
  Image img(size, size);
  std::vector<double> h(size_t(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Color c;
      double height = 0;
      f((x + 0.5) / size, (y + 0.5) / size, c, height);
      c.a = 1;
      img.Set(x, y, c);
      h[size_t(y) * size + x] = height;
    }
  ShadeByHeight(img, h, relief, 0.5);
  return img;
}

void PineBark(double u, double v, Color& c, double& h) {
  // Flaky reddish plates separated by dark fissures, stretched along the trunk (v).
  uint32_t id = 0;
  double n = Tiled(u, v, 8, 4, 4, 0.5, 402);
  double edge = assetkit::WorleyEdge(u * 7 + 0.15 * n, v * 2, 7, 2, 401, &id);
  double plate = assetkit::SmoothStep(0.02, 0.12, edge + 0.04 * n);
  double tone = (id & 0xff) / 255.0;
  Color plateColor = assetkit::Mix(Rgb(112, 74, 56), Rgb(150, 100, 72), tone);
  // Flakes: thin horizontal layers on each plate, a few peeled back to a brighter orange.
  double flakes = Tiled(u, v, 6, 48, 2, 0.5, 403);
  plateColor = Scale(plateColor, 0.85 + 0.3 * assetkit::Clamp01(0.5 + flakes));
  double peeled = assetkit::SmoothStep(0.3, 0.4, Tiled(u, v, 10, 10, 2, 0.5, 404)) * plate;
  plateColor = assetkit::Mix(plateColor, Rgb(176, 104, 62), peeled * 0.6);
  Color fissure = Rgb(42, 32, 28);
  c = assetkit::Mix(fissure, plateColor, plate);
  c = assetkit::Mix(c, Rgb(100, 96, 90), 0.25 * assetkit::SmoothStep(0.1, 0.4, n));  // grey weathering
  h = plate * 0.7 + 0.15 * n + 0.1 * flakes;
}

void BirchBark(double u, double v, Color& c, double& h) {
  // White bark with dark horizontal lenticels and a few black patches.
  double n = Tiled(u, v, 4, 8, 4, 0.5, 411);
  Color white = assetkit::Mix(Rgb(226, 222, 210), Rgb(200, 196, 186), assetkit::Clamp01(0.5 + n));
  double lent = Tiled(u, v, 6, 48, 3, 0.5, 412);
  double mark = assetkit::SmoothStep(0.28, 0.42, lent) * assetkit::SmoothStep(-0.05, 0.2, Tiled(u, v, 12, 6, 2, 0.5, 413));
  double patch = assetkit::SmoothStep(0.3, 0.45, Tiled(u, v, 3, 5, 4, 0.55, 414));
  c = assetkit::Mix(white, Rgb(40, 36, 34), std::max(mark * 0.85, patch * 0.9));
  h = 0.3 * n - 0.6 * std::max(mark, patch);
}

void OakBark(double u, double v, Color& c, double& h) {
  // Deep vertical ridges, grey-brown, broken by cross cracks.
  double ridge = Tiled(u, v, 10, 2, 4, 0.5, 421);
  double cross = Tiled(u, v, 12, 12, 3, 0.5, 422);
  double r = 1 - std::abs(ridge) * 2.2;
  double crack = assetkit::SmoothStep(0.3, 0.45, std::abs(cross));
  double height = assetkit::Clamp01(r) * (1 - 0.5 * crack);
  c = assetkit::Mix(Rgb(46, 40, 34), Rgb(120, 108, 92), height);
  c = assetkit::Mix(c, Rgb(92, 110, 70), 0.3 * assetkit::SmoothStep(0.2, 0.5, Tiled(u, v, 4, 4, 3, 0.5, 423)));
  h = height;
}

void Rock(double u, double v, Color& c, double& h, bool red) {
  uint32_t k = red ? 0 : 10;
  double n = Tiled(u, v, 4, 4, 6, 0.55, 431 + k);
  // Ridged detail: sharp creases at the zero lines of a second noise.
  double ridged = 1 - std::abs(Tiled(u, v, 8, 8, 4, 0.5, 432 + k)) * 2;
  double f = Tiled(u, v, 32, 32, 3, 0.5, 433 + k);
  double crack = assetkit::SmoothStep(0.035, 0.0, assetkit::WorleyEdge(u * 3 + 0.3 * n, v * 3 - 0.2 * n, 3, 3, 436 + k));
  crack *= assetkit::SmoothStep(0.0, 0.25, Tiled(u, v, 4, 4, 2, 0.5, 437 + k));  // only some cracks run through
  Color a = red ? Rgb(120, 74, 58) : Rgb(98, 98, 96);
  Color b = red ? Rgb(176, 124, 96) : Rgb(162, 160, 152);
  c = assetkit::Mix(a, b, assetkit::Clamp01(0.5 + 0.9 * n + 0.25 * f));
  c = Scale(c, 0.85 + 0.2 * ridged);
  // Lichen rosettes and moss in the low places.
  double lichen = assetkit::SmoothStep(0.32, 0.38, Tiled(u, v, 10, 10, 3, 0.5, 434 + k));
  c = assetkit::Mix(c, red ? Rgb(160, 150, 120) : Rgb(170, 172, 140), lichen * 0.35);
  double moss = assetkit::SmoothStep(0.3, 0.45, Tiled(u, v, 3, 3, 4, 0.5, 435 + k) - 0.3 * n);
  c = assetkit::Mix(c, Rgb(70, 98, 42), moss * 0.75);
  c = Scale(c, 1 - 0.5 * crack);
  h = n + 0.25 * ridged + 0.1 * f - 0.4 * crack + 0.05 * lichen;
}

Image Stump() {
  return Surface(
      [](double u, double v, Color& c, double& h) {
        if (u < 0.5) {
          // Bark half: same bark as the oak, tiling in v.
          OakBark(u * 2, v, c, h);
          return;
        }
        double dx = (u - 0.75) * 2, dy = v - 0.5;  // 0..0.5 in the half
        double r = std::sqrt(dx * dx + dy * dy) * 2;
        double wob = 0.03 * assetkit::Perlin(dx * 8 + 20, dy * 8 + 20, 0, 0, 451);
        double rings = 0.5 + 0.5 * std::sin((r + wob) * 2 * kPi * 18);
        Color wood = assetkit::Mix(Rgb(196, 160, 110), Rgb(160, 120, 76), rings * 0.7);
        // Weathered grey toward the rim, a bark rim at the edge, dark cracks from the centre.
        wood = assetkit::Mix(wood, Rgb(150, 140, 124), assetkit::SmoothStep(0.5, 0.9, r) * 0.5);
        double angle = std::atan2(dy, dx);
        double crack = assetkit::SmoothStep(0.05, 0.0, std::abs(std::sin(angle * 3 + 0.5))) * assetkit::SmoothStep(0.1, 0.5, r);
        wood = Scale(wood, 1 - 0.5 * crack);
        if (r > 0.92) wood = assetkit::Mix(wood, Rgb(64, 48, 36), assetkit::SmoothStep(0.92, 0.97, r));
        c = wood;
        h = 0.1 * rings - 0.4 * crack;
      },
      5.0);
}

Image HouseLogs() {
  return Surface(
      [](double u, double v, Color& c, double& h) {
        // Four logs per repeat of v; each log is a shaded cylinder with grain along u.
        double t = v * 4;
        double f = t - std::floor(t);
        int log = int(std::floor(t));
        double profile = std::sqrt(std::max(0.0, 1 - std::pow(2 * f - 1, 2)));
        double grain = Tiled(u, v, 2, 64, 3, 0.5, 461 + uint32_t(log));
        Color wood = assetkit::Mix(Rgb(120, 80, 48), Rgb(164, 116, 70), assetkit::Clamp01(0.5 + 0.8 * grain));
        wood = Scale(wood, 0.95 + 0.1 * ((log * 37) % 5) / 4.0);
        double gap = assetkit::SmoothStep(0.12, 0.0, std::min(f, 1 - f));
        c = assetkit::Mix(wood, Rgb(40, 30, 22), gap * 0.9);
        c = Scale(c, 0.7 + 0.3 * profile);
        h = profile * 0.8 + 0.05 * grain;
      },
      3.0);
}

Image HouseRoof() {
  return Surface(
      [](double u, double v, Color& c, double& h) {
        // Wooden shingles: 8 rows per repeat, 10 shingles per row, alternate rows offset by half.
        double t = v * 8;
        int row = int(std::floor(t));
        double f = t - row;
        double s = u * 10 + (row % 2) * 0.5;
        int col = int(std::floor(s));
        double g = s - col;
        uint32_t id = assetkit::HashInts(((col % 10) + 10) % 10, row % 8, 471);
        double tone = (id & 0xff) / 255.0;
        Color shingle = assetkit::Mix(Rgb(86, 70, 60), Rgb(128, 104, 86), tone);
        double grain = Tiled(u, v, 8, 32, 2, 0.5, 472);
        shingle = Scale(shingle, 0.9 + 0.2 * grain);
        double edge = assetkit::SmoothStep(0.06, 0.0, std::min(g, 1 - g));
        double shadow = assetkit::SmoothStep(0.25, 0.0, f);  // under the row above
        c = Scale(shingle, (1 - 0.5 * edge) * (1 - 0.45 * shadow));
        c = assetkit::Mix(c, Rgb(86, 104, 60), 0.3 * assetkit::SmoothStep(0.3, 0.5, Tiled(u, v, 4, 4, 3, 0.5, 473)));
        h = f * 0.5 - 0.3 * edge;
      },
      2.5);
}

Image HouseStone() {
  return Surface(
      [](double u, double v, Color& c, double& h) {
        uint32_t id;
        double n = Tiled(u, v, 16, 16, 3, 0.5, 482);
        double e = assetkit::WorleyEdge(u * 6, v * 6, 6, 6, 481, &id);
        double d = assetkit::Worley(u * 6, v * 6, 6, 6, 481);
        // Mortar along the cell borders; the stones bulge toward their middles.
        double stone = assetkit::SmoothStep(0.04, 0.14, e + 0.03 * n);
        double tone = (id & 0xff) / 255.0;
        Color sc = assetkit::Mix(Rgb(110, 106, 98), Rgb(160, 152, 138), tone);
        if (((id >> 8) & 7) == 0) sc = assetkit::Mix(sc, Rgb(150, 120, 96), 0.5);
        sc = Scale(sc, 0.88 + 0.2 * n);
        c = assetkit::Mix(Rgb(84, 80, 72), sc, stone);
        h = stone * (0.6 + 0.4 * (1 - d)) + 0.1 * n;
      },
      4.0);
}

Image BridgePlanks() {
  return Surface(
      [](double u, double v, Color& c, double& h) {
        // Six planks across u, running along v; nail heads near each plank's ends of a repeat.
        double t = u * 6;
        int plank = int(std::floor(t));
        double f = t - plank;
        double grain = Tiled(u, v, 12, 2, 4, 0.5, 491 + uint32_t(plank));
        double knots = assetkit::SmoothStep(0.45, 0.55, Tiled(u, v, 12, 4, 2, 0.5, 497));
        Color wood = assetkit::Mix(Rgb(118, 92, 64), Rgb(158, 128, 92), assetkit::Clamp01(0.5 + grain));
        wood = Scale(wood, 0.9 + 0.15 * ((plank * 53) % 7) / 6.0);
        wood = assetkit::Mix(wood, Rgb(80, 60, 40), knots * 0.6);
        double gap = assetkit::SmoothStep(0.05, 0.0, std::min(f, 1 - f));
        c = assetkit::Mix(wood, Rgb(30, 24, 18), gap);
        double nail = 0;
        for (double nv : {0.1, 0.6}) {
          double d = std::hypot((f - 0.5) * 0.4, v - nv);
          nail = std::max(nail, assetkit::SmoothStep(0.012, 0.006, d));
        }
        c = assetkit::Mix(c, Rgb(60, 58, 56), nail);
        h = 0.2 * grain - 0.6 * gap;
      },
      3.0);
}

// A four-paned window seen from outside: a painted wooden frame and cross, and glass that mirrors
// the bright sky at the top and lets the dark room show below, with a soft streak of light.
Image HouseWindow() {
  return Surface(
      [](double u, double v, Color& c, double& h) {
        const double grain = Tiled(u, v, 4, 24, 3, 0.5, 491);
        const double border = std::min({u, 1 - u, v, 1 - v});
        const double bar = std::min(std::fabs(u - 0.5), std::fabs(v - 0.5));
        const double wood = std::max(assetkit::SmoothStep(0.11, 0.09, border), assetkit::SmoothStep(0.04, 0.03, bar));
        Color paint = Scale(Rgb(206, 198, 178), 0.9 + 0.15 * grain);
        const double pane = std::fmod(u * 2, 1.0) + std::fmod(v * 2, 1.0);
        Color glass = assetkit::Mix(Rgb(168, 190, 204), Rgb(34, 40, 46), assetkit::SmoothStep(0.1, 0.8, v));
        glass = assetkit::Mix(glass, Rgb(230, 236, 240), 0.35 * assetkit::SmoothStep(0.25, 0.0, std::fabs(pane - 0.7)));
        c = assetkit::Mix(glass, paint, wood);
        h = 0.5 * wood + 0.05 * grain * wood;
      },
      2.0);
}

}  // namespace

void MakeSurfaceTextures(ArtOutput& out) {
  out.WriteImage("453/Texture/bark_pine.jpg", Surface(PineBark, 4.0), 88);
  out.WriteImage("453/Texture/bark_birch.jpg", Surface(BirchBark, 2.0), 88);
  out.WriteImage("453/Texture/bark_oak.jpg", Surface(OakBark, 5.0), 88);
  out.WriteImage("453/Texture/rockred.jpg",
                 Surface([](double u, double v, Color& c, double& h) { Rock(u, v, c, h, true); }, 5.0), 88);
  out.WriteImage("453/Texture/rockgrey.jpg",
                 Surface([](double u, double v, Color& c, double& h) { Rock(u, v, c, h, false); }, 5.0), 88);
  out.WriteImage("453/Texture/stump.jpg", Stump(), 88);
  out.WriteImage("453/Texture/house_logs.jpg", HouseLogs(), 88);
  out.WriteImage("453/Texture/house_roof.jpg", HouseRoof(), 88);
  out.WriteImage("453/Texture/house_stone.jpg", HouseStone(), 88);
  out.WriteImage("453/Texture/house_window.jpg", HouseWindow(), 90);
  out.WriteImage("453/Texture/bridge_planks.jpg", BridgePlanks(), 88);
}

}  // namespace artgen
