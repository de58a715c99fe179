// ContactSheet: all generated textures laid out on one page (for the docs), in name order, each tile
// on a checkerboard so that alpha shows, with its file name underneath.
#pragma once

#include <vector>

#include "tools/artgen/ArtOutput.h"

namespace artgen {

assetkit::Image MakeContactSheet(const std::vector<ArtOutput::Kept>& textures);

}  // namespace artgen
