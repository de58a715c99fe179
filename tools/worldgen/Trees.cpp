// Trees: conifers of whorled branch cards round a tapering trunk, and broadleaf trees whose limbs
// carry clusters of leaf cards. Every tree sways in a gentle wind: the trunk bends a little along its
// height and each crown part nods on its own phase; the clip loops every 3333 ms.
#include <algorithm>
#include <cmath>

#include "tools/assetkit/Rng.h"
#include "tools/worldgen/Models.h"
#include "tools/worldgen/Shapes.h"

namespace worldgen {

namespace {

constexpr int kTreeClip = 3333;
// Radians per millisecond, one full turn per clip. Sway multiplies it by whole harmonics, so the
// pose at the end of the clip equals the one at its start.
constexpr double kOmega = 2 * kPi / kTreeClip;

// Trunk bones sit at fixed fractions of the height; a trunk vertex is shared by the two around it.
std::vector<Influence> TrunkInfluences(const std::vector<double>& pivotsY, const std::vector<int>& bones,
                                       double y) {
  // Pivots must be ascending and not empty. With pivots 0, 30, 55 and 78, a vertex at y = 40 gets
  // t = 10 / 25 = 0.4, so 0.6 of bone 1 and 0.4 of bone 2; below the first or above the last pivot
  // one bone takes it all.
  if (y <= pivotsY.front()) return {{bones.front(), 1.0}};
  for (size_t i = 0; i + 1 < pivotsY.size(); ++i) {
    if (y < pivotsY[i + 1]) {
      double t = (y - pivotsY[i]) / (pivotsY[i + 1] - pivotsY[i]);
      if (t < 1e-6) return {{bones[i], 1.0}};
      return {{bones[i], 1 - t}, {bones[i + 1], t}};
    }
  }
  return {{bones.back(), 1.0}};
}

// Picks the bone with the highest pivot at or below y, without blending. Crown bones use it to
// find their parent, and branch cards to find the trunk bone they share weight with.
int TrunkBoneAt(const std::vector<double>& pivotsY, const std::vector<int>& bones, double y) {
  int best = bones.front();
  for (size_t i = 0; i < pivotsY.size(); ++i)
    if (y >= pivotsY[i]) best = bones[i];
  return best;
}

// A wind that leans everything toward +X a little, with a slower side-to-side component.
BonePose Sway(double t, double amplitudeDeg, double phase, int harmonic, Vec3 axisA, Vec3 axisB) {
  // A non-integer harmonic would make the loop jump where it restarts.
  double a = amplitudeDeg * kDegToRad * std::sin(harmonic * kOmega * t + phase);
  double b = 0.45 * amplitudeDeg * kDegToRad * std::sin(kOmega * t + phase * 1.7 + 1.1);
  return {Normalized(AxisAngle(axisA, a) * AxisAngle(axisB, b)), {}};
}

Vec3 RandomUnit(assetkit::Rng& rng) {
  for (;;) {
    Vec3 v{rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1)};
    double l = Length(v);
    // Dropping points outside the unit ball keeps the cube's corners from being favoured, and
    // dropping very short vectors avoids scaling up a near-zero length.
    if (l > 0.1 && l <= 1) return v * (1 / l);
  }
}

}  // namespace

