/*
 * Holds the pixel arithmetic behind the drawn pictures. FillDisc and DrawLine turn the distance
 * from a shape into coverage and hand it to Blend, which reads with Get, mixes in doubles and
 * stores through Set; the wrapping variants fold the coordinates first and then take the same
 * path. Colours are stored straight, not multiplied by alpha, so Blend and Downscale weight by
 * alpha and divide it out again. Downscale and Resized leave their source alone and return a new
 * Image.
 */
#include "tools/assetkit/Image.h"

#include <algorithm>
#include <cmath>

namespace assetkit {

namespace {

// Clamps first, since a value outside 0..1 would wrap in the 8-bit cast. Rounding lets Get
// followed by Set return the same byte: 128 reads as 0.50196 and is stored as 128 again.
uint8_t ToByte(double v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return uint8_t(std::lround(v * 255.0));
}

// The remainder takes the sign of i, so a negative one is moved up by n: with n = 8, -1 gives 7
// and 8 gives 0. n must be above zero.
int WrapIndex(int i, int n) {
  int m = i % n;
  return m < 0 ? m + n : m;
}

}  // namespace

// t is not clamped here, so a value outside 0..1 extrapolates.
Color Mix(const Color& a, const Color& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Scale(const Color& c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Image::Image(int width, int height, Color fill) : width_(width), height_(height) {
  pixels_.resize(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Set(x, y, fill);
}

// Has no range check: At indexes the vector directly, so x and y must lie inside the picture.
Color Image::Get(int x, int y) const {
  const uint8_t* p = At(x, y);
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

Color Image::GetWrapped(int x, int y) const { return Get(WrapIndex(x, width_), WrapIndex(y, height_)); }

Color Image::SampleWrapped(double x, double y) const {
  // Shifts from texel centres to whole indices: x = 0.5 hits texel 0 exactly, while x = 0 becomes
  // -0.5 and mixes the last and first columns half and half.
  x -= 0.5;
  y -= 0.5;
  // floor, not a plain int cast, because a cast would take -0.5 to 0 and leave a negative weight.
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double tx = x - fx, ty = y - fy;
  Color a = GetWrapped(ix, iy), b = GetWrapped(ix + 1, iy);
  Color c = GetWrapped(ix, iy + 1), d = GetWrapped(ix + 1, iy + 1);
  return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

void Image::Set(int x, int y, const Color& c) {
  uint8_t* p = At(x, y);
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

void Image::Blend(int x, int y, const Color& c, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  double a = std::clamp(c.a * coverage, 0.0, 1.0);
  if (a <= 0) return;
  Color d = Get(x, y);
  // With a = 0.5 over a pixel of alpha 0.5, outA is 0.75, and the new colour counts for 2/3 and
  // the old for 1/3. Over an empty pixel the result is simply c, with no black mixed in.
  double outA = a + d.a * (1 - a);
  Color o;
  if (outA > 0) {
    o.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    o.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    o.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  }
  o.a = outA;
  Set(x, y, o);
}

void Image::BlendWrapped(int x, int y, const Color& c, double coverage) {
  Blend(WrapIndex(x, width_), WrapIndex(y, height_), c, coverage);
}

void Image::FillDisc(double cx, double cy, double radius, const Color& c, bool wrap) {
  // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel past
  // the radius.
  int x0 = int(std::floor(cx - radius - 1)), x1 = int(std::ceil(cx + radius + 1));
  int y0 = int(std::floor(cy - radius - 1)), y1 = int(std::ceil(cy + radius + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // Coverage falls from 1 to 0 over one pixel centred on the rim: for radius 2 it is full up
      // to distance 1.5, half at 2 and gone at 2.5.
      double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      if (wrap)
        BlendWrapped(x, y, c, cover);
      else
        Blend(x, y, c, cover);
    }
  }
}

void Image::DrawLine(double x0, double y0, double x1, double y1, double r0, double r1, const Color& c,
                     bool wrap) {
  // A capsule with linearly varying radius, drawn as one coverage field so overlaps do not darken.
  double rmax = std::max(r0, r1);
  int bx0 = int(std::floor(std::min(x0, x1) - rmax - 1)), bx1 = int(std::ceil(std::max(x0, x1) + rmax + 1));
  int by0 = int(std::floor(std::min(y0, y1) - rmax - 1)), by1 = int(std::ceil(std::max(y0, y1) + rmax + 1));
  double dx = x1 - x0, dy = y1 - y0;
  double len2 = dx * dx + dy * dy;
  for (int y = by0; y <= by1; ++y) {
    for (int x = bx0; x <= bx1; ++x) {
      double px = x + 0.5 - x0, py = y + 0.5 - y0;
      // t is the nearest point on the segment, as a fraction of its length; clamping it gives the
      // round ends. When both ends coincide, t stays 0 and the shape is a disc of radius r0.
      double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
      double d = std::hypot(px - t * dx, py - t * dy);
      double r = r0 + (r1 - r0) * t;
      double cover = std::clamp(r + 0.5 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      if (wrap)
        BlendWrapped(x, y, c, cover);
      else
        Blend(x, y, c, cover);
    }
  }
}

void Image::BleedColorIntoTransparent(int passes) {
  // known: texels whose colour is meaningful. Each pass grows the known region by one texel, filling a
  // new texel with the mean colour of its known neighbours; whatever is left takes the image's mean.
  std::vector<uint8_t> known(size_t(width_) * height_);
  double sum[3] = {0, 0, 0};
  double count = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const uint8_t* p = At(x, y);
      known[size_t(y) * width_ + x] = p[3] > 0;
      if (p[3] > 0) {
        // Weighted by alpha, so faint edge texels have little say in the mean used for the
        // leftovers.
        for (int k = 0; k < 3; ++k) sum[k] += p[k] * (p[3] / 255.0);
        count += p[3] / 255.0;
      }
    }
  // A pass marks its new texels in next and tests only known, so each pass grows one ring whatever
  // the scan direction.
  std::vector<uint8_t> next = known;
  for (int pass = 0; pass < passes; ++pass) {
    bool grew = false;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        if (known[size_t(y) * width_ + x]) continue;
        int acc[3] = {0, 0, 0}, n = 0;
        for (int oy = -1; oy <= 1; ++oy)
          for (int ox = -1; ox <= 1; ++ox) {
            int nx = x + ox, ny = y + oy;
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            if (!known[size_t(ny) * width_ + nx]) continue;
            const uint8_t* q = At(nx, ny);
            for (int k = 0; k < 3; ++k) acc[k] += q[k];
            ++n;
          }
        if (n == 0) continue;
        uint8_t* p = At(x, y);
        // Adding n / 2 rounds the integer mean to nearest instead of down.
        for (int k = 0; k < 3; ++k) p[k] = uint8_t((acc[k] + n / 2) / n);
        next[size_t(y) * width_ + x] = 1;
        grew = true;
      }
    known = next;
    if (!grew) break;
  }
  // A fully transparent picture has no colour to spread, and skipping it also avoids dividing by
  // zero.
  if (count > 0) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        if (known[size_t(y) * width_ + x]) continue;
        uint8_t* p = At(x, y);
        for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(sum[k] / count));
      }
  }
}

Image Image::Downscale(int factor) const {
  // Integer division drops columns and rows that do not fill a block: width 10 with factor 4 gives
  // 2, and the last two columns are not read.
  Image out(width_ / factor, height_ / factor);
  for (int y = 0; y < out.height_; ++y)
    for (int x = 0; x < out.width_; ++x) {
      // Premultiplied average so transparent texels do not pull colour toward black.
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < factor; ++sy)
        for (int sx = 0; sx < factor; ++sx) {
          const uint8_t* p = At(x * factor + sx, y * factor + sy);
          double pa = p[3] / 255.0;
          r += p[0] * pa;
          g += p[1] * pa;
          b += p[2] * pa;
          a += pa;
        }
      uint8_t* o = out.At(x, y);
      if (a > 0) {
        // Colour is divided by the summed alpha, but alpha by the full texel count: one opaque red
        // texel in a 2 x 2 block stays red 255 with alpha 64. The min keeps a rounding excess
        // above 255 from wrapping.
        o[0] = uint8_t(std::lround(std::min(255.0, r / a)));
        o[1] = uint8_t(std::lround(std::min(255.0, g / a)));
        o[2] = uint8_t(std::lround(std::min(255.0, b / a)));
      } else {
        o[0] = o[1] = o[2] = 0;
      }
      o[3] = uint8_t(std::lround(255.0 * a / (factor * factor)));
    }
  return out;
}

Image Image::Resized(int width, int height) const {
  Image out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Maps the centre of the target pixel into the source. Going from 2 to 4 columns, x = 1
      // lands on 0.25, and x = 0 lands on -0.25, which is clamped to 0.
      double sx = std::clamp((x + 0.5) * width_ / width - 0.5, 0.0, width_ - 1.0);
      double sy = std::clamp((y + 0.5) * height_ / height - 0.5, 0.0, height_ - 1.0);
      // Stopping one short of the last column keeps a right-hand neighbour; at the far edge tx
      // becomes 1 and gives that neighbour full weight. A one-column source uses index 0 and tx 0.
      int ix = std::min(int(sx), width_ - 2 < 0 ? 0 : width_ - 2);
      int iy = std::min(int(sy), height_ - 2 < 0 ? 0 : height_ - 2);
      double tx = width_ > 1 ? sx - ix : 0, ty = height_ > 1 ? sy - iy : 0;
      int ix1 = std::min(ix + 1, width_ - 1), iy1 = std::min(iy + 1, height_ - 1);
      Color c = Mix(Mix(Get(ix, iy), Get(ix1, iy), tx), Mix(Get(ix, iy1), Get(ix1, iy1), tx), ty);
      out.Set(x, y, c);
    }
  return out;
}

}  // namespace assetkit
