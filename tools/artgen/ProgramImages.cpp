// Pictures the program shows outside the 3D scene: the loading screen (a painted glade with the
// product's name, a "loading" badge for the lower right corner and three transparent corner pieces),
// the preview and dialog bitmaps, the logo and the window icon.
//
// The icon (ICON 224) is a 64 x 64 32-bit BMP with alpha (BITMAPV4HEADER, BI_BITFIELDS), which SDL's
// BMP reader loads directly into a surface for a window icon.
#include <algorithm>
#include <cmath>

#include "tools/artgen/Glade.h"
#include "tools/artgen/Jobs.h"
#include "tools/assetkit/ImageWriters.h"

namespace artgen {

namespace {

// Text with a soft dark shadow under it, centred on cx.
void Title(Image& img, const char* font, const char* text, double cx, double baseline, double size,
           const Color& c, double shadowRadius) {
  double w = MeasureText(font, text, size);
  Image mask(img.width(), img.height());
  DrawText(mask, font, text, cx - w / 2, baseline, size, {1, 1, 1, 1});
  Image shadow = BlurredAlpha(mask, shadowRadius);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.Blend(x + int(shadowRadius * 0.3), y + int(shadowRadius * 0.3), Color{0.05, 0.08, 0.04, 0.75},
                shadow.At(x, y)[3] / 255.0);
  DrawText(img, font, text, cx - w / 2, baseline, size, c);
}

Image LoadingScreen() {
  Image img = PaintGlade(512, 512);
  Title(img, kFontSerifBold, "Glenmoor", 256, 150, 82, Rgb(252, 248, 232), 6);
  Title(img, kFontSans, "3D Screensaver", 256, 188, 24, Rgb(240, 240, 226), 3);
  return img;
}

Image LoadingBadge() {
  Image img(256, 128);
  // A rounded translucent plate near the corner with the word and a row of dots.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      double dx = std::max({0.0, 40.0 - x, x - 240.0}), dy = std::max({0.0, 66.0 - y, y - 112.0});
      double d = std::hypot(dx, dy);
      double a = assetkit::SmoothStep(14, 10, d) * 0.55;
      img.Set(x, y, {0.06, 0.1, 0.06, a});
    }
  double w = MeasureText(kFontSans, "Wird geladen", 22);
  DrawText(img, kFontSans, "Wird geladen", 140 - w / 2, 96, 22, Rgb(240, 240, 226));
  for (int i = 0; i < 3; ++i) img.FillDisc(140 + w / 2 + 8 + i * 9, 93, 2.6, Rgb(240, 240, 226));
  img.BleedColorIntoTransparent();
  return img;
}

Image Logo(int size, bool transparentCorners) {
  const int S = size * 4;
  Color bg = transparentCorners ? Color{0.94, 0.94, 0.94, 0} : Rgb(240, 240, 240);
  Image img(S, S, bg);
  double r = S * 0.46, c = S * 0.5;
  // A round badge: sky, sun, a hill and a conifer.
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      if (d > r + 1) continue;
      double t = double(y) / S;
      Color sky = assetkit::Mix(Rgb(80, 140, 210), Rgb(214, 230, 236), t);
      double sun = std::hypot(x - S * 0.66, y - S * 0.36);
      sky = assetkit::Mix(sky, Rgb(255, 244, 200), assetkit::SmoothStep(S * 0.2, S * 0.07, sun));
      double hill = S * (0.66 + 0.06 * std::sin(x * 6.0 / S));
      if (y > hill) sky = assetkit::Mix(Rgb(100, 150, 60), Rgb(70, 110, 44), (y - hill) / (S - hill));
      img.Blend(x, y, sky, assetkit::Clamp01(r + 0.5 - d));
    }
  double tx = S * 0.38, ground = S * 0.8, h = S * 0.56;
  for (int k = 0; k < 5; ++k) {
    double top = ground - h + k * h * 0.16, hw = S * (0.06 + 0.035 * k);
    FillPolygon(img, {{tx, top}, {tx + hw, top + h * 0.26}, {tx - hw, top + h * 0.26}}, Rgb(34, 70, 40));
  }
  // Rim.
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      double ring = assetkit::Clamp01(1 - std::abs(d - r) / (S * 0.018));
      if (ring > 0) img.Blend(x, y, Rgb(60, 84, 50), ring);
    }
  return img.Downscale(4);
}

Image Preview(int w, int h, bool title) {
  Image img = PaintGlade(w, h);
  if (title) Title(img, kFontSerifBold, "Glenmoor", w / 2.0, h * 0.3, h * 0.2, Rgb(252, 248, 232), 2);
  return img;
}

}  // namespace

void MakeProgramImages(ArtOutput& out) {
  out.WriteImage("res/CustomData_499.jpg", LoadingScreen(), 90);
  out.WriteImage("res/CustomData_493.tga", LoadingBadge());
  Image clear(1, 1, {0, 0, 0, 0});
  out.WriteImage("res/CustomData_494.tga", clear);
  out.WriteImage("res/CustomData_495.tga", clear);
  out.WriteImage("res/CustomData_497.tga", clear);
  out.WriteImage("res/BITMAP_432.bmp", Preview(155, 115, true));
  out.WriteImage("res/BITMAP_434.bmp", Preview(190, 144, false));
  out.WriteImage("res/BITMAP_437.bmp", Logo(70, false));
  out.Write("res/ICON_224.bmp", assetkit::EncodeBmp32(Logo(64, true)));
}

}  // namespace artgen
