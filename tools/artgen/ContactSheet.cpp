#include "tools/artgen/ContactSheet.h"

#include <algorithm>
#include <string>

#include "tools/artgen/Paint.h"

namespace artgen {

Image MakeContactSheet(const std::vector<ArtOutput::Kept>& textures) {
  const int tile = 180, pad = 12, label = 22, columns = 8;
  std::vector<const ArtOutput::Kept*> shown;
  for (const ArtOutput::Kept& k : textures)
    if (k.name.rfind("453/", 0) == 0 && k.image.width() > 1) shown.push_back(&k);
  int rows = int((shown.size() + columns - 1) / columns);
  int W = columns * (tile + pad) + pad, H = rows * (tile + pad + label) + pad + 40;
  Image sheet(W, H, Rgb(34, 40, 36));
  DrawText(sheet, kFontSansBold, "Glenmoor world textures", pad, 28, 20, Rgb(230, 232, 220));
  for (size_t i = 0; i < shown.size(); ++i) {
    const Image& src = shown[i]->image;
    int cx = pad + int(i % columns) * (tile + pad), cy = 40 + pad + int(i / columns) * (tile + pad + label);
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
    if (tw > tile) size *= tile / tw;
    DrawText(sheet, kFontSans, name.c_str(), cx, cy + tile + 15, size, Rgb(220, 224, 210));
  }
  return sheet;
}

}  // namespace artgen
