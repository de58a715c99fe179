/*
 * Draws antialiased shapes and text into images and applies whole-image passes such as relief
 * shading and alpha blur. Polygons and ellipses are turned into a coverage value per pixel and
 * blended through Put, which picks wrapped or plain blending; leaves are built from polygons. Text
 * drawing and text measuring share one routine, so their widths agree. Nothing is kept between
 * calls, and apart from the blur, which returns a new image, the passes change the image in place,
 * so call order is layer order.
 */
#include "tools/artgen/Paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace artgen {

const char* const kFontSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kFontSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kFontSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

// Channels come in as 0-255 and are stored as 0-1, while alpha is already 0-1: Rgb(51, 102, 255,
// 0.5) becomes {0.2, 0.4, 1.0, 0.5}.
Color Rgb(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

// k varies brightness and h shifts red against blue, making the colour warmer or cooler. With
// amount 0.2, red can grow by up to 1.2 x 1.1 = 1.32, and nothing is clamped here. Each call takes
// two draws from rng.
Color Jitter(const Color& c, Rng& rng, double amount) {
  double k = 1 + rng.Range(-amount, amount);
  double h = rng.Range(-amount, amount) * 0.5;
  return {c.r * k * (1 + h), c.g * k, c.b * k * (1 - h), c.a};
}

double Luma(const Color& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

namespace {

void Put(Image& img, int x, int y, const Color& c, double cover, bool wrap) {
  if (wrap)
    img.BlendWrapped(x, y, c, cover);
  else
    img.Blend(x, y, c, cover);
}

}  // namespace

// Fills by the even-odd rule, so parts of an outline that overlap themselves become holes. Each
// pixel is blended at most once per call, which keeps translucent colours even.
void FillPolygon(Image& img, const std::vector<Point>& pts, const Color& c, bool wrap) {
  if (pts.size() < 3) return;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const Point& p : pts) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  int ix0 = int(std::floor(x0)), ix1 = int(std::ceil(x1)), iy0 = int(std::floor(y0)), iy1 = int(std::ceil(y1));
  // When wrapping, rows outside the image must survive because they reappear at the opposite edge;
  // otherwise they are trimmed to save work.
  if (!wrap) {
    iy0 = std::max(iy0, 0);
    iy1 = std::min(iy1, img.height() - 1);
  }
  // Scanline coverage: four sub-rows per pixel row, exact horizontal overlap of each span.
  const int kSub = 4;
  int width = ix1 - ix0 + 1;
  std::vector<double> cover(size_t(width) + 1);
  std::vector<double> xs;
  for (int y = iy0; y <= iy1; ++y) {
    std::fill(cover.begin(), cover.end(), 0.0);
    bool any = false;
    for (int k = 0; k < kSub; ++k) {
      double sy = y + (k + 0.5) / kSub;
      xs.clear();
      for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Point& a = pts[i];
        const Point& b = pts[j];
        // The half-open test counts a vertex lying on the scanline once and skips horizontal
        // edges, so crossings come in pairs and the division never meets a zero height.
        if ((a.y > sy) != (b.y > sy)) xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        double xa = xs[i] - ix0, xb = xs[i + 1] - ix0;
        int pa = std::max(0, int(std::floor(xa))), pb = std::min(width - 1, int(std::floor(xb)));
        for (int p = pa; p <= pb; ++p) {
          // A span from 2.25 to 4.5 overlaps pixels 2, 3 and 4 by 0.75, 1 and 0.5; divided by the
          // four sub-rows this adds 0.1875, 0.25 and 0.125.
          double overlap = std::min(xb, p + 1.0) - std::max(xa, double(p));
          if (overlap > 0) {
            cover[size_t(p)] += overlap / kSub;
            any = true;
          }
        }
      }
    }
    if (!any) continue;
    for (int p = 0; p < width; ++p)
      if (cover[size_t(p)] > 0) Put(img, ix0 + p, y, c, std::min(1.0, cover[size_t(p)]), wrap);
  }
}

