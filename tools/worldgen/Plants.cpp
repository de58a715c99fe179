// Plants of the forest floor and the distant tree line: ferns of arching fronds, shrubs of crossed
// leaf cards, and the background strip of tree silhouettes that hides the edge of the world.
#include <cmath>

#include "tools/assetkit/Rng.h"
#include "tools/worldgen/Models.h"
#include "tools/worldgen/Shapes.h"

namespace worldgen {

namespace {

constexpr int kPlantClip = 3333;
// One turn over the clip. The sways below run at this rate or at twice it, whole turns both, so
// the pose at the clip's end equals the one at its start; a factor such as 1.5 would make the loop
// jump.
constexpr double kOmega = 2 * kPi / kPlantClip;

}  // namespace

BuiltModel MakeFern() {
  // The seed is fixed, so repeated runs give the same fern. The draws come in sequence from one
  // generator: adding or moving one changes the shape drawn after it and the sway phases.
  assetkit::Rng rng(3101);
  BuiltModel out;
  ModelData& m = out.model;
  m.name = "fern.EMD";
  m.materials.push_back({"fern.tga", {0.6, 0.7, 0.6}, {0.85, 1.0, 0.85}, {0.05, 0.05, 0.05}, 8, 1, 1});
  constexpr int kFronds = 7;
  const double h = 62;
  struct Frond {
    Vec3 out, side, base, mid, tip;
    double width;
  };
  std::vector<Frond> fronds;
  for (int f = 0; f < kFronds; ++f) {
    // Seven fronds stand 0.898 rad apart and shift by at most 0.25 each, so neighbours keep at
    // least 0.398 rad between them.
    double az = 2 * kPi * f / kFronds + rng.Range(-0.25, 0.25);
    Frond fr;
    fr.out = {std::cos(az), 0, std::sin(az)};
    fr.side = Normalize(Cross(Vec3{0, 1, 0}, fr.out));
    double lean1 = rng.Range(25, 40) * kDegToRad, lean2 = rng.Range(60, 80) * kDegToRad;
    double len = h * rng.Range(0.85, 1.1);
    fr.base = fr.out * 3.0;
    // Leans are measured from the vertical, so the sine goes outward and the cosine up. The inner
    // 55% rises steeply and the outer 45% flattens: with len 62 and lean1 at 30 degrees the middle
    // lies 17 out from the foot and 29.5 up.
    fr.mid = fr.base + (fr.out * std::sin(lean1) + Vec3{0, std::cos(lean1), 0}) * (len * 0.55);
    fr.tip = fr.mid + (fr.out * std::sin(lean2) + Vec3{0, std::cos(lean2), 0}) * (len * 0.45);
    fr.width = len * 0.42;
    fronds.push_back(fr);
  }
  // Each frond nods from its foot, and its outer half hangs from the middle.
  m.bones.push_back({"root", -1, {0, 0, 0}});
  // The bone order is root 0, fronds 1 to 7, tips 8 to 14. The skin rules, the tips' parent index
  // 1 + f and the amplitude test further down count on it.
  for (int f = 0; f < kFronds; ++f) m.bones.push_back({"frond" + std::to_string(f), 0, fronds[f].base});
  for (int f = 0; f < kFronds; ++f) m.bones.push_back({"tip" + std::to_string(f), 1 + f, fronds[f].mid});
  MeshBuilder b("fronds");
  int g = b.Group(0);
  for (int f = 0; f < kFronds; ++f) {
    const Frond& fr = fronds[f];
    int frondBone = 1 + f, tipBone = 1 + kFronds + f;
    Vec3 normal = Normalize(fr.out * 0.6 + Vec3{0, 1, 0});
    b.BreakSharing();
    // The capture copies the frond, so the rule does not depend on this pass of the loop. Foot
    // corners at y = 0 stay with the root, the middle row is shared half and half, and the tip row
    // follows the tip bone alone. Side offsets are square to fr.out, so both corners of a row get
    // equal weights.
    b.SetSkinning([=](Vec3 p) {
      if (p.y < 0.5) return std::vector<Influence>{{0, 1.0}};
      if (p.y < fr.mid.y - 1 && Dot(p - fr.base, fr.out) < Dot(fr.mid - fr.base, fr.out) - 1)
        return std::vector<Influence>{{0, 0.3}, {frondBone, 0.7}};
      if (Dot(p - fr.base, fr.out) < Dot(fr.tip - fr.base, fr.out) - 1)
        return std::vector<Influence>{{frondBone, 0.5}, {tipBone, 0.5}};
      return std::vector<Influence>{{tipBone, 1.0}};
    });
    double w = fr.width;
    // v is 0.45 at the middle row because that row sits 55% along the frond from the foot, where v
    // is 1; this keeps the picture evenly stretched over the bend.
    BuildCorner c[6] = {{fr.base - fr.side * (w * 0.35), normal, {0, 1}},
                        {fr.base + fr.side * (w * 0.35), normal, {1, 1}},
                        {fr.mid + fr.side * (w * 0.5), normal, {1, 0.45}},
                        {fr.mid - fr.side * (w * 0.5), normal, {0, 0.45}},
                        {fr.tip + fr.side * (w * 0.3), normal, {1, 0}},
                        {fr.tip - fr.side * (w * 0.3), normal, {0, 0}}};
    b.TwoSidedQuad(g, c[0], c[1], c[2], c[3]);
    b.TwoSidedQuad(g, c[3], c[2], c[4], c[5]);
  }
  // Young fronds in the middle, still upright.
  for (int k = 0; k < 3; ++k) {
    double az = k * kPi / 3 + 0.4;
    Vec3 side{std::cos(az), 0, std::sin(az)};
    // Borrows the bones of fronds 0, 2 and 4 (indices 1, 3 and 5) at half weight, so no extra
    // bones are needed.
    int bone = 1 + k * 2;
    b.BreakSharing();
    b.SetSkinning([=](Vec3 p) {
      return p.y < 0.5 ? std::vector<Influence>{{0, 1.0}} : std::vector<Influence>{{0, 0.5}, {bone, 0.5}};
    });
    // The origin is a top corner and ev points down, so v = 0 lies at the top and v = 1 at the
    // foot, whose corners land at y = 0 and stay with the root.
    Card(b, g, side * -10 + Vec3{0, h * 0.55, 0}, side * 20, Vec3{0, -h * 0.55, 0}, Normalize(side + Vec3{0, 1, 0}),
         0, 0, 1, 1, true);
  }
  m.meshes.push_back(b.Take());
  std::vector<double> phase(m.bones.size());
  for (double& p : phase) p = rng.Range(0, 2 * kPi);
  out.animation = SampleAnimation("fern.ESA", m.bones, kPlantClip, 100, [&](int bone, double t) {
    if (bone == 0) return BonePose{};
    double amp = bone > kFronds ? 3.0 : 1.5;
    double a = amp * kDegToRad * std::sin(2 * kOmega * t + phase[bone]);
    // Scaling the phase shifts where this wave starts but not its rate, so the two axes move out
    // of step and the loop still closes.
    double c = 0.5 * amp * kDegToRad * std::sin(kOmega * t + phase[bone] * 0.7);
    return BonePose{Normalized(AxisAngle({0, 0, 1}, a) * AxisAngle({1, 0, 0}, c)), {}};
  });
  out.anchor = {0, 0, 0};
  out.tree = {h, 2, 0, h, h * 0.5, CrownShape::Ellipsoid};
  return out;
}

BuiltModel MakeShrub() {
  assetkit::Rng rng(3201);
  BuiltModel out;
  ModelData& m = out.model;
  m.name = "shrub.EMD";
  m.materials.push_back({"thickshrub.tga", {0.6, 0.7, 0.6}, {0.85, 1.0, 0.85}, {0.05, 0.05, 0.05}, 8, 1, 1});
  const double h = 120, w = 150;
  constexpr int kSectors = 10;
  m.bones.push_back({"root", -1, {0, 0, 0}});
  for (int s = 0; s < kSectors; ++s) {
    // The half puts a branch in the middle of its sector: sector 0 spans 0 to 36 degrees and its
    // bone sits at 18, matching the lookup in the skin rule.
    double az = 2 * kPi * (s + 0.5) / kSectors;
    m.bones.push_back({"branch" + std::to_string(s), 0, Vec3{std::cos(az) * 10, 15, std::sin(az) * 10}});
  }
  MeshBuilder b("clump");
  int g = b.Group(0);
  b.SetSkinning([&](Vec3 p) {
    if (p.y < 1) return std::vector<Influence>{{0, 1.0}};
    double az = std::atan2(p.z, p.x);
    if (az < 0) az += 2 * kPi;
    // An angle of 100 degrees gives 2.77, so sector 2 and bone 3. The remainder folds an angle
    // that rounds up to a full turn back to sector 0 instead of naming a bone past the last.
    int s = int(az / (2 * kPi) * kSectors) % kSectors;
    double f = Clamp(p.y / h, 0.0, 1.0);
    if (f < 0.5) return std::vector<Influence>{{0, 1 - f}, {1 + s, f}};
    return std::vector<Influence>{{1 + s, 1.0}};
  });
  // Crossed cards through the middle, each in two rows so the upper half can move.
  constexpr int kCards = 5;
  for (int c = 0; c < kCards; ++c) {
    // Steps of 36 degrees over half a turn are enough, since a card runs through the axis and
    // fills the opposite side too.
    double az = kPi * c / kCards + rng.Range(-0.15, 0.15);
    Vec3 across{std::cos(az), 0, std::sin(az)};
    double cw = w * rng.Range(0.8, 1.05), ch = h * rng.Range(0.85, 1.05);
    Vec3 n = Normalize(Cross(across, Vec3{0, 1, 0}) * 0.3 + Vec3{0, 1, 0});
    b.BreakSharing();
    for (int row = 0; row < 2; ++row) {
      double y0 = ch * row / 2, y1 = ch * (row + 1) / 2;
      double spread0 = 1 + 0.12 * row, spread1 = 1 + 0.12 * (row + 1);
      // The top spread of row 0 equals the bottom spread of row 1 (1.12), so the rows meet. The
      // lowest edge is sunk 6 units to stay buried on uneven ground, and at y = -6 the skin rule
      // holds it to the root.
      BuildCorner q[4] = {{across * (-cw / 2 * spread0) + Vec3{0, y0 - (row == 0 ? 6 : 0), 0}, n, {0, 1 - 0.5 * row}},
                          {across * (cw / 2 * spread0) + Vec3{0, y0 - (row == 0 ? 6 : 0), 0}, n, {1, 1 - 0.5 * row}},
                          {across * (cw / 2 * spread1) + Vec3{0, y1, 0}, n, {1, 0.5 - 0.5 * row}},
                          {across * (-cw / 2 * spread1) + Vec3{0, y1, 0}, n, {0, 0.5 - 0.5 * row}}};
      b.TwoSidedQuad(g, q[0], q[1], q[2], q[3]);
    }
  }
  // A cap of tilted cards on top so it reads as a dome from above.
  for (int c = 0; c < 3; ++c) {
    double az = 2 * kPi * c / 3 + 0.5;
    Vec3 out{std::cos(az), 0, std::sin(az)};
    Vec3 side = Normalize(Cross(Vec3{0, 1, 0}, out));
    b.BreakSharing();
    // The card starts 15 units behind the axis and ends 52.5 beyond it, rising from 66 to 102, so
    // the three cards overlap over the centre. Being above half of h, their corners follow the
    // branch bones fully.
    Vec3 o = Vec3{0, h * 0.55, 0} - side * (w * 0.35) - out * (w * 0.1);
    Card(b, g, o, side * (w * 0.7), out * (w * 0.45) + Vec3{0, h * 0.3, 0}, Normalize(out + Vec3{0, 2, 0}), 0, 1,
         1, 0, true);
  }
  m.meshes.push_back(b.Take());
  std::vector<double> phase(m.bones.size());
  for (double& p : phase) p = rng.Range(0, 2 * kPi);
  out.animation = SampleAnimation("shrub.ESA", m.bones, kPlantClip, 100, [&](int bone, double t) {
    if (bone == 0) return BonePose{};
    double a = 2.5 * kDegToRad * std::sin(2 * kOmega * t + phase[bone]);
    double c = 1.5 * kDegToRad * std::sin(kOmega * t + phase[bone] * 1.3);
    return BonePose{Normalized(AxisAngle({0, 0, 1}, a) * AxisAngle({1, 0, 0}, c)), {}};
  });
  out.anchor = {0, 0, 0};
  out.tree = {h, 3, 0, w * 0.55, h * 0.5, CrownShape::Ellipsoid};
  return out;
}

BuiltModel MakeBackgroundTrees() {
  BuiltModel out;
  ModelData& m = out.model;
  m.name = "bgtrees1.EMD";
  m.materials.push_back({"forest_bgtrees2.tga", {0.7, 0.75, 0.7}, {0.8, 0.9, 0.8}, {0, 0, 0}, 4, 1, 1});
  // Three panels in a shallow arc, concave toward -X, which is where they face: the centre panel
  // in the plane x = 0, the outer ones swung forward. The strip shows its picture once, u = 0 to 1
  // from end to end, so the trees that thin out toward the picture's ends close the strip off.
  const double w = 400, h = 260;
  const double swing = 25 * kDegToRad;
  struct Panel {
    Vec3 a, b;  // bottom ends, a at the smaller u
    double u0, u1;
  };
  Vec3 left{0, 0, -w / 2}, right{0, 0, w / 2};
  // The offset has length w, so the outer panels are as wide as the middle one and equal thirds of
  // u stretch alike. Here the far left end lies at about (-169, 0, -562.5).
  Vec3 farLeft = left + Vec3{-std::sin(swing) * w, 0, -std::cos(swing) * w};
  Vec3 farRight = right + Vec3{-std::sin(swing) * w, 0, std::cos(swing) * w};
  const double repeat = 1.0 / 3;
  Panel panels[3] = {{farLeft, left, 0, repeat}, {left, right, repeat, 2 * repeat}, {right, farRight, 2 * repeat, 3 * repeat}};
  const char* names[3] = {"left", "middle", "right"};
  for (int i = 0; i < 3; ++i) {
    const Panel& p = panels[i];
    Vec3 facing = Normalize(Cross(p.b - p.a, Vec3{0, 1, 0}));  // toward -X for the middle panel
    Vec3 normal = Normalize(facing * 0.5 + Vec3{0, 1, 0});
    MeshBuilder b(names[i]);
    int g = b.Group(0);
    BuildCorner bl{p.a, normal, {p.u0, 1}}, br{p.b, normal, {p.u1, 1}};
    BuildCorner tl{p.a + Vec3{0, h, 0}, normal, {p.u0, 0}}, tr{p.b + Vec3{0, h, 0}, normal, {p.u1, 0}};
    // Two triangles with six vertices of their own, facing the world's middle.
    if (Dot(Cross(tl.position - bl.position, br.position - bl.position), facing) > 0) {
      b.Triangle(g, bl, tl, br);
      b.BreakSharing();
      b.Triangle(g, br, tl, tr);
    } else {
      b.Triangle(g, bl, br, tl);
      b.BreakSharing();
      b.Triangle(g, br, tr, tl);
    }
    m.meshes.push_back(b.Take());
  }
  out.anchor = {0, 0, 0};
  return out;
}

}  // namespace worldgen
