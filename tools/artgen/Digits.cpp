// The clock's glyph pictures: light characters on black, 128 x 128. The overlay adds a glyph over a
// copy that first darkens the background by the glyph's own brightness, so a soft halo around the
// stroke gives the digits a shadow that keeps them legible over a bright sky.
#include <cmath>
#include <string>

#include "tools/artgen/Jobs.h"
#include "tools/artgen/Paint.h"

namespace artgen {

namespace {

constexpr int kSize = 128;

Image Glyph(const char* text) {
  const double size = 104;
  Image mask(kSize, kSize);
  double width = MeasureText(kFontSansBold, text, size);
  // Character cells are spaced at 0.79 of their width, so the glyph keeps inside the middle 80 %.
  double scale = width > kSize * 0.8 ? kSize * 0.8 / width : 1.0;
  double s = size * scale;
  double w = MeasureText(kFontSansBold, text, s);
  DrawText(mask, kFontSansBold, text, (kSize - w) / 2, kSize * 0.5 + s * 0.36, s, {1, 1, 1, 1});
  Image halo = BlurredAlpha(mask, 3.0);
  Image img(kSize, kSize, {0, 0, 0, 1});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double core = mask.At(x, y)[3] / 255.0;
      double glow = halo.At(x, y)[3] / 255.0;
      double v = std::max(core, 0.35 * glow);
      // A faint cool tint toward the edge of the stroke, white in the middle.
      img.Set(x, y, {v * (0.92 + 0.08 * core), v * (0.96 + 0.04 * core), v, 1});
    }
  return img;
}

}  // namespace

void MakeDigits(ArtOutput& out) {
  struct Entry {
    const char* file;
    const char* text;
  };
  const Entry entries[] = {
      {"digit_0.JPG", "0"}, {"digit_1.JPG", "1"}, {"digit_2.JPG", "2"}, {"digit_3.JPG", "3"},
      {"digit_4.JPG", "4"}, {"digit_5.JPG", "5"}, {"digit_6.JPG", "6"}, {"digit_7.JPG", "7"},
      {"digit_8.JPG", "8"}, {"digit_9.JPG", "9"}, {"digit_ddot.JPG", ":"}, {"digit_dot.JPG", "."},
      {"digit_A.JPG", "A"}, {"digit_M.JPG", "M"}, {"digit_P.JPG", "P"},
  };
  for (const Entry& e : entries) out.WriteImage(std::string("452/Digits/") + e.file, Glyph(e.text), 92);
}

}  // namespace artgen