// Both radii must be above zero, since the rim test divides by them. The box is 1.5 pixels larger
// than the longer radius to leave room for the soft rim at any angle.
void FillEllipse(Image& img, double cx, double cy, double rx, double ry, double angle, const Color& c,
                 bool wrap) {
  double r = std::max(rx, ry) + 1.5;
  double ca = std::cos(angle), sa = std::sin(angle);
  for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
    for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // Turns the offset into the ellipse's own axes; q below is then 1 exactly on the rim.
      double lx = dx * ca + dy * sa, ly = -dx * sa + dy * ca;
      double q = std::sqrt((lx * lx) / (rx * rx) + (ly * ly) / (ry * ry));
      // Distance to the rim in pixels, approximately.
      double d = (q - 1) * std::min(rx, ry);
      // Coverage is 0.5 on the rim and full half a pixel inside. With radii 4 and 2, a point 4.4
      // out on the long axis has q = 1.1, d = 0.2 and coverage 0.3.
      double cover = std::clamp(0.5 - d, 0.0, 1.0);
      if (cover > 0) Put(img, x, y, c, cover, wrap);
    }
}

void DrawLeaf(Image& img, Point base, Point tip, double halfWidth, const Color& c, bool wrap) {
  double dx = tip.x - base.x, dy = tip.y - base.y;
  double len = std::hypot(dx, dy);
  // Also protects the division by len when base and tip coincide.
  if (len < 0.5) return;
  double nx = -dy / len, ny = dx / len;
  std::vector<Point> pts;
  const int n = 10;
  for (int i = 0; i <= n; ++i) {
    double t = double(i) / n;
    // The sine closes the outline at both ends and the taper moves the widest point slightly
    // towards the base; halfway along, the width is 0.85 of halfWidth.
    double w = halfWidth * std::sin(kPi * t) * (1 - 0.3 * t);
    pts.push_back({base.x + dx * t + nx * w, base.y + dy * t + ny * w});
  }
  // Returns along the other side without the two end points, which both sides share.
  for (int i = n - 1; i >= 1; --i) {
    double t = double(i) / n;
    double w = halfWidth * std::sin(kPi * t) * (1 - 0.3 * t);
    pts.push_back({base.x + dx * t - nx * w, base.y + dy * t - ny * w});
  }
  FillPolygon(img, pts, c, wrap);
  // Half the leaf a little darker gives it a fold; the midrib a little lighter.
  std::vector<Point> half;
  // Only the side along the positive normal; the closing edge runs straight from tip to base and
  // forms the fold.
  for (int i = 0; i <= n; ++i) {
    double t = double(i) / n;
    double w = halfWidth * std::sin(kPi * t) * (1 - 0.3 * t);
    half.push_back({base.x + dx * t + nx * w, base.y + dy * t + ny * w});
  }
  FillPolygon(img, half, Color{c.r * 0.8, c.g * 0.8, c.b * 0.8, 0.5 * c.a}, wrap);
  // Narrow leaves get no midrib, as the line would cover much of them.
  if (halfWidth > 2.5)
    img.DrawLine(base.x, base.y, tip.x, tip.y, 0.45, 0.2, Color{c.r * 1.2 + 0.05, c.g * 1.15 + 0.05, c.b, 0.6 * c.a},
                 wrap);
}

void FillFunction(Image& img, const std::function<Color(double, double)>& f) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.Set(x, y, f((x + 0.5) / img.width(), (y + 0.5) / img.height()));
}

// Needs one height per pixel, in rows. Neighbours are taken across the edges, so a tiling height
// field gives tiling shading.
void ShadeByHeight(Image& img, const std::vector<double>& h, double strength, double ambient) {
  int w = img.width(), hh = img.height();
  auto H = [&](int x, int y) { return h[size_t((y + hh) % hh) * w + size_t((x + w) % w)]; };
  std::vector<uint8_t>& px = img.pixels();
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < w; ++x) {
      double gx = (H(x + 1, y) - H(x - 1, y)) * 0.5 * strength;
      double gy = (H(x, y + 1) - H(x, y - 1)) * 0.5 * strength;
      // Normal (-gx, -gy, 1), light from the upper left and above.
      double nz = 1.0 / std::sqrt(gx * gx + gy * gy + 1);
      double lx = -0.5, ly = -0.5, lz = 0.707;
      double lambert = std::max(0.0, (-gx * lx - gy * ly + lz) * nz);
      // Dividing by 0.707 makes level ground come out at exactly 1 and keep its colour. Slopes
      // facing the light exceed 1, and those turned fully away stop at ambient. With ambient 0.6,
      // gx = 0.5 gives about 1.08 and gx = -0.5 about 0.83.
      double k = ambient + (1 - ambient) * lambert / 0.707;
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      // Lit slopes can push a channel past 255, which would wrap round in the cast without the
      // clamp. Alpha is left alone.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(std::lround(p[c] * k), 0l, 255l));
    }
}

