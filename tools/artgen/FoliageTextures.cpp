// Foliage cards: alpha-tested pictures of branches, leaf clusters, ferns, shrubs and distant trees.
// Each is drawn at twice its size and reduced (antialiased edges), kept off the card's border, and has
// its colour bled into the transparent texels so that filtering and mipmaps show no dark halo.
#include <algorithm>
#include <cmath>

#include "tools/artgen/Jobs.h"
#include "tools/artgen/Paint.h"

namespace artgen {

namespace {

// Light falls from the upper left; leaves deeper in a cluster are darker.
Color Lit(const Color& c, double depth) { return Scale(c, 0.55 + 0.55 * (1 - depth)); }

Image Finish(Image big) {
  Image img = big.Downscale(2);
  img.BleedColorIntoTransparent();
  return img;
}

Image PineBranch() {
  const int S = 512;
  Image img(S, S);
  Rng rng(301);
  Color twig = Rgb(92, 64, 40);
  // Needles along a twig, on both sides, shorter toward the tip; darker and bluer deep in the branch,
  // fresh yellow-green at the tips.
  auto needles = [&](Point a, Point b, double len, double density, double depthBias) {
    double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    int n = int(l * density);
    double ang = std::atan2(dy, dx);
    for (int i = 0; i < n; ++i) {
      double t = rng.Uniform();
      Point p{a.x + dx * t, a.y + dy * t};
      for (int side = -1; side <= 1; side += 2) {
        double na = ang + side * rng.Range(0.45, 1.0) + rng.Range(-0.12, 0.12);
        double nl = len * rng.Range(0.75, 1.1) * (1 - 0.45 * t);
        double depth = std::clamp(rng.Uniform() * 0.7 + depthBias, 0.0, 1.0);
        Color c = Lit(Jitter(Rgb(44, 88, 48), rng, 0.14), depth);
        if (t > 0.78 && rng.Chance(0.6)) c = Lit(Rgb(104, 150, 64), depth * 0.4);
        img.DrawLine(p.x, p.y, p.x + std::cos(na) * nl, p.y + std::sin(na) * nl, 1.5, 0.6, c);
      }
    }
  };
  struct Twig {
    Point a, b;
    double width, needle, depth;
  };
  std::vector<Twig> twigs;
  Point base{S * 0.04, S * 0.5}, tip{S * 0.94, S * 0.47};
  twigs.push_back({base, tip, 4.0, S * 0.055, 0.5});
  for (int i = 0; i < 11; ++i) {
    double t = 0.1 + 0.075 * i;
    Point p{base.x + (tip.x - base.x) * t, base.y + (tip.y - base.y) * t};
    double side = (i % 2) ? 1 : -1;
    double len = S * (0.46 - 0.34 * t) * rng.Range(0.85, 1.1);
    double a = side * rng.Range(0.7, 1.0);
    Point e{p.x + std::cos(a) * len, p.y + std::sin(a) * len};
    twigs.push_back({p, e, 2.4, S * 0.05, 0.3});
    // Third-order shoots off each side twig.
    for (int k = 1; k <= 3; ++k) {
      double u = 0.25 * k;
      Point q{p.x + (e.x - p.x) * u, p.y + (e.y - p.y) * u};
      double b = a + (k % 2 ? 0.7 : -0.7) * side;
      double ql = len * (0.38 - 0.08 * k);
      twigs.push_back({q, {q.x + std::cos(b) * ql, q.y + std::sin(b) * ql}, 1.4, S * 0.04, 0.15});
    }
  }
  for (const Twig& t : twigs) img.DrawLine(t.a.x, t.a.y, t.b.x, t.b.y, t.width, t.width * 0.4, twig);
  for (const Twig& t : twigs) needles(t.a, t.b, t.needle, 1.1, t.depth - 0.2);
  ScaleAlpha(img, [](double u, double v) {
    double e = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    return assetkit::SmoothStep(0.005, 0.02, e);
  });
  return Finish(img);
}

// A spray of leaves: a twig enters from the bottom of the card and forks into side twigs that fill a
// rounded crown; leaves grow along every twig, smaller toward the tips, lit from the upper left.
Image LeafCluster(uint32_t seed, Color leaf, int count, double leafLen, double leafWidth, bool lobed) {
  const int S = 512;
  Image img(S, S);
  Rng rng(seed);
  Color twig = Rgb(88, 70, 52);
  struct Twig {
    Point a, b;
  };
  std::vector<Twig> twigs;
  Point base{S * 0.5, S * 0.9};
  Point top{S * 0.52, S * 0.2};
  twigs.push_back({base, top});
  for (int i = 0; i < 9; ++i) {
    double t = 0.18 + 0.09 * i;
    Point p{base.x + (top.x - base.x) * t, base.y + (top.y - base.y) * t};
    double side = (i % 2) ? 1 : -1;
    double reach = S * (0.42 - 0.2 * std::abs(t - 0.5) * 2) * rng.Range(0.85, 1.05);
    double a = -kPi / 2 + side * rng.Range(0.7, 1.2);
    twigs.push_back({p, {p.x + std::cos(a) * reach, p.y + std::sin(a) * reach}});
  }
  for (const Twig& t : twigs) img.DrawLine(t.a.x, t.a.y, t.b.x, t.b.y, 3.0, 1.0, twig);
  struct Leaf {
    Point base, tip;
    double depth;
  };
  std::vector<Leaf> leaves;
  for (int i = 0; i < count; ++i) {
    const Twig& t = twigs[size_t(rng.Int(0, int(twigs.size()) - 1))];
    double along = rng.Range(0.15, 1.0);
    Point p{t.a.x + (t.b.x - t.a.x) * along, t.a.y + (t.b.y - t.a.y) * along};
    double ta = std::atan2(t.b.y - t.a.y, t.b.x - t.a.x);
    double la = ta + (rng.Chance(0.5) ? 1 : -1) * rng.Range(0.4, 1.3);
    double l = S * leafLen * rng.Range(0.7, 1.1) * (1.1 - 0.35 * along);
    leaves.push_back({p, {p.x + std::cos(la) * l, p.y + std::sin(la) * l}, rng.Uniform()});
  }
  std::sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) { return a.depth > b.depth; });
  for (const Leaf& l : leaves) {
    double dx = l.tip.x - l.base.x, dy = l.tip.y - l.base.y;
    double side = 0.5 - 0.5 * ((l.tip.x - S * 0.5) + (l.tip.y - S * 0.5)) / S;
    Color c = Lit(Jitter(leaf, rng, 0.12), l.depth * 0.6 + (1 - side) * 0.4);
    double len = std::hypot(dx, dy);
    if (!lobed) {
      DrawLeaf(img, l.base, l.tip, len * leafWidth, c);
    } else {
      // Oak: rounded lobes along the midrib, widest beyond the middle.
      double ux = dx / len, uy = dy / len;
      for (int k = 1; k <= 4; ++k) {
        double t = k / 5.0;
        double r = len * leafWidth * (0.45 + 0.55 * std::sin(kPi * t * 0.9));
        Point p{l.base.x + dx * t, l.base.y + dy * t};
        FillEllipse(img, p.x - uy * r * 0.55, p.y + ux * r * 0.55, r * 0.5, r * 0.42, std::atan2(dy, dx) + 0.6, c);
        FillEllipse(img, p.x + uy * r * 0.55, p.y - ux * r * 0.55, r * 0.5, r * 0.42, std::atan2(dy, dx) - 0.6, c);
      }
      DrawLeaf(img, l.base, l.tip, len * leafWidth * 0.5, c);
      img.DrawLine(l.base.x, l.base.y, l.tip.x, l.tip.y, 0.7, 0.3, Scale(c, 1.25));
    }
  }
  // Keep a transparent border.
  ScaleAlpha(img, [](double u, double v) {
    double e = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    return assetkit::SmoothStep(0.005, 0.02, e);
  });
  return Finish(img);
}

