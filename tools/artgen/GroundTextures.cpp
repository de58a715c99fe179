// The terrain's ground layers: four seamlessly tiling 512 x 512 photographs-to-be of forest ground and
// the black base layer. Everything random is placed with wrapping, and every noise has an integer period
// over the image, so opposite edges continue each other exactly.
#include <cmath>
#include <vector>

#include "tools/artgen/Jobs.h"
#include "tools/artgen/Paint.h"

namespace artgen {

namespace {

constexpr int kSize = 512;

// Period is the number of noise cells across the image, so 4 gives cells 128 pixels wide and 64
// gives cells of 8. It is passed again as the wrap length on both axes and must stay whole, or the
// last cell would not meet the first.
double Tiled(int x, int y, int period, int octaves, double gain, uint32_t seed) {
  return assetkit::FbmPerlin((x + 0.5) * period / kSize, (y + 0.5) * period / kSize, period, period, octaves,
                             gain, seed);
}

// The colours and a matching row-major height field. Heights exist only to feed ShadeByHeight,
// which uses differences between neighbours, so their absolute level has no effect.
struct Ground {
  Image img{kSize, kSize};
  std::vector<double> height = std::vector<double>(size_t(kSize) * kSize);
};

// Leaf litter and twigs strewn over the ground, wrapping at the edges; heights lift them a little.
void Strew(Ground& g, Rng& rng, int leaves, const std::vector<Color>& palette, double minR, double maxR,
           int twigs, const Color& twigColor) {
  // Twigs go down before the leaves so that leaves can cover them, and they leave the height field
  // alone.
  for (int i = 0; i < twigs; ++i) {
    double x = rng.Range(0, kSize), y = rng.Range(0, kSize);
    double a = rng.Range(0, 2 * kPi), len = rng.Range(10, 40);
    double r = rng.Range(0.6, 1.4);
    g.img.DrawLine(x, y, x + std::cos(a) * len, y + std::sin(a) * len, r, r * 0.7, Jitter(twigColor, rng, 0.2), true);
  }
  for (int i = 0; i < leaves; ++i) {
    double x = rng.Range(0, kSize), y = rng.Range(0, kSize);
    double a = rng.Range(0, 2 * kPi), r = rng.Range(minR, maxR);
    Color c = Jitter(palette[size_t(rng.Int(0, int(palette.size()) - 1))], rng, 0.15);
    // The leaf is l long and centred on (x, y), which is why both ends are half of l away; its
    // bump below then sits under its middle.
    double l = r * rng.Range(1.6, 2.4);
    DrawLeaf(g.img, {x - std::cos(a) * l * 0.5, y - std::sin(a) * l * 0.5},
             {x + std::cos(a) * l * 0.5, y + std::sin(a) * l * 0.5}, r * 0.7, c, true);
    // Raises a 5 x 5 block around the centre; overlapping leaves add up. Adding kSize before the
    // remainder keeps the index non-negative: column 0 with dx = -2 lands on 510.
    int ix = int(x), iy = int(y);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        g.height[size_t((iy + dy + kSize) % kSize) * kSize + size_t((ix + dx + kSize) % kSize)] += 0.15;
  }
}

// Base colour and height are laid per pixel, then litter is strewn, then everything is shaded.
// Shading has to be last because it burns the final heights, leaf bumps included, into the
// colours.
Ground ForestFloor(uint32_t seed, bool dark) {
  Ground g;
  // Light enough that ground in the shade of a hill, lit by sky light alone, keeps its greens and
  // browns; the dark variant is the wooded slopes' floor, not a black one.
  Color soil = dark ? Rgb(134, 104, 68) : Rgb(150, 118, 78);
  Color moss = dark ? Rgb(108, 142, 58) : Rgb(128, 162, 64);
  Color needle = dark ? Rgb(164, 118, 68) : Rgb(176, 130, 76);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The seed offsets keep the layers from repeating one another's pattern: m forms broad
      // patches, fine breaks up their edges.
      double m = Tiled(x, y, 4, 5, 0.55, seed);
      double fine = Tiled(x, y, 32, 3, 0.5, seed + 7);
      double patch = assetkit::SmoothStep(-0.1, 0.25, m + 0.25 * fine);
      Color c = assetkit::Mix(soil, moss, patch * (dark ? 0.75 : 0.85));
      double needles = Tiled(x, y, 64, 2, 0.5, seed + 11);
      // The factor (1 - patch) keeps needles off the moss: at patch = 1 none show, on bare soil
      // they reach 60 percent.
      c = assetkit::Mix(c, needle, assetkit::SmoothStep(0.15, 0.45, needles) * (1 - patch) * 0.6);
      double k = 0.85 + 0.3 * fine;
      g.img.Set(x, y, Scale(c, k));
      g.height[size_t(y) * kSize + x] = 0.6 * m + 0.25 * fine + 0.1 * patch;
    }
  Rng rng(seed);
  std::vector<Color> litter = dark ? std::vector<Color>{Rgb(124, 84, 46), Rgb(150, 102, 52), Rgb(112, 94, 50)}
                                   : std::vector<Color>{Rgb(150, 98, 44), Rgb(120, 80, 38), Rgb(170, 126, 60),
                                                        Rgb(110, 100, 48)};
  Strew(g, rng, dark ? 160 : 260, litter, 3, 7, dark ? 40 : 30, Rgb(70, 52, 34));
  ShadeByHeight(g.img, g.height, 9.0, 0.6);
  return g;
}

Ground LightDirt(uint32_t seed) {
  Ground g;
  Color dirt = Rgb(150, 122, 86), dry = Rgb(176, 150, 108), grass = Rgb(112, 126, 60);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double m = Tiled(x, y, 4, 5, 0.5, seed);
      double fine = Tiled(x, y, 48, 2, 0.5, seed + 3);
      // Perlin noise swings around zero, so adding 0.5 centres the blend between the two dirt
      // colours.
      Color c = assetkit::Mix(dirt, dry, assetkit::Clamp01(0.5 + m));
      double tuft = assetkit::SmoothStep(0.25, 0.5, Tiled(x, y, 8, 4, 0.6, seed + 5));
      c = assetkit::Mix(c, grass, tuft * 0.8);
      g.img.Set(x, y, Scale(c, 0.9 + 0.22 * fine));
      g.height[size_t(y) * kSize + x] = 0.4 * m + 0.3 * fine;
    }
  Rng rng(seed);
  // Pebbles: small shaded stones.
  for (int i = 0; i < 420; ++i) {
    // Every draw advances the one generator that also feeds Strew below, so adding or reordering
    // draws changes all later pebbles and leaves.
    double x = rng.Range(0, kSize), y = rng.Range(0, kSize), r = rng.Range(1.2, 4.5);
    Color c = Jitter(Rgb(132, 120, 104), rng, 0.2);
    // The shadow is offset to the lower right and the highlight below to the upper left, matching
    // the light direction in ShadeByHeight. Pebbles write no height, so this painted shading is
    // their only relief.
    FillEllipse(g.img, x + r * 0.3, y + r * 0.3, r, r * 0.8, rng.Range(0, kPi), Color{0.2, 0.15, 0.1, 0.35}, true);
    FillEllipse(g.img, x, y, r, r * 0.8, rng.Range(0, kPi), c, true);
    FillEllipse(g.img, x - r * 0.3, y - r * 0.3, r * 0.45, r * 0.35, 0, Color{1, 1, 0.95, 0.25}, true);
  }
  Strew(g, rng, 70, {Rgb(140, 100, 50), Rgb(120, 110, 50)}, 2.5, 5, 20, Rgb(100, 80, 56));
  ShadeByHeight(g.img, g.height, 7.0, 0.65);
  return g;
}

