// The solid things of the valley: rocks, a stump, the house and the bridge. None of them moves.
#include <algorithm>
#include <cmath>
#include <map>

#include "tools/assetkit/Noise.h"
#include "tools/assetkit/Rng.h"
#include "tools/worldgen/Models.h"
#include "tools/worldgen/Shapes.h"

namespace worldgen {

namespace {

// An icosahedron subdivided twice: 162 points on the unit sphere.
void Icosphere(std::vector<Vec3>& points, std::vector<std::array<int, 3>>& faces) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
            {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (Vec3& p : points) p = Normalize(p);
  faces = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
           {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
           {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  for (int level = 0; level < 2; ++level) {
    std::map<std::pair<int, int>, int> mids;
    auto mid = [&](int a, int b) {
      auto key = std::minmax(a, b);
      auto it = mids.find(key);
      if (it != mids.end()) return it->second;
      points.push_back(Normalize(points[a] + points[b]));
      return mids[key] = int(points.size() - 1);
    };
    std::vector<std::array<int, 3>> next;
    for (auto& f : faces) {
      int ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
      next.push_back({f[0], ab, ca});
      next.push_back({f[1], bc, ab});
      next.push_back({f[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    faces = next;
  }
}

}  // namespace

BuiltModel MakeRock(const std::string& name, const std::string& texture, double size, double flatness,
                    uint64_t seed) {
  BuiltModel out;
  ModelData& m = out.model;
  m.name = name + ".EMD";
  m.materials.push_back({texture, {0.75, 0.75, 0.75}, {0.9, 0.9, 0.9}, {0.15, 0.15, 0.15}, 20, 1, 1});
  std::vector<Vec3> pts;
  std::vector<std::array<int, 3>> faces;
  Icosphere(pts, faces);
  assetkit::Rng rng(seed);
  double sx = size * rng.Range(0.85, 1.2), sz = size * rng.Range(0.75, 1.0), sy = size * flatness;
  std::vector<Vec3> pos(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    Vec3 p = pts[i];
    double n = assetkit::FbmPerlin(p.x * 1.6 + seed % 7, p.y * 1.6 + p.z * 1.3, 0, 0, 3, 0.55, uint32_t(seed));
    double bump = 1 + 0.28 * n;
    Vec3 q{p.x * sx * bump, p.y * sy * bump, p.z * sz * bump};
    // A flatter underside: rocks rest on the ground rather than on a point.
    if (q.y < -sy * 0.35) q.y = -sy * 0.35 + (q.y + sy * 0.35) * 0.3;
    pos[i] = q;
  }
  // Smooth normals from the faces around each point.
  std::vector<Vec3> normals(pts.size());
  for (auto& f : faces) {
    Vec3 n = Cross(pos[f[1]] - pos[f[0]], pos[f[2]] - pos[f[0]]);
    for (int k : f) normals[k] = normals[k] + n;
  }
  // Which way a face points decides its winding: the icosphere faces above run the other way round.
  MeshBuilder b("rock");
  int g = b.Group(0);
  const double repeat = 70;
  double lowest = 1e30;
  for (const Vec3& p : pos) lowest = std::min(lowest, p.y);
  double sink = lowest + (sy * 0.25);
  for (auto& f : faces) {
    Vec3 fn = Normalize(Cross(pos[f[1]] - pos[f[0]], pos[f[2]] - pos[f[0]]));
    // Texture from the side the face looks to most.
    auto uv = [&](Vec3 p) -> Vec2 {
      if (std::fabs(fn.y) > std::fabs(fn.x) && std::fabs(fn.y) > std::fabs(fn.z)) return {p.x / repeat, p.z / repeat};
      if (std::fabs(fn.x) > std::fabs(fn.z)) return {p.z / repeat, -p.y / repeat};
      return {p.x / repeat, -p.y / repeat};
    };
    BuildCorner c[3];
    for (int k = 0; k < 3; ++k) {
      Vec3 p = pos[f[k]] - Vec3{0, sink, 0};
      c[k] = {p, Normalize(normals[f[k]]), uv(pos[f[k]])};
    }
    if (Dot(fn, pos[f[0]] + pos[f[1]] + pos[f[2]]) >= 0)
      b.Triangle(g, c[0], c[1], c[2]);
    else
      b.Triangle(g, c[0], c[2], c[1]);
  }
  m.meshes.push_back(b.Take());
  out.anchor = {0, 0, 0};
  return out;
}

BuiltModel MakeStump() {
  BuiltModel out;
  ModelData& m = out.model;
  m.name = "stump.EMD";
  m.materials.push_back({"stump.jpg", {0.75, 0.75, 0.75}, {0.9, 0.9, 0.9}, {0.05, 0.05, 0.05}, 8, 1, 1});
  MeshBuilder b("stump");
  int g = b.Group(0);
  constexpr int kSides = 12;
  const double R = 24;
  assetkit::Rng rng(3301);
  double rough[kSides];
  for (double& r : rough) r = rng.Range(0.92, 1.08);
  // Sides: the bark half of the texture, twice round; the top is cut at a slant.
  auto ring = [&](int k, double y) {
    double a = 2 * kPi * (k % kSides) / kSides;
    double flare = y < 8 ? 1 + 0.45 * (8 - y) / 16 : 1.0;
    double r = R * rough[k % kSides] * flare;
    return Vec3{std::cos(a) * r, y, std::sin(a) * r};
  };
  auto topY = [&](int k) {
    double a = 2 * kPi * (k % kSides) / kSides;
    return 30 + 5 * std::cos(a);
  };
  const double ys[3] = {-8, 8, 0};
  for (int k = 0; k < kSides; ++k) {
    double u0 = 0.5 * (k % (kSides / 2)) / (kSides / 2), u1 = u0 + 0.5 / (kSides / 2);
    for (int row = 0; row < 2; ++row) {
      double ya0 = row == 0 ? ys[0] : ys[1];
      double ya1 = row == 0 ? ys[1] : topY(k), yb1 = row == 0 ? ys[1] : topY(k + 1);
      Vec3 a0 = ring(k, ya0), b0 = ring(k + 1, ya0), a1 = ring(k, ya1), b1 = ring(k + 1, yb1);
      Vec3 n0 = Normalize({a0.x, 0, a0.z}), n1 = Normalize({b0.x, 0, b0.z});
      double v0 = (ya0 + 8) / 45.0;
      // a1-b1 along the top edge, a0-b0 along the bottom; outward facing.
      b.Quad(g, {a1, n0, {u0, 1 - (ya1 + 8) / 45.0}}, {b1, n1, {u1, 1 - (yb1 + 8) / 45.0}},
             {b0, n1, {u1, 1 - v0}}, {a0, n0, {u0, 1 - v0}});
    }
  }
  // The cut face: rings centred in the right half.
  Vec3 centre{0, 30, 0};
  Vec3 up = Normalize({-5.0 / R * 0.9, 1, 0});
  for (int k = 0; k < kSides; ++k) {
    Vec3 a = ring(k, topY(k)), c = ring(k + 1, topY(k + 1));
    auto uv = [&](Vec3 p) { return Vec2{0.75 + 0.23 * p.x / (R * 1.08), 0.5 + 0.46 * p.z / (R * 1.08) * 0.5}; };
    b.Triangle(g, {centre, up, uv(centre)}, {c, up, uv(c)}, {a, up, uv(a)});
  }
  m.meshes.push_back(b.Take());
  out.anchor = {0, 0, 0};
  return out;
}

BuiltModel MakeHouse(HouseShape& s) {
  BuiltModel out;
  ModelData& m = out.model;
  m.name = "house.EMD";
  m.materials.push_back({"house_logs.jpg", {0.75, 0.72, 0.7}, {0.9, 0.88, 0.85}, {0.05, 0.05, 0.05}, 8, 1, 1});
  m.materials.push_back({"house_roof.jpg", {0.7, 0.7, 0.7}, {0.85, 0.85, 0.85}, {0.1, 0.1, 0.1}, 10, 1, 1});
  m.materials.push_back({"house_stone.jpg", {0.75, 0.75, 0.75}, {0.9, 0.9, 0.9}, {0.1, 0.1, 0.1}, 12, 1, 1});
  MeshBuilder b("house");
  int logs = b.Group(0), roof = b.Group(1), stone = b.Group(2);
  const double L = s.length / 2, D = s.depth / 2;
  const double logRepeat = 64;  // four logs of 16 units per repeat
  // Stone footing, wider than the walls, reaching down into the ground.
  Box(b, stone, {-L - 5, -s.foundationDepth, -D - 5}, {L + 5, 8, D + 5}, 60, false);
  // Log walls: u along each wall, v down from the eaves.
  auto wall = [&](Vec3 a, Vec3 c, double top) {
    // a and c are the bottom ends, the wall faces (c - a) x up turned outward by the order given.
    Vec3 up{0, top - 8, 0};
    double len = Length(c - a);
    Vec3 n = Normalize(Cross(Vec3{0, 1, 0}, c - a));
    b.Quad(logs, {a + up, n, {0, 0}}, {c + up, n, {len / logRepeat, 0}}, {c, n, {len / logRepeat, (top - 8) / logRepeat}},
           {a, n, {0, (top - 8) / logRepeat}});
  };
  Vec3 p0{-L, 8, -D}, p1{L, 8, -D}, p2{L, 8, D}, p3{-L, 8, D};
  wall(p0, p1, s.eaves);
  wall(p1, p2, s.eaves);
  wall(p2, p3, s.eaves);
  wall(p3, p0, s.eaves);
  // Gables above the end walls.
  for (int side = 0; side < 2; ++side) {
    double x = side == 0 ? -L : L;
    Vec3 n{side == 0 ? -1.0 : 1.0, 0, 0};
    Vec3 a{x, s.eaves, side == 0 ? D : -D}, c{x, s.eaves, side == 0 ? -D : D}, top{x, s.ridge, 0};
    double h = s.ridge - s.eaves;
    b.Triangle(logs, {top, n, {D / logRepeat, 0}}, {c, n, {2 * D / logRepeat, h / logRepeat}},
               {a, n, {0, h / logRepeat}});
  }
  // Roof: two planes from the ridge down past the eaves, shingles seen from above and below.
  const double overhang = 16, eaveDrop = overhang * (s.ridge - s.eaves) / D;
  for (int side = 0; side < 2; ++side) {
    double z = side == 0 ? -(D + overhang) : (D + overhang);
    Vec3 r0{-L - overhang, s.ridge + 2, 0}, r1{L + overhang, s.ridge + 2, 0};
    Vec3 e0{-L - overhang, s.eaves - eaveDrop, z}, e1{L + overhang, s.eaves - eaveDrop, z};
    double slope = Length(e0 - r0);
    Vec3 n = Normalize(Cross(r1 - r0, e0 - r0));
    if (n.y < 0) n = -n;
    double ul = (2 * L + 2 * overhang) / 96.0, vl = slope / 96.0;
    BuildCorner a{r0, n, {0, 0}}, bb{r1, n, {ul, 0}}, c{e1, n, {ul, vl}}, d{e0, n, {0, vl}};
    if (Dot(Cross(bb.position - a.position, c.position - a.position), n) > 0)
      b.Quad(roof, a, bb, c, d);
    else
      b.Quad(roof, a, d, c, bb);
    // Underside, seen from below the eaves.
    BuildCorner a2{r0, -n, {0, 0}}, b2{r1, -n, {ul, 0}}, c2{e1, -n, {ul, vl}}, d2{e0, -n, {0, vl}};
    if (Dot(Cross(b2.position - a2.position, c2.position - a2.position), -n) > 0)
      b.Quad(roof, a2, b2, c2, d2);
    else
      b.Quad(roof, a2, d2, c2, b2);
  }
  // Door, windows with open shutters and a stone step, on the front (-Z) and the ends.
  m.materials.push_back({"bridge_planks.jpg", {0.75, 0.72, 0.7}, {0.9, 0.88, 0.85}, {0.05, 0.05, 0.05}, 8, 1, 1});
  m.materials.push_back({"house_window.jpg", {0.7, 0.7, 0.7}, {0.85, 0.85, 0.85}, {0.3, 0.3, 0.3}, 30, 1, 1});
  int boards = b.Group(3), window = b.Group(4);
  // A panel just proud of the front wall, x0..x1, y0..y1, `out` units in front of it.
  auto front = [&](int group, double x0, double x1, double y0, double y1, double out, double u1, double v1) {
    Vec3 n{0, 0, -1};
    double z = -D - out;
    b.Quad(group, {{x0, y1, z}, n, {0, 0}}, {{x1, y1, z}, n, {u1, 0}}, {{x1, y0, z}, n, {u1, v1}},
           {{x0, y0, z}, n, {0, v1}});
  };
  // Planks run along v: upright boards for the door and the shutters.
  front(boards, -20, 14, 8, 80, 0.8, 0.55, 1.2);
  Box(b, stone, {-26, -4, -D - 16}, {20, 8, -D}, 60, false);
  for (double cx : {-55.0, 50.0}) {
    front(window, cx - 14, cx + 14, 42, 70, 0.5, 1, 1);
    front(boards, cx - 27, cx - 15, 40, 72, 1.6, 0.2, 0.5);
    front(boards, cx + 15, cx + 27, 40, 72, 1.6, 0.2, 0.5);
    Box(b, stone, {cx - 17, 37, -D - 5}, {cx + 17, 41, -D}, 60, false);
  }
  // A window in the end without the chimney.
  {
    Vec3 n{-1, 0, 0};
    double x = -L - 0.5;
    b.Quad(window, {{x, 70, D - 45}, n, {0, 0}}, {{x, 70, -D + 45}, n, {1, 0}}, {{x, 44, -D + 45}, n, {1, 1}},
           {{x, 44, D - 45}, n, {0, 1}});
  }
  // The chimney at the +X end, rising above the ridge.
  const double cx = L - 30, cw = 15;
  const double top = s.ridge + 38;
  Box(b, stone, {cx - cw, 8, -cw}, {cx + cw, top, cw}, 60, false);
  s.chimneyTop = {cx, top, 0};
  m.meshes.push_back(b.Take());
  out.anchor = {0, 0, 0};
  return out;
}

BuiltModel MakeBridge(const BridgeShape& s) {
  BuiltModel out;
  ModelData& m = out.model;
  m.name = "bridge.EMD";
  m.materials.push_back({"bridge_planks.jpg", {0.75, 0.72, 0.7}, {0.9, 0.88, 0.85}, {0.05, 0.05, 0.05}, 8, 1, 1});
  m.materials.push_back({"bark_oak.jpg", {0.7, 0.7, 0.7}, {0.85, 0.85, 0.85}, {0.05, 0.05, 0.05}, 8, 1, 1});
  MeshBuilder b("bridge");
  int planks = b.Group(0), logs = b.Group(1);
  const double L = s.length / 2, W = s.width / 2;
  constexpr int kSteps = 12;
  auto deckY = [&](double x) { return s.arch * (1 - (x / L) * (x / L)); };
  // Deck: planks run across the bridge (along z), six to a repeat along x.
  for (int i = 0; i < kSteps; ++i) {
    double x0 = -L + 2 * L * i / kSteps, x1 = -L + 2 * L * (i + 1) / kSteps;
    double y0 = deckY(x0), y1 = deckY(x1);
    Vec3 n = Normalize({-(y1 - y0), x1 - x0, 0});
    double u0 = (x0 + L) / 60.0, u1 = (x1 + L) / 60.0;
    b.Quad(planks, {{x0, y0, -W}, n, {u0, 0}}, {{x0, y0, W}, n, {u0, 1}}, {{x1, y1, W}, n, {u1, 1}},
           {{x1, y1, -W}, n, {u1, 0}});
    b.Quad(planks, {{x0, y0 - 5, -W}, -n, {u0, 0}}, {{x1, y1 - 5, -W}, -n, {u1, 0}}, {{x1, y1 - 5, W}, -n, {u1, 1}},
           {{x0, y0 - 5, W}, -n, {u0, 1}});
    for (int side = 0; side < 2; ++side) {
      double z = side == 0 ? -W : W;
      Vec3 sn{0, 0, side == 0 ? -1.0 : 1.0};
      BuildCorner a{{x0, y0, z}, sn, {u0, 0}}, c{{x1, y1, z}, sn, {u1, 0}};
      BuildCorner d{{x1, y1 - 5, z}, sn, {u1, 0.08}}, e{{x0, y0 - 5, z}, sn, {u0, 0.08}};
      if (side == 0)
        b.Quad(planks, a, c, d, e);
      else
        b.Quad(planks, a, e, d, c);
    }
  }
  // Two beams under the deck, posts and a hand rail on each side.
  for (int side = 0; side < 2; ++side) {
    double z = side == 0 ? -W + 6 : W - 6;
    std::vector<TubePoint> beam;
    for (int i = 0; i <= kSteps; ++i) {
      double x = -L - 6 + (2 * L + 12) * i / kSteps;
      beam.push_back({{x, deckY(std::clamp(x, -L, L)) - 10, z}, 5});
    }
    b.BreakSharing();
    Tube(b, logs, beam, 6, 1, 40);
    double rz = side == 0 ? -W + 2 : W - 2;
    for (int p = 0; p <= 6; ++p) {
      double x = -L + 8 + (2 * L - 16) * p / 6;
      double y = deckY(x);
      b.BreakSharing();
      Tube(b, logs, {{{x, y - 4, rz}, 2.6}, {{x, y + 34, rz}, 2.4}}, 6, 1, 30);
    }
    std::vector<TubePoint> rail;
    for (int i = 0; i <= kSteps; ++i) {
      double x = -L + 8 + (2 * L - 16) * i / kSteps;
      rail.push_back({{x, deckY(x) + 32, rz}, 2.2});
    }
    b.BreakSharing();
    Tube(b, logs, rail, 6, 1, 40);
  }
  m.meshes.push_back(b.Take());
  out.anchor = {0, 0, 0};
  return out;
}

}  // namespace worldgen