// The clamp means f can only keep or reduce the existing alpha, never raise it.
void ScaleAlpha(Image& img, const std::function<double(double, double)>& f) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      uint8_t* p = img.At(x, y);
      double a = p[3] * std::clamp(f((x + 0.5) / img.width(), (y + 0.5) / img.height()), 0.0, 1.0);
      p[3] = uint8_t(std::lround(a));
    }
}

namespace {

// Decodes one UTF-8 code point; advances s.
uint32_t NextCodePoint(const char*& s) {
  // The caller must not be at the terminator, since this byte is consumed unchecked.
  unsigned char c = static_cast<unsigned char>(*s++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three following bytes.
  // For C3 BC this gives 3, then (3 << 6) | 0x3C = 0xFC. The loop stops at the terminator if the
  // sequence is cut short.
  uint32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra && *s; ++i) cp = (cp << 6) | (static_cast<unsigned char>(*s++) & 0x3F);
  return cp;
}

// With a null img it only measures. Returns the advance width in pixels, or -1 if FreeType or the
// font cannot be opened; y is the baseline. Each call opens its own library and face, so calls on
// different threads share no FreeType state.
double RenderText(Image* img, const char* fontFile, const char* utf8, double x, double y, double size,
                  const Color& c) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return -1;
  FT_Face face;
  if (FT_New_Face(lib, fontFile, 0, &face)) {
    FT_Done_FreeType(lib);
    return -1;
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(size)));
  double pen = x;
  FT_UInt previous = 0;
  for (const char* s = utf8; *s;) {
    uint32_t cp = NextCodePoint(s);
    FT_UInt glyph = FT_Get_Char_Index(face, cp);
    if (previous && glyph && FT_HAS_KERNING(face)) {
      FT_Vector k;
      FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &k);
      // FreeType reports kerning and advances in 1/64 pixel. The pen keeps the fraction and is
      // rounded only when a glyph is placed, so rounding errors do not build up.
      pen += k.x / 64.0;
    }
    // A glyph that fails to load or render is skipped without moving the pen.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL))
      continue;
    FT_GlyphSlot g = face->glyph;
    if (img) {
      int ox = int(std::lround(pen)) + g->bitmap_left;
      // bitmap_top counts upwards from the baseline while image rows count downwards, hence the
      // subtraction.
      int oy = int(std::lround(y)) - g->bitmap_top;
      for (unsigned row = 0; row < g->bitmap.rows; ++row)
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          uint8_t a = g->bitmap.buffer[row * g->bitmap.pitch + col];
          if (a) img->Blend(ox + int(col), oy + int(row), c, a / 255.0);
        }
    }
    pen += g->advance.x / 64.0;
    previous = glyph;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return pen - x;
}

}  // namespace

double DrawText(Image& img, const char* fontFile, const char* utf8, double x, double y, double size,
                const Color& c) {
  return RenderText(&img, fontFile, utf8, x, y, size, c);
}

double MeasureText(const char* fontFile, const char* utf8, double size) {
  return RenderText(nullptr, fontFile, utf8, 0, 0, size, {});
}

// A Gaussian blur done as a row pass and then a column pass, which costs far less than a full
// square kernel. Radius is the standard deviation and must be above zero; radius 2 gives r = 5 and
// 11 weights.
Image BlurredAlpha(const Image& img, double radius) {
  int w = img.width(), h = img.height();
  int r = int(std::ceil(radius * 2.5));
  std::vector<double> kernel(size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += kernel[size_t(i + r)] = std::exp(-0.5 * i * i / (radius * radius));
  // Weights summing to 1 keep evenly opaque areas at their original alpha.
  for (double& k : kernel) k /= sum;
  std::vector<double> a(size_t(w) * h), tmp(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = img.At(x, y)[3] / 255.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int i = -r; i <= r; ++i) {
        // Beyond the edge the border pixel is repeated, so shapes touching the border do not fade
        // there.
        int xx = std::clamp(x + i, 0, w - 1);
        s += a[size_t(y) * w + xx] * kernel[size_t(i + r)];
      }
      tmp[size_t(y) * w + x] = s;
    }
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int i = -r; i <= r; ++i) {
        int yy = std::clamp(y + i, 0, h - 1);
        s += tmp[size_t(yy) * w + x] * kernel[size_t(i + r)];
      }
      // The source colours are dropped: the result is white, with the blurred coverage as its
      // alpha.
      out.Set(x, y, {1, 1, 1, s});
    }
  return out;
}

}  // namespace artgen