Ground GreyishMud(uint32_t seed) {
  Ground g;
  Color wet = Rgb(74, 70, 62), dry = Rgb(118, 110, 96), silt = Rgb(96, 96, 88);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double m = Tiled(x, y, 4, 5, 0.55, seed);
      double ripple = Tiled(x, y, 16, 3, 0.5, seed + 9);
      // Twelve cells across 512 pixels make mud plates about 43 pixels wide. As with Tiled, the
      // scale and the wrap length must both be 12 for the edges to meet.
      double cracks = assetkit::Worley((x + 0.5) * 12.0 / kSize, (y + 0.5) * 12.0 / kSize, 12, 12, seed + 2);
      Color c = assetkit::Mix(wet, dry, assetkit::SmoothStep(-0.2, 0.3, m));
      c = assetkit::Mix(c, silt, assetkit::Clamp01(0.5 + ripple) * 0.4);
      // The second factor confines cracks to the higher, drier mud: none where m is 0 or less,
      // half strength at m = 0.15, full from 0.3.
      double crack = assetkit::SmoothStep(0.12, 0.0, cracks) * assetkit::SmoothStep(0.0, 0.3, m);
      c = Scale(c, 1 - 0.25 * crack);
      // Wet sheen where the mud is low.
      double sheen = assetkit::SmoothStep(-0.1, -0.35, m) * 0.18;
      c = assetkit::Mix(c, Rgb(150, 160, 165), sheen);
      g.img.Set(x, y, c);
      // Subtracting the crack makes it a groove, so the later shading gives it lit and dark sides
      // as well as the darker colour.
      g.height[size_t(y) * kSize + x] = 0.5 * m + 0.2 * ripple - 0.1 * crack;
    }
  Rng rng(seed);
  for (int i = 0; i < 160; ++i) {
    double x = rng.Range(0, kSize), y = rng.Range(0, kSize), r = rng.Range(1.5, 5);
    FillEllipse(g.img, x, y, r, r * 0.75, rng.Range(0, kPi), Jitter(Rgb(110, 106, 98), rng, 0.2), true);
  }
  // The stones above changed only colour, so they take on the relief of the mud beneath them.
  ShadeByHeight(g.img, g.height, 6.0, 0.65);
  return g;
}

}  // namespace

void MakeGroundTextures(ArtOutput& out) {
  out.WriteImage("453/Texture/Terra/forest_lightdirt.jpg", LightDirt(101).img, 88);
  out.WriteImage("453/Texture/Terra/forestfloor.jpg", ForestFloor(102, false).img, 88);
  out.WriteImage("453/Texture/Terra/forestfloor_dark.jpg", ForestFloor(103, true).img, 88);
  out.WriteImage("453/Texture/Terra/greyish_mud.jpg", GreyishMud(104).img, 88);
  out.WriteImage("453/Texture/Terra/Black.bmp", Image(64, 64, {0, 0, 0, 1}));
}

}  // namespace artgen
