// Jobs: every asset family the art generator makes, one function each, run side by side by main.
//
// Each job draws from its own fixed seeds and writes only its own files through ArtOutput, so jobs
// can run in any order on any number of threads and the bytes stay the same.
//
// Folders below the output root: 453/ (world archive content: Texture/...), 452/ (digits archive
// content: Digits/...), res/ (single resources, named TYPE_ID.ext).
//
// Texture layouts other generators map onto (u right, v down, v = 0 is the image's top row):
// - bark_*.jpg, rock*.jpg, house_*.jpg, bridge_planks.jpg tile in u and v. house_logs: logs run along
//   u, 4 logs per repeat of v. house_roof: shingle rows along u, 8 rows per repeat of v, rows
//   overlapping downward (the ridge at v = 0). bridge_planks: planks run along v, 6 planks across u.
// - stump.jpg: u 0-0.5 bark (tiles in v), u 0.5-1 the cut face, rings centred at (0.75, 0.5).
// - Foliage cards (pine_branches, birch_leaves, oak_leaves, fern, thickshrub): content inside the
//   square, transparent border; pine_branches has its twig base at the left edge centre (u 0, v 0.5)
//   pointing toward +u; fern and thickshrub stand on the bottom edge (v = 1 ground).
// - forest_bgtrees2.tga: 1024 x 256 strip of tree silhouettes, ground at v = 1, tiles in u.
// - Creatures (bird, moth, dragonfly): u 0-0.5 body from above, head toward v = 0; u 0.5-1 one wing
//   from above, root at u = 0.5, tip at u = 1, leading edge toward v = 0.
#pragma once

#include "tools/artgen/ArtOutput.h"

namespace artgen {

void MakeGroundTextures(ArtOutput& out);
void MakeSkyFace(ArtOutput& out, int face);  // face 0-5 in the sky-box file's order
void MakeSceneTextures(ArtOutput& out);      // grass, smoke, corona set, water layers
void MakeFoliageTextures(ArtOutput& out);    // leaves, branches, background trees, fern, shrub
void MakeSurfaceTextures(ArtOutput& out);    // bark, rock, stump, house, bridge
void MakeCreatureTextures(ArtOutput& out);
void MakeDigits(ArtOutput& out);
void MakeProgramImages(ArtOutput& out);      // loading screen, bitmaps, icon
void MakeLocalization(ArtOutput& out);
void MakeMusic(ArtOutput& out);
void MakeEffectSounds(ArtOutput& out);
void MakeAmbientLoops(ArtOutput& out);

}  // namespace artgen
