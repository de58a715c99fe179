// Models: every model of the world, built from code, with the clip that animates it where it moves.
//
// A model is built in its own units (y up, standing on y = 0 at its anchor, the point that meets the
// ground; creatures face +X with their centre at the origin). The object map scales each placement
// uniformly, so models are made at their natural size and placed with a scale near 1.
//
// Texture layouts are those the painted textures follow (u right, v down, v = 0 the top row):
// bark tiles, foliage cards with their content inside the square (pine twigs start at the left edge
// centre and point toward +u; fern and shrub stand on the bottom edge), background tree strips stand
// on v = 1, creatures carry the body in the left half (head toward v = 0) and one wing in the right
// half (root at u = 0.5, leading edge toward v = 0).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/worldgen/ModelData.h"

namespace worldgen {

enum class CrownShape { Cone, Ellipsoid };

// What the rest of the generator needs to know about a tree's volume (in model units).
struct TreeShape {
  double height = 0;        // trunk base to the top
  double trunkRadius = 0;   // at the base
  double crownBottom = 0;   // lowest foliage
  double crownRadius = 0;   // widest foliage
  double crownCentre = 0;   // height of the widest part
  CrownShape crown = CrownShape::Cone;
};

struct BuiltModel {
  ModelData model;
  std::optional<AnimationData> animation;
  Vec3 anchor;  // model-space point that sits on the ground (or flies along the track)
  TreeShape tree;  // for trees, ferns and shrubs
};

BuiltModel MakePine(const std::string& name, double height, double spread, uint64_t seed);
BuiltModel MakeBroadleaf(const std::string& name, const std::string& bark, const std::string& leaves,
                         double height, double crownRadius, double trunkRadius, int limbs, uint64_t seed);
BuiltModel MakeFern();
BuiltModel MakeShrub();
BuiltModel MakeBackgroundTrees();
BuiltModel MakeRock(const std::string& name, const std::string& texture, double size, double flatness,
                    uint64_t seed);
BuiltModel MakeStump();

// The house: floor at y = 0, its long side along X, the door side facing -Z; the chimney stands at
// the +X end.
struct HouseShape {
  double length = 170, depth = 120;  // walls, along X and Z
  double eaves = 96, ridge = 152;
  Vec3 chimneyTop;  // centre of the chimney's top face
  double foundationDepth = 30;
};
BuiltModel MakeHouse(HouseShape& shape);

// The bridge runs along X, centred on the origin, deck top at y = 0 at its ends.
struct BridgeShape {
  double length = 180, width = 44, arch = 9;
};
BuiltModel MakeBridge(const BridgeShape& shape);

BuiltModel MakeBird();
BuiltModel MakeMoth();
BuiltModel MakeDragonfly();

}  // namespace worldgen
