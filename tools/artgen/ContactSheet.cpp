/*
 * Composes one page from the kept textures: a painted banner with a title, then a grid of eight
 * columns. The entries are filtered first because their number sets the sheet's height. Each is
 * then fitted into a square tile, blended over a checkerboard and labelled; cells fill left to
 * right in the order given.
 */
#include "tools/artgen/ContactSheet.h"

#include <algorithm>
#include <string>

#include "tools/artgen/Glade.h"
#include "tools/artgen/Paint.h"

namespace artgen {

Image MakeContactSheet(const std::vector<ArtOutput::Kept>& textures) {
  const int tile = 180, pad = 12, label = 22, columns = 8;
  std::vector<const ArtOutput::Kept*> shown;
  for (const ArtOutput::Kept& k : textures)
    if (k.name.rfind("453/", 0) == 0 && k.image.width() > 1) shown.push_back(&k);
  // Rounds up, so 17 textures take (17 + 7) / 8 = 3 rows and an empty list takes 0.
  int rows = int((shown.size() + columns - 1) / columns);
  const int banner = 320;
  int W = columns * (tile + pad) + pad, H = rows * (tile + pad + label) + pad + 40 + banner;
  Image sheet(W, H, Rgb(34, 40, 36));
  // The valley the textures make, painted, as the page's head.
  Image glade = PaintGlade(W, banner);
  for (int y = 0; y < banner; ++y)
    for (int x = 0; x < W; ++x) sheet.Set(x, y, glade.Get(x, y));
  double tw = MeasureText(kFontSerifBold, "Glenmoor", 64);
  DrawText(sheet, kFontSerifBold, "Glenmoor", (W - tw) / 2 + 2, 92, 64, Color{0.05, 0.08, 0.04, 0.6});
  DrawText(sheet, kFontSerifBold, "Glenmoor", (W - tw) / 2, 90, 64, Rgb(252, 248, 232));
  DrawText(sheet, kFontSansBold, "World textures", pad, banner + 28, 20, Rgb(230, 232, 220));
  for (size_t i = 0; i < shown.size(); ++i) {
    const Image& src = shown[i]->image;
    int cx = pad + int(i % columns) * (tile + pad), cy = banner + 40 + pad + int(i / columns) * (tile + pad + label);
    // The smaller ratio keeps proportions: 256 x 128 gives 0.703, hence 180 x 90, centred 45
    // pixels down. The floor of 1 below keeps very thin pictures from vanishing.
    double scale = std::min(double(tile) / src.width(), double(tile) / src.height());
    int w = std::max(1, int(src.width() * scale)), h = std::max(1, int(src.height() * scale));
    Image small = src.Resized(w, h);
    int ox = cx + (tile - w) / 2, oy = cy + (tile - h) / 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool check = ((x / 10) + (y / 10)) % 2;
        sheet.Set(ox + x, oy + y, check ? Rgb(200, 200, 200) : Rgb(150, 150, 150));
        sheet.Blend(ox + x, oy + y, small.Get(x, y));
      }
    std::string name = shown[i]->name.substr(std::string("453/Texture/").size());
    double size = 11;
    double tw = MeasureText(kFontSans, name.c_str(), size);
    // A name measuring 240 wide is drawn at 11 * 180 / 240 = 8.25 to fit.
    if (tw > tile) size *= tile / tw;
    DrawText(sheet, kFontSans, name.c_str(), cx, cy + tile + 15, size, Rgb(220, 224, 210));
  }
  return sheet;
}

}  // namespace artgen
