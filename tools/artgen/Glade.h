// Glade: a painted view of the valley (sky, hills, meadow, river, trees) for the pictures that show
// the scene outside the 3D engine: the loading screen, the preview and dialog bitmaps, the docs.
#pragma once

#include "tools/artgen/Paint.h"

namespace artgen {

// Paints the whole image; the sun stands in the upper right. Drawn at twice the size internally.
Image PaintGlade(int width, int height);

}  // namespace artgen
