// The flying creatures: a bird, a moth and a dragonfly, each a folded body card and wing cards on
// bones, facing +X with their middle at the origin. Wings beat through the loop of the clip; the
// body bobs a little against them.
#include <cmath>

#include "tools/worldgen/Models.h"
#include "tools/worldgen/Shapes.h"

namespace worldgen {

namespace {

struct WingSpec {
  double rootX0, rootX1;  // trailing and leading edge along X at the root
  double tipX0, tipX1;    // and at the tip
  double rootZ, tipZ;     // distance of root and tip from the body's middle line
  double dihedral;        // rise of the tip above the root
};

// A body from above, folded along its middle line so it has some depth.
void Body(MeshBuilder& b, int g, double length, double width, double ridge) {
  double hx = length / 2, hz = width / 2;
  Vec3 head{hx, 0, 0}, tail{-hx, 0, 0};
  Vec3 midL{0, 0, hz}, midR{0, 0, -hz}, top{0, ridge, 0};
  // Texture: u 0 to 0.5 across, v 0 at the head.
  auto c = [&](Vec3 p, Vec3 n) { return BuildCorner{p, n, {0.25 + 0.25 * p.z / hz, 0.5 - 0.5 * p.x / hx}}; };
  Vec3 upL = Normalize({0, 1, 0.6}), upR = Normalize({0, 1, -0.6});
  Vec3 spineHead = head + Vec3{0, ridge * 0.5, 0}, spineTail = tail + Vec3{0, ridge * 0.3, 0};
  auto facing = [&](Vec3 a, Vec3 bb, Vec3 cc, Vec3 n) {
    if (Dot(Cross(bb - a, cc - a), n) >= 0)
      b.Triangle(g, c(a, n), c(bb, n), c(cc, n));
    else
      b.Triangle(g, c(a, n), c(cc, n), c(bb, n));
  };
  facing(spineHead, top, midL, upL);
  facing(top, spineTail, midL, upL);
  facing(spineHead, top, midR, upR);
  facing(top, spineTail, midR, upR);
  // Belly, seen from below.
  Vec3 down{0, -1, 0};
  facing(head, midL, tail, down);
  facing(head, tail, midR, down);
}

void Wing(MeshBuilder& b, int g, const WingSpec& w, double side) {
  Vec3 r0{w.rootX0, 0, side * w.rootZ}, r1{w.rootX1, 0, side * w.rootZ};
  Vec3 t0{w.tipX0, w.dihedral, side * w.tipZ}, t1{w.tipX1, w.dihedral, side * w.tipZ};
  Vec3 n{0, 1, 0};
  // Root at u = 0.5, tip at u = 1, leading edge (+X) at v = 0.
  b.TwoSidedQuad(g, {r1, n, {0.5, 0}}, {t1, n, {1, 0}}, {t0, n, {1, 1}}, {r0, n, {0.5, 1}});
}

BuiltModel Flyer(const std::string& name, const std::string& texture, double bodyLength, double bodyWidth,
                 double ridge, const std::vector<WingSpec>& wings, int clip, double beatDeg, double bobUnits) {
  BuiltModel out;
  ModelData& m = out.model;
  m.name = name + ".EMD";
  m.materials.push_back({texture, {0.8, 0.8, 0.8}, {1, 1, 1}, {0.1, 0.1, 0.1}, 10, 1, 1});
  m.bones.push_back({"body", -1, {0, 0, 0}});
  for (size_t i = 0; i < wings.size(); ++i) {
    for (int s = 0; s < 2; ++s) {
      double side = s == 0 ? 1 : -1;
      m.bones.push_back({"wing" + std::to_string(i) + (s == 0 ? "L" : "R"), 0,
                         {(wings[i].rootX0 + wings[i].rootX1) / 2, 0, side * wings[i].rootZ}});
    }
  }
  MeshBuilder b("body");
  int g = b.Group(0);
  b.SetInfluences({{0, 1.0}});
  Body(b, g, bodyLength, bodyWidth, ridge);
  for (size_t i = 0; i < wings.size(); ++i) {
    for (int s = 0; s < 2; ++s) {
      b.BreakSharing();
      b.SetInfluences({{int(1 + 2 * i + s), 1.0}});
      Wing(b, g, wings[i], s == 0 ? 1 : -1);
    }
  }
  m.meshes.push_back(b.Take());
  out.animation = SampleAnimation(name + ".ESA", m.bones, clip, 100, [&](int bone, double t) {
    double beat = std::cos(2 * kPi * t / clip);
    if (bone == 0) return BonePose{{}, {0, -bobUnits * beat, 0}};
    int pair = (bone - 1) / 2;
    bool left = (bone - 1) % 2 == 0;
    // Hind wings of a dragonfly beat a little behind the fore wings.
    double b2 = pair == 0 ? beat : std::cos(2 * kPi * t / clip + 0.9);
    double angle = (beatDeg * b2 + beatDeg * 0.15) * kDegToRad;
    // A positive turn about +X lowers +Z; the left (+Z) wing turns the other way so both rise.
    return BonePose{AxisAngle({1, 0, 0}, left ? -angle : angle), {}};
  });
  out.anchor = {0, 0, 0};
  return out;
}

}  // namespace

BuiltModel MakeBird() {
  return Flyer("bird", "bird.tga", 15, 5, 2.2, {{-4, 4.5, -1, 2.5, 2, 19, 1.5}}, 466, 38, 0.8);
}

BuiltModel MakeMoth() {
  return Flyer("moth", "moth.tga", 4.5, 1.6, 0.8, {{-2.2, 1.8, -1.8, 2.6, 0.6, 6.5, 0.6}}, 466, 50, 0.3);
}

BuiltModel MakeDragonfly() {
  return Flyer("dragonfly", "dragonfly.tga", 10, 1.2, 0.7,
               {{0.6, 2.0, 0.9, 2.1, 0.5, 7.0, 0.3}, {-1.2, 0.3, -1.1, 0.2, 0.5, 6.5, 0.3}}, 200, 24, 0.15);
}

}  // namespace worldgen