// Builds skeleton, trunk, branches and animation in that order, drawing all random values from one
// seeded generator; adding or moving a draw changes the shape of everything after it.
BuiltModel MakePine(const std::string& name, double height, double spread, uint64_t seed) {
  assetkit::Rng rng(seed);
  BuiltModel out;
  ModelData& m = out.model;
  m.name = name + ".EMD";
  m.materials.push_back({"bark_pine.jpg", {0.7, 0.65, 0.6}, {0.8, 0.75, 0.7}, {0.05, 0.05, 0.05}, 8, 1, 1});
  m.materials.push_back({"pine_branches.tga", {0.6, 0.7, 0.6}, {0.75, 0.9, 0.75}, {0.1, 0.1, 0.1}, 10, 1, 1});

  const double H = height;
  const double crownBottom = 0.24 * H;
  const double trunkR = 0.021 * H;
  std::vector<double> trunkY{0, 0.3 * H, 0.55 * H, 0.78 * H};
  std::vector<int> trunkBones{0, 1, 2, 3};
  m.bones.push_back({"root", -1, {0, 0, 0}});
  for (int i = 1; i < 4; ++i) m.bones.push_back({"trunk" + std::to_string(i), i - 1, {0, trunkY[i], 0}});
  constexpr int kBands = 5;
  double bandH = (H - crownBottom) / kBands;
  for (int band = 0; band < kBands; ++band) {
    double y = crownBottom + band * bandH;
    for (int half = 0; half < 2; ++half) {
      // The order matters: bones 0 to 3 are the trunk, then each band adds its +X half and its -X
      // half. Both the branch skinning and the animation compute indices from this layout.
      m.bones.push_back({"crown" + std::to_string(band) + (half ? "b" : "a"),
                         TrunkBoneAt(trunkY, trunkBones, y), {0, y, 0}});
    }
  }
  // A slight lean and wobble so no two pines stand alike.
  double leanX = rng.Range(-0.012, 0.012) * H, leanZ = rng.Range(-0.012, 0.012) * H;
  auto axisAt = [&](double y) {
    double f = y / H;
    return Vec3{leanX * f * f + 2.0 * std::sin(f * 7 + seed), y, leanZ * f * f + 2.0 * std::cos(f * 5 + seed)};
  };
  // The clamp keeps the base of the power from going negative above the tip, and the added 0.8
  // stops the trunk from shrinking to nothing.
  auto radiusAt = [&](double y) { return trunkR * std::pow(std::max(0.0, 1 - y / H), 0.85) + 0.8; };

  MeshBuilder trunk("trunk");
  int bark = trunk.Group(0);
  trunk.SetSkinning([&](Vec3 p) { return TrunkInfluences(trunkY, trunkBones, p.y); });
  std::vector<TubePoint> path;
  for (int i = 0; i <= 12; ++i) {
    // The tube starts 12 units below ground level, which keeps the foot buried on sloping ground,
    // and ends just short of the full height.
    double y = -12 + (H * 0.985 + 12) * i / 12.0;
    double flare = i == 0 ? 1.35 : (i == 1 ? 1.1 : 1.0);
    path.push_back({axisAt(y), radiusAt(std::max(0.0, y)) * flare});
  }
  Tube(trunk, bark, path, 9, 2, 2 * kPi * trunkR * 1.6);
  m.meshes.push_back(trunk.Take());

  MeshBuilder crown("branches");
  int twigs = crown.Group(1);
  int whorls = int(std::round((H - crownBottom) / 26.0));
  double phase = rng.Range(0, 2 * kPi);
  for (int w = 0; w < whorls; ++w) {
    // The jitter stays under one slot, so whorls keep their order from bottom to top and f stays
    // below 1, as the power in the length needs.
    double f = (w + rng.Range(0.0, 0.6)) / whorls;
    double y = crownBottom + f * (H * 0.97 - crownBottom);
    int count = rng.Int(5, 7);
    double length = spread * 0.3 * H * std::pow(1 - f, 0.9) + 16;
    double droop = (12 + 22 * (1 - f) + rng.Range(-5, 5)) * kDegToRad;
    for (int k = 0; k < count; ++k) {
      // This is the golden angle in radians, about 137.5 degrees. The phase carries over from
      // whorl to whorl, so branches do not line up in columns.
      phase += 2.39996 + rng.Range(-0.25, 0.25);
      double az = phase;
      Vec3 out{std::cos(az), 0, std::sin(az)};
      Vec3 dir = Normalize(out * std::cos(droop) + Vec3{0, -std::sin(droop), 0});
      Vec3 side = Normalize(Cross(Vec3{0, 1, 0}, dir));
      Vec3 up = Normalize(Cross(dir, side));
      double roll = rng.Range(-0.5, 0.5);
      Vec3 s1 = side * std::cos(roll) + up * std::sin(roll);
      Vec3 s2 = Normalize(Cross(dir, s1));
      double len = length * rng.Range(0.85, 1.15);
      double width = len * 0.55 + 10;
      Vec3 base = axisAt(y) + dir * (radiusAt(y) * 0.4);
      // For H = 100 the crown starts at 24 and a band is 15.2 high, so a branch at y = 60 falls in
      // band 2 and uses bone 8 or 9, depending on its side.
      int band = std::min(kBands - 1, int((y - crownBottom) / bandH));
      int half = std::cos(az) >= 0 ? 0 : 1;
      int bone = 4 + band * 2 + half;
      int trunkBone = TrunkBoneAt(trunkY, trunkBones, y);
      Vec3 normal = Normalize(out + Vec3{0, 0.55, 0});
      crown.BreakSharing();
      // The first quarter of the branch splits its weight between trunk and crown bone, so the
      // foot of the card follows the trunk while the rest nods freely. The distance is measured
      // from this branch's own base, so skinning is set anew for each one.
      crown.SetSkinning([=](Vec3 p) {
        double along = Dot(p - base, dir);
        if (along < len * 0.25) return std::vector<Influence>{{trunkBone, 0.5}, {bone, 0.5}};
        return std::vector<Influence>{{bone, 1.0}};
      });
      // Two cards crossing at right angles along the branch keep it from vanishing when one is
      // seen edge-on. Starting half a width to the side centres each on the branch.
      for (Vec3 s : {s1, s2}) {
        Card(crown, twigs, base + s * (width / 2), dir * len, s * (-width), normal, 0, 0, 1, 1, true);
      }
    }
  }
  // The leader at the top: twigs pointing up.
  {
    crown.BreakSharing();
    crown.SetSkinning([&](Vec3) { return std::vector<Influence>{{3, 1.0}}; });
    Vec3 base = axisAt(H * 0.9);
    for (int k = 0; k < 3; ++k) {
      double az = k * kPi / 3;
      Vec3 side{std::cos(az), 0, std::sin(az)};
      double len = H * 0.1 + 6;
      Card(crown, twigs, base + side * 9, Vec3{0, len, 0}, side * -18, Normalize(side + Vec3{0, 1, 0}), 0, 0, 1,
           1, true);
    }
  }
  m.meshes.push_back(crown.Take());

  double swayPhase = rng.Range(0, 2 * kPi);
  std::vector<double> bonePhase(m.bones.size());
  for (double& p : bonePhase) p = rng.Range(0, 2 * kPi);
  out.animation = SampleAnimation(name + ".ESA", m.bones, kTreeClip, 100, [&](int b, double t) {
    if (b == 0) return BonePose{};
    if (b < 4) return Sway(t, 0.35 + 0.2 * b, swayPhase + 0.35 * b, 1, {0, 0, 1}, {1, 0, 0});
    int half = (b - 4) % 2;
    // The halves turn about opposite axes, so an angle of the same sign moves the outer ends of
    // both sides the same way, up or down.
    Vec3 axis = half == 0 ? Vec3{0, 0, 1} : Vec3{0, 0, -1};
    return Sway(t, 2.2, bonePhase[b], 2, axis, {1, 0, 0});
  });
  out.anchor = {0, 0, 0};
  // The crown radius repeats the branch length formula at f = 0; change the two together.
  out.tree = {H, trunkR, crownBottom, spread * 0.3 * H + 16, crownBottom + 0.2 * H, CrownShape::Cone};
  return out;
}

