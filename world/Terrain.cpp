/*
 * Turns a height grid into per-layer triangle lists and answers height queries on the same
 * surface. Loading checks the image, stores the grid, then computes normals and builds the lists,
 * in that order, since each list vertex copies its normal. Columns run towards positive x and rows
 * towards negative z, centred on the origin. List building and height queries both ask UsesLayoutA
 * how a cell is split, so the two must stay in step.
 */
#include "world/Terrain.h"

#include <cmath>

#include "world/ByteReader.h"
#include "world/VectorMath.h"

namespace world {
namespace {

// One slot fewer than the table holds, because slot 0 is taken by the built-in black layer and
// names from the image start at 1.
constexpr int kMaxLayerNames = kMaxTerrainLayers - 1;
constexpr size_t kFileVertexSize = 16;

// Packs alpha into the top byte and repeats the grey in the other three: alpha 255 with grey 128
// gives 0xFF808080.
uint32_t VertexColor(uint8_t alpha, uint8_t grey) {
  return uint32_t(alpha) << 24 | uint32_t(grey) << 16 | uint32_t(grey) << 8 | grey;
}

}  // namespace

// All four triangles wind the same way round the grid, so a changed corner order would turn a
// triangle over. Owner values are positions within the triangle's corner list and have to follow
// any reordering.
CellTriangles TrianglesOfCell(int c, int r, bool layoutA) {
  CellTriangles t{};
  auto set = [&](int tri, int i, int cc, int rr) {
    t.corner[tri][i][0] = cc;
    t.corner[tri][i][1] = rr;
  };
  if (layoutA) {
    set(0, 0, c, r + 1), set(0, 1, c, r), set(0, 2, c + 1, r);
    set(1, 0, c, r + 1), set(1, 1, c + 1, r), set(1, 2, c + 1, r + 1);
    t.owner[0] = 1;  // (c, r)
    t.owner[1] = 2;  // (c+1, r+1)
  } else {
    set(0, 0, c, r), set(0, 1, c + 1, r), set(0, 2, c + 1, r + 1);
    set(1, 0, c, r + 1), set(1, 1, c, r), set(1, 2, c + 1, r + 1);
    t.owner[0] = 0;
    t.owner[1] = 1;
  }
  return t;
}

Vector3 Terrain::PositionAt(int c, int r) const {
  const TerrainVertex& v = At(c, r);
  return {v.x, v.y, v.z};
}

// The object is reset first, its public settings included, and the image is parsed into locals, so
// a refusal leaves the terrain empty.
bool Terrain::LoadTerrain(std::span<const uint8_t> bytes) {
  *this = Terrain{};
  ByteReader in(bytes);
  int32_t nameCount = in.I32();
  if (!in.ok() || nameCount < 0 || nameCount > kMaxLayerNames) return false;
  std::array<TerrainLayer, kMaxTerrainLayers> names{};
  names[0].name = "Black.bmp";
  for (int i = 1; i <= nameCount; ++i) names[i].name = std::string(in.String());
  float sx = in.F32(), sz = in.F32();
  int32_t nx = in.I32(), nz = in.I32();
  // Two vertices per axis make the one cell that the spacing below needs; a single one would
  // divide by zero.
  if (!in.ok() || nx < 2 || nz < 2) return false;
  if (!in.Has(uint64_t(nx) * uint64_t(nz) * kFileVertexSize)) return false;

  std::vector<TerrainVertex> grid(size_t(nx) * size_t(nz));
  for (TerrainVertex& v : grid) {
    v.layer = in.I32();
    v.x = in.F32();
    v.y = in.F32();
    v.z = in.F32();
    v.grey = 255;
    // A layer without a name would index past the layer table.
    if (v.layer < 0 || v.layer > nameCount) return false;
  }

  layerCount = nameCount + 1;
  layers = std::move(names);
  columns = nx;
  rows = nz;
  sizeX = sx;
  sizeZ = sz;
  // Spacing counts cells, not vertices: 40 columns over a size of 390 give 390 / 39 = 10.
  spacingX = sizeX / float(nx - 1);
  spacingZ = sizeZ / float(nz - 1);
  vertices = std::move(grid);
  ComputeNormals();
  BuildLists();
  return true;
}

// Sums the cross products of neighbouring edges around each vertex, up to four, and scales the sum
// to length one. The products are not normalised first, so larger faces weigh more. Border
// vertices use only the quadrants they have, and a zero sum falls back to straight up.
void Terrain::ComputeNormals() {
  normals_.assign(vertices.size(), Vector3{});
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      Vector3 v = PositionAt(c, r);
      bool hasL = c > 0, hasR = c + 1 < columns, hasU = r > 0, hasD = r + 1 < rows;
      Vector3 l = hasL ? PositionAt(c - 1, r) - v : Vector3{};
      Vector3 rr = hasR ? PositionAt(c + 1, r) - v : Vector3{};
      Vector3 u = hasU ? PositionAt(c, r - 1) - v : Vector3{};
      Vector3 d = hasD ? PositionAt(c, r + 1) - v : Vector3{};
      Vector3 sum;
      if (hasL && hasU) sum = sum + Cross(l, u);
      if (hasU && hasR) sum = sum + Cross(u, rr);
      if (hasR && hasD) sum = sum + Cross(rr, d);
      if (hasD && hasL) sum = sum + Cross(d, l);
      float length = Length(sum);
      normals_[size_t(r) * columns + c] = length > 0 ? sum * (1.0f / length) : Vector3{0, 1, 0};
    }
  }
}

