// ContactSheet: all generated textures laid out on one page (for the docs), in name order, each tile
// on a checkerboard so that alpha shows, with its file name underneath, under a painted view of the
// valley. docs/textures.png is made with
//   build/tools/artgen/glenmoor-artgen /tmp/art --sheet /tmp/sheet.png
//   convert /tmp/sheet.png -alpha off docs/textures.png
// (the alpha channel of the sheet is opaque anyway; dropping it keeps the file smaller).
#pragma once

#include <vector>

#include "tools/artgen/ArtOutput.h"

namespace artgen {

assetkit::Image MakeContactSheet(const std::vector<ArtOutput::Kept>& textures);

}  // namespace artgen