// Limbs are built before leaves because each leaf cluster hangs on the bone of a limb already in
// the list. `limbs` must be at least 1, since the search starts from the first entry.
BuiltModel MakeBroadleaf(const std::string& name, const std::string& barkTexture, const std::string& leaves,
                         double height, double crownRadius, double trunkRadius, int limbs, uint64_t seed) {
  assetkit::Rng rng(seed);
  BuiltModel out;
  ModelData& m = out.model;
  m.name = name + ".EMD";
  m.materials.push_back({barkTexture, {0.7, 0.7, 0.7}, {0.85, 0.85, 0.85}, {0.05, 0.05, 0.05}, 8, 1, 1});
  m.materials.push_back({leaves, {0.6, 0.7, 0.6}, {0.8, 0.95, 0.8}, {0.1, 0.1, 0.1}, 10, 1, 1});
  const double H = height;
  const double R = crownRadius;
  const double crownCentre = H - R * 0.8;
  const double crownHalfH = std::min(R * 0.85, (H - 0.25 * H) / 2);
  // With H = 600 and R = 250 the crown centre is 400 and its half height 212.5, so the fork lies
  // at max(180, 251.25) = 251.25.
  const double forkY = std::max(0.3 * H, crownCentre - crownHalfH * 0.7);

  std::vector<double> trunkY{0, forkY * 0.5, forkY};
  std::vector<int> trunkBones{0, 1, 2};
  m.bones.push_back({"root", -1, {0, 0, 0}});
  m.bones.push_back({"trunk1", 0, {0, trunkY[1], 0}});
  m.bones.push_back({"trunk2", 1, {0, trunkY[2], 0}});

  MeshBuilder wood("wood");
  int bark = wood.Group(0);
  double bend = rng.Range(-0.03, 0.03) * H;
  auto axisAt = [&](double y) {
    double f = y / H;
    return Vec3{bend * f * f, y, -bend * 0.6 * f};
  };
  wood.SetSkinning([&](Vec3 p) { return TrunkInfluences(trunkY, trunkBones, p.y); });
  std::vector<TubePoint> trunk;
  double trunkTop = forkY + (H - forkY) * 0.35;
  for (int i = 0; i <= 8; ++i) {
    double y = -10 + (trunkTop + 10) * i / 8.0;
    double f = std::max(0.0, y) / trunkTop;
    double flare = i == 0 ? 1.4 : (i == 1 ? 1.12 : 1.0);
    trunk.push_back({axisAt(y), trunkRadius * (1 - 0.55 * f) * flare});
  }
  Tube(wood, bark, trunk, 10, 2, 2 * kPi * trunkRadius * 1.3);

  struct Limb {
    Vec3 start, end;
    int bone, tipBone;
  };
  std::vector<Limb> limbList;
  double az0 = rng.Range(0, 2 * kPi);
  for (int l = 0; l < limbs; ++l) {
    double az = az0 + 2 * kPi * l / limbs + rng.Range(-0.3, 0.3);
    // Limbs start between the fork and the trunk's top, on the same bent axis as the trunk tube,
    // so they grow out of wood.
    double startY = forkY + (trunkTop - forkY) * rng.Range(0.0, 1.0);
    double tilt = rng.Range(35, 62) * kDegToRad;
    Vec3 dir{std::cos(az) * std::sin(tilt), std::cos(tilt), std::sin(az) * std::sin(tilt)};
    double len = R * rng.Range(0.75, 1.0);
    Vec3 start = axisAt(startY);
    Vec3 end = start + dir * len;
    // Capping the tip has to come before the twig pivot and the limb list, which both use the
    // final end point.
    end.y = std::min(end.y, H - R * 0.25);
    // The size before the push is the new bone's index. Each limb adds its limb bone and then its
    // twig bone, and the animation tells them apart by odd or even offset from 3.
    int bone = int(m.bones.size());
    m.bones.push_back({"limb" + std::to_string(l), 2, start});
    int tipBone = int(m.bones.size());
    Vec3 mid = Lerp(start, end, 0.55);
    m.bones.push_back({"twig" + std::to_string(l), bone, mid});
    limbList.push_back({start, end, bone, tipBone});
    wood.SetSkinning([=](Vec3 p) {
      double t = Clamp(Dot(p - start, end - start) / Dot(end - start, end - start), 0.0, 1.0);
      if (t < 0.55) return std::vector<Influence>{{bone, 1 - t / 0.55 * 0.3}, {2, t / 0.55 * 0.3}};
      return std::vector<Influence>{{tipBone, 1.0}};
    });
    std::vector<TubePoint> limbPath;
    double r0 = trunkRadius * 0.42;
    for (int i = 0; i <= 4; ++i) {
      double t = i / 4.0;
      Vec3 p = Lerp(start, end, t);
      // The sine is zero at both ends, so the arch leaves the start on the trunk and the tip where
      // the leaf clusters look for it.
      p.y += std::sin(t * kPi) * len * 0.08;  // limbs arch upward
      limbPath.push_back({p, r0 * (1 - 0.75 * t) + 0.6});
    }
    wood.BreakSharing();
    Tube(wood, bark, limbPath, 6, 1, 2 * kPi * r0 * 1.5);
  }
  m.meshes.push_back(wood.Take());

  MeshBuilder foliage("leaves");
  int leafGroup = foliage.Group(1);
  Vec3 centre{0, crownCentre, 0};
  int clusters = int(std::round(R * R / 700.0)) + 14;
  double cardSize = std::clamp(R * 0.55, 60.0, 120.0);
  for (int c = 0; c < clusters; ++c) {
    Vec3 dir = RandomUnit(rng);
    // The square root turns 0.3 to 1 into about 0.55 to 1, which pushes clusters toward the
    // outside and leaves the middle of the crown open.
    double r = std::pow(rng.Range(0.3, 1.0), 0.5);
    Vec3 p = centre + Vec3{dir.x * R * r, dir.y * crownHalfH * r, dir.z * R * r};
    p.y = std::min(p.y, H - cardSize * 0.4);
    // The nearest limb carries the cluster.
    const Limb* carrier = &limbList[0];
    double best = 1e30;
    for (const Limb& l : limbList) {
      double d = Length(p - l.end);
      if (d < best) best = d, carrier = &l;
    }
    int bone = carrier->tipBone;
    // All three cards of a cluster share this outward, slightly raised normal, so the crown is
    // shaded as one rounded mass instead of as separate flat cards.
    Vec3 normal = Normalize(Normalize(p - centre) + Vec3{0, 0.45, 0});
    foliage.BreakSharing();
    foliage.SetSkinning([=](Vec3) { return std::vector<Influence>{{bone, 1.0}}; });
    double size = cardSize * rng.Range(0.8, 1.2);
    Vec3 a = RandomUnit(rng);
    Vec3 e1 = Normalize(Cross(a, Vec3{0.3, 1, 0.2}));
    Vec3 e2 = Normalize(Cross(a, e1));
    // The three directions are perpendicular to one another, and each pair spans one card centred
    // on p, so the cluster shows leaves from every side.
    Vec3 axes[3][2] = {{e1, e2}, {e2, a}, {a, e1}};
    for (auto& ax : axes) {
      Vec3 u = ax[0] * size, v = ax[1] * size;
      Card(foliage, leafGroup, p - u * 0.5 - v * 0.5, u, v, normal, 0, 0, 1, 1, true);
    }
  }
  m.meshes.push_back(foliage.Take());

  double swayPhase = rng.Range(0, 2 * kPi);
  std::vector<double> phases(m.bones.size());
  for (double& p : phases) p = rng.Range(0, 2 * kPi);
  out.animation = SampleAnimation(name + ".ESA", m.bones, kTreeClip, 100, [&](int b, double t) {
    if (b == 0) return BonePose{};
    if (b < 3) return Sway(t, 0.3 + 0.2 * b, swayPhase + 0.4 * b, 1, {0, 0, 1}, {1, 0, 0});
    bool twig = (b - 3) % 2 == 1;
    // Twigs swing twice as far as limbs and at double the rate; both harmonics are whole, so the
    // clip still loops.
    return Sway(t, twig ? 1.8 : 0.9, phases[b], twig ? 2 : 1, {0, 0, 1}, {1, 0, 0});
  });
  out.anchor = {0, 0, 0};
  // Half a card is added to the radius because cards reach beyond their cluster centres, which lie
  // within R.
  out.tree = {H, trunkRadius, crownCentre - crownHalfH, R + cardSize * 0.5, crownCentre, CrownShape::Ellipsoid};
  return out;
}

}  // namespace worldgen