void Terrain::AppendTriangle(TerrainTriangleList& list, const int (&corners)[3][2],
                             const uint8_t (&alpha)[3], int cellC, int cellR) {
  const float k = float(textureRepeat);
  const int cr = cellR % textureRepeat, cc = cellC % textureRepeat;
  for (int i = 0; i < 3; ++i) {
    int c = corners[i][0], r = corners[i][1];
    const TerrainVertex& v = At(c, r);
    Vector3 n = NormalAt(c, r);
    TerrainDrawVertex d;
    d.x = v.x, d.y = v.y, d.z = v.z;
    d.nx = n.x, d.ny = n.y, d.nz = n.z;
    d.color = VertexColor(alpha[i], v.grey);
    // Rows drive tu downwards and columns drive tv upwards. With a repeat of 3, cell row 4 has cr
    // = 1, so its corners get 0.667 and 0.333. Coordinates depend on the cell, not just the
    // vertex: row 3 is 0 for the cell above it and 1 for the cell below, which lets the texture
    // restart.
    d.tu = r == cellR ? 1.0f - float(cr) / k : 1.0f - float(cr + 1) / k;
    d.tv = c == cellC ? float(cc) / k : float(cc + 1) / k;
    list.vertices.push_back(d);
  }
  list.triangleCount += 1;
}

void Terrain::BuildLists() {
  for (TerrainLayerLists& lists : layerLists) lists = TerrainLayerLists{};
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < columns; ++c) {
      CellTriangles cell = TrianglesOfCell(c, r, UsesLayoutA(c, r));
      for (int t = 0; t < 2; ++t) {
        const auto& corners = cell.corner[t];
        int layerOf[3];
        for (int i = 0; i < 3; ++i) layerOf[i] = At(corners[i][0], corners[i][1]).layer;
        int owner = layerOf[cell.owner[t]];
        uint8_t alpha[3];
        bool allOpaque = true;
        for (int i = 0; i < 3; ++i) {
          // Corners of the owner's layer get full weight and the others none. For layers 2, 2, 5
          // with owner 2 the weights are 255, 255, 0.
          alpha[i] = layerOf[i] == owner ? 255 : 0;
          allOpaque = allOpaque && alpha[i] == 255;
        }
        if (allOpaque) {
          AppendTriangle(layerLists[owner].opaque, corners, alpha, c, r);
          continue;
        }
        AppendTriangle(layerLists[owner].blend, corners, alpha, c, r);
        // The base goes to layer 0's opaque list, which is drawn without blending, so the alpha
        // passed here has no effect there.
        AppendTriangle(layerLists[0].opaque, corners, alpha, c, r);
        for (int i = 0; i < 3; ++i) {
          if (alpha[i] != 0) continue;
          // Each foreign corner adds its own triangle, weighted at that corner alone. In the 2, 2,
          // 5 case layer 5 gets 0, 0, 255. Two foreign corners of one layer add two triangles to
          // the same list, and the weights still total 255 per corner.
          uint8_t only[3] = {0, 0, 0};
          only[i] = 255;
          AppendTriangle(layerLists[layerOf[i]].blend, corners, only, c, r);
        }
      }
    }
  }
}

float Terrain::GetTerrainHeight(float x, float z, int level) const {
  if (!loaded()) return 0;
  auto cellIndex = [](float value, int last) {
    // Clamped as a float first: a far or undefined coordinate must not overflow the conversion.
    if (!(value > 0)) return 0;
    if (value >= float(last)) return last;
    return int(value);
  };
  // The clamp picks the nearest edge cell for a point outside the grid, while x and z stay as
  // given, so the edge triangle's plane is extended outwards.
  int o = cellIndex((sizeX / 2 + x) / spacingX, columns - 2);
  int a = cellIndex((sizeZ / 2 - z) / spacingZ, rows - 2);
  float x0 = -sizeX / 2 + spacingX * float(o);
  float z0 = sizeZ / 2 - spacingZ * float(a);
  // The answer must lie on the triangle that is drawn, so the split follows the cell's own diagonal:
  // with alternating diagonals half the cells are cut the other way, and a plane from the wrong
  // half lifts or buries what stands on it by many units.
  const float fx = (x - x0) / spacingX, fz = (z0 - z) / spacingZ;
  Vector3 p1, p2, p3;
  if (UsesLayoutA(o, a)) {
    p1 = PositionAt(o, a + 1);
    p2 = PositionAt(o + 1, a);
    // The cell's diagonal is the line fx + fz = 1. At fx 0.25 and fz 0.5 the sum is 0.75, so the
    // point lies on the (o, a) side.
    p3 = fx + fz < 1 ? PositionAt(o, a) : PositionAt(o + 1, a + 1);
  } else {
    p1 = PositionAt(o, a);
    p2 = PositionAt(o + 1, a + 1);
    p3 = fz > fx ? PositionAt(o, a + 1) : PositionAt(o + 1, a);
  }
  // Solves p*x + q*y + s*z = 1 through the three corners by Cramer's rule, then takes y from it.
  // Flat ground at height 5 gives p = s = 0 and q = 0.2, so level 0 returns 5.075.
  float d = Determinant3(p1, p2, p3);
  // The determinant vanishes when the plane passes through the origin, as flat ground at height 0
  // does. The cell corner's height is used then, with its own lift per level.
  if (std::fabs(d) > 0.0001f) {
    float p = Determinant3({1, p1.y, p1.z}, {1, p2.y, p2.z}, {1, p3.y, p3.z}) / d;
    float q = Determinant3({p1.x, 1, p1.z}, {p2.x, 1, p2.z}, {p3.x, 1, p3.z}) / d;
    float s = Determinant3({p1.x, p1.y, 1}, {p2.x, p2.y, 1}, {p3.x, p3.y, 1}) / d;
    if (q != 0) return (1 - p * x - s * z) / q + float(level + 1) * 0.075f;
  }
  return PositionAt(o, a).y + float(level + 1) * 0.085f;
}

}  // namespace world