Image Fern() {
  const int S = 512;
  Image img(S, S);
  Rng rng(331);
  for (int f = 0; f < 9; ++f) {
    double a = -kPi / 2 + (f - 4) * 0.3 + rng.Range(-0.1, 0.1);
    double len = S * rng.Range(0.42, 0.5);
    double droop = rng.Range(0.6, 1.1) * (f - 4 >= 0 ? 1 : -1);
    Point prev{S * 0.5 + (f - 4) * 2.0, S * 0.98};
    const int steps = 40;
    Color rach = Rgb(90, 120, 50);
    double depth = rng.Uniform();
    for (int k = 1; k <= steps; ++k) {
      double t = double(k) / steps;
      double ang = a + droop * t * t * 0.9;
      Point p{prev.x + std::cos(ang) * len / steps, prev.y + std::sin(ang) * len / steps};
      img.DrawLine(prev.x, prev.y, p.x, p.y, 2.2 * (1 - t) + 0.6, 2.2 * (1 - t) + 0.5, rach);
      if (t > 0.15 && k % 2 == 0) {
        double pl = S * 0.09 * std::sin(kPi * std::min(1.0, (t - 0.1) * 1.15)) + 2;
        for (int side = -1; side <= 1; side += 2) {
          double pa = ang + side * 1.25;
          Color c = Lit(Jitter(Rgb(80, 136, 50), rng, 0.1), depth * 0.6 + 0.2 * side + 0.2);
          DrawLeaf(img, p, {p.x + std::cos(pa) * pl, p.y + std::sin(pa) * pl}, pl * 0.22, c);
        }
      }
      prev = p;
    }
  }
  return Finish(img);
}

