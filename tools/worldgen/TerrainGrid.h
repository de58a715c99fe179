// TerrainGrid: the valley's height field as the program stores and draws it, and the file Land.eld.
//
// 40 x 40 vertices over 2500 x 2500 units; vertex (c, r) stands at x = -1250 + c * spacing,
// z = 1250 - r * spacing (rows run toward -z), row-major. Heights are rounded to float as soon as
// they are final, so every query below answers exactly what the program will see. Two height rules
// exist side by side: the surface as drawn (cell diagonals alternate in a checkerboard) and the
// program's height query (one diagonal in every cell); whatever must stay above or below the ground
// is checked against both.
//
// Owns plain arrays; MakeTerrain builds it once from the river courses and the house pad.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/worldgen/RiverCourse.h"
#include "tools/worldgen/Vec.h"

namespace worldgen {

constexpr int kGridSize = 40;
constexpr double kTerrainSize = 2500.0;
constexpr double kTerrainHalf = kTerrainSize / 2;
constexpr double kMinHeight = -30.0;
constexpr double kMaxHeight = 458.0;

// Layer numbers as the file names them (0 is the program's own black base layer).
enum TerrainLayer : int {
  kLightDirt = 1,
  kForestFloor = 2,
  kForestFloorDark = 3,
  kGreyishMud = 4,
  kFreshWater = 5,  // named in the file for the water's colour; no vertex uses it
};

extern const char* const kLayerNames[5];

struct HousePad {
  double x = 0, z = 0;  // footprint centre
  double radius = 0;    // flattened within this distance
  double height = 0;    // ground level of the pad
};

// A straight walk of trodden ground (from the house down to the bridge).
struct DirtPath {
  std::vector<Vec3> points;
  double halfWidth = 30;
};

struct TerrainGrid {
  std::array<double, kGridSize * kGridSize> height{};
  std::array<int, kGridSize * kGridSize> layer{};

  static double Spacing() { return kTerrainSize / (kGridSize - 1); }
  static double X(int c);
  static double Z(int r);
  double H(int c, int r) const { return height[r * kGridSize + c]; }
  double& H(int c, int r) { return height[r * kGridSize + c]; }

  // The surface as drawn; points outside the grid take the nearest edge cell's plane.
  double RenderedHeight(double x, double z) const;
  // The program's height query without its small lift.
  double QueryHeight(double x, double z) const;
  // The higher of the two: what "above the ground" must clear.
  double SurfaceHeight(double x, double z) const;
  // The lower of the two: what "below the ground" must stay under.
  double LowestHeight(double x, double z) const;
  // Smooth normal from the neighbouring heights.
  Vec3 Normal(double x, double z) const;
  // Highest ground within a radius (sampled).
  double MaxHeightAround(double x, double z, double radius) const;

  std::vector<uint8_t> Encode() const;
};

// Pads are level places (the house, the bridge's ends), flattened before the water is cut in.
TerrainGrid MakeTerrain(const RiverCourses& rivers, const std::vector<HousePad>& pads, const DirtPath& path);

// Lowers the ground wherever it would show through a water ribbon, so the water surface stays
// above the drawn terrain along the whole course (waves included).
void CarveUnderWater(TerrainGrid& grid, const RiverCourses& rivers);

// Every point on the water ribbons where the ground comes within `margin` of the surface.
struct WaterViolation {
  Vec3 point;
  double ground;
};
std::vector<WaterViolation> FindGroundAboveWater(const TerrainGrid& grid, const RiverCourses& rivers,
                                                 double margin);

}  // namespace worldgen