Image ThickShrub() {
  const int S = 512;
  Image img(S, S);
  Rng rng(341);
  struct Leaf {
    Point p;
    double a, depth;
  };
  std::vector<Leaf> leaves;
  for (int i = 0; i < 2600; ++i) {
    // Points inside a dome standing on the bottom edge.
    double u = rng.Range(-1, 1), v = rng.Range(0, 1);
    if (u * u + v * v > 1) continue;
    double rim = std::sqrt(u * u + v * v);
    leaves.push_back({{S * (0.5 + 0.45 * u), S * (0.985 - 0.85 * v)}, rng.Range(0, 2 * kPi), 1 - rim});
  }
  std::sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) { return a.depth > b.depth; });
  for (const Leaf& l : leaves) {
    double len = rng.Range(14, 24);
    double light = 0.5 + 0.5 * (-(l.p.x - S * 0.5) / S - (l.p.y - S * 0.5) / S);
    Color c = Lit(Jitter(Rgb(64, 110, 44), rng, 0.15), l.depth * 0.6 + (1 - light) * 0.4);
    DrawLeaf(img, l.p, {l.p.x + std::cos(l.a) * len, l.p.y + std::sin(l.a) * len}, len * 0.32, c);
  }
  return Finish(img);
}

// Distant forest for the rim's strips: one strip across the whole image (the strip's three panels
// share it from u = 0 to 1), three rows of trees from the far, hazy blue-green ones to nearer, darker
// ones, each crown lit from the sun's side and textured, heights varying so the top is a ragged
// skyline. Toward both ends the trees thin out and grow smaller, so a strip ends in a few low trees
// instead of a vertical cut; the ground band along the foot keeps sky from showing under them.
Image BackgroundTrees() {
  const int W = 2048, H = 512;
  Image img(W, H);
  Rng rng(351);
  // 0 in the middle of the strip, 1 at its ends.
  auto endward = [&](double x) { return std::fabs(x / W - 0.5) * 2; };
  struct Row {
    Color base;
    int count;
    double minH, maxH;
    double light;  // how much the sun side brightens
  };
  const Row rows[] = {{Rgb(96, 122, 124), 60, 0.50, 0.78, 0.10},
                      {Rgb(62, 92, 76), 54, 0.58, 0.90, 0.18},
                      {Rgb(42, 70, 48), 40, 0.66, 0.98, 0.26}};
  for (const Row& row : rows) {
    for (int i = 0; i < row.count; ++i) {
      double x = rng.Range(0.02, 0.98) * W;
      double e = endward(x);
      // Fewer and lower trees toward the ends.
      if (rng.Uniform() < assetkit::SmoothStep(0.7, 1.0, e) * 0.8) continue;
      double h = H * rng.Range(row.minH, row.maxH) * (1 - 0.55 * assetkit::SmoothStep(0.6, 1.0, e));
      Color c = Jitter(row.base, rng, 0.12);
      Color lit = Scale(c, 1 + row.light), shade = Scale(c, 1 - row.light * 0.6);
      if (rng.Chance(0.72)) {
        // A spruce: tiers of needles, the left (sun) half of each lighter.
        double w = h * rng.Range(0.2, 0.28);
        const int tiers = 8;
        for (int k = 0; k < tiers; ++k) {
          double t0 = double(k) / tiers;
          double top = H - h * (1 - t0 * 0.86);
          double bottom = std::min(H - 0.5, top + h * 0.22);
          double hw = w * (0.2 + 0.8 * t0) * rng.Range(0.85, 1.15);
          double sag = rng.Range(-0.06, 0.06) * hw;
          FillPolygon(img, {{x, top}, {x, bottom + sag}, {x - hw, bottom}}, lit);
          FillPolygon(img, {{x, top}, {x + hw, bottom - sag}, {x, bottom + sag}}, shade);
        }
        img.DrawLine(x, H, x, H - h * 0.15, w * 0.05, w * 0.04, Rgb(52, 44, 36));
      } else {
        // A broadleaf: a rounded crown of overlapping clumps, brighter up and to the left.
        double r = h * rng.Range(0.22, 0.3);
        double cy = H - h + r;
        img.DrawLine(x, H, x, cy, r * 0.1, r * 0.07, Rgb(58, 50, 40));
        for (int k = 0; k < 18; ++k) {
          double ox = rng.Range(-1, 1) * r * 0.75, oy = rng.Range(-1, 0.7) * r * 0.6;
          double side = assetkit::Clamp01(0.5 - ox / (2 * r) - oy / (2 * r));
          FillEllipse(img, x + ox, cy + oy, r * rng.Range(0.4, 0.65), r * rng.Range(0.35, 0.55), 0,
                      assetkit::Mix(shade, lit, side));
        }
      }
    }
    // Haze between the rows: what lies behind is paler than what stands in front.
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        uint8_t* p = img.At(x, y);
        if (p[3] == 0) continue;
        for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(p[k] * 0.93 + 150 * 0.07));
      }
    }
  }
  // Needles and leaves: fine noise over every crown, so the strip reads as foliage, not as cut paper.
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      uint8_t* p = img.At(x, y);
      if (p[3] == 0) continue;
      double n = assetkit::FbmPerlin(x / 7.0, y / 5.0, 0, 0, 3, 0.55, 352);
      double k = 0.86 + 0.3 * (0.5 + n);
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(std::lround(p[c] * k), 0L, 255L));
    }
  }
  // Ground band along the foot, fading out toward the strip's ends like the trees.
  for (int y = H - 14; y < H; ++y)
    for (int x = 0; x < W; ++x) img.Blend(x, y, Rgb(40, 58, 42), 1 - assetkit::SmoothStep(0.9, 1.0, endward(x)));
  // Fully transparent top rows and outer columns: no cut tree at any edge of the card.
  ScaleAlpha(img, [](double u, double v) {
    return assetkit::SmoothStep(0.01, 0.03, v) * assetkit::SmoothStep(0.0, 0.01, u) *
           assetkit::SmoothStep(1.0, 0.99, u);
  });
  return Finish(std::move(img));
}

}  // namespace

void MakeFoliageTextures(ArtOutput& out) {
  out.WriteImage("453/Texture/pine_branches.tga", PineBranch());
  out.WriteImage("453/Texture/birch_leaves.tga", LeafCluster(311, Rgb(118, 168, 62), 520, 0.065, 0.34, false));
  out.WriteImage("453/Texture/oak_leaves.tga", LeafCluster(321, Rgb(74, 120, 46), 300, 0.085, 0.32, true));
  out.WriteImage("453/Texture/fern.tga", Fern());
  out.WriteImage("453/Texture/thickshrub.tga", ThickShrub());
  out.WriteImage("453/Texture/forest_bgtrees2.tga", BackgroundTrees());
}

}  // namespace artgen
