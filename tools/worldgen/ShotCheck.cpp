/*
 * Flies a camera along a track and reports where the picture or the camera's position breaks given
 * limits. A scene is first filled with terrain, water and models; Check then replays the track
 * frame by frame and, once a second, casts a grid of rays and sorts the hits by what they struck.
 * The shares of sky, water, ground and single models are compared with the limits, and so is the
 * eye's distance to ground and models. Models must be added before Check for it to see them.
 */
#include "tools/worldgen/ShotCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace worldgen {

namespace {

constexpr double kWaterCell = 5;
constexpr int kWaterCells = int(kTerrainSize / kWaterCell);
// Lies far below any level in use, so a dry cell loses every max and height comparison without a
// test of its own.
constexpr double kDry = -1e9;
constexpr double kFar = 3000;
constexpr double kNearGround = 120;
// Compared with the y of a unit ray: about -0.052, three degrees below the horizon.
const double kEdgeSlope = -std::sin(3 * kDegToRad);
// The program's projection: 54 degrees across, 44 degrees up and down, whatever the window's shape.
const double kTanHalfX = std::tan(0.9424778 / 2), kTanHalfY = std::tan(0.7679449 / 2);
constexpr int kRaysX = 32, kRaysY = 18;
// The program's camera: 60 frames a second, time in tenths of a second.
constexpr double kFrameDt = 1.0 / 6.0;
constexpr double kTurnRate = 0.125;
constexpr int kSamples = 150;

double Degrees(double radians) { return radians / kDegToRad; }

double YawOf(Vec3 d) {
  if (d.x == 0) return d.z >= 0 ? 90 : 270;
  // The arctangent covers only -90 to 90 degrees, so the signs pick the quadrant: (-1, 1) gives
  // -45 + 180 = 135 and (1, -1) gives -45 + 360 = 315. The case x = 0 is taken out above to avoid
  // the division.
  double yaw = Degrees(std::atan(d.z / d.x));
  if (d.x < 0) yaw += 180;
  else if (d.z < 0) yaw += 360;
  return yaw;
}

// The camera moved along a track as the program's track set moves it.
class CameraWalk {
 public:
  // Tabulates the running arc length of each segment at 150 steps, which Step needs to turn
  // distance into a curve parameter. The track must have at least one segment and must outlive the
  // walk, which keeps a reference to it.
  explicit CameraWalk(const TrackData& t) : track_(t) {
    for (int s = 0; s < t.SegmentCount(); ++s) {
      std::vector<double> lengths(kSamples + 1, 0.0);
      for (int i = 1; i <= kSamples; ++i) {
        lengths[i] = lengths[i - 1] + Length(t.Point(s, double(i) / kSamples) - t.Point(s, double(i - 1) / kSamples));
      }
      cumulative_.push_back(lengths);
    }
    const TrackKeyData& k = t.keys[0];
    position = t.Point(0, 0);
    Vec3 aim = k.target ? *k.target : t.Point(0, 0.035);
    if (k.target) position = k.position;
    // The huge share makes Aim take the whole turn at once, so the walk starts already looking at
    // its aim.
    Aim(aim - position, 1e9);
  }

  // One frame; false once the track has ended.
  bool Step() {
    // After a false return segment_ is past the last table, so Step must not be called again.
    const int s = segment_;
    const std::vector<double>& lengths = cumulative_[size_t(s)];
    const double length = lengths.back();
    double a = track_.keys[size_t(3 * s)].speed, b = track_.keys[size_t(3 * s + 3)].speed;
    // The speed is blended by distance between the on-curve keys at both ends: 2 and 6 give 4 half
    // way, a move of 0.67 in this frame. The floor of 0.01 keeps the walk advancing, so it ends
    // even with zero speeds.
    double speed = std::max(0.01, a + (b - a) * (length > 0 ? distance_ / length : 0));
    distance_ += kFrameDt * speed;
    // What is left beyond a segment's end carries into the next, and a loop is used because one
    // move may pass several short segments.
    while (distance_ > cumulative_[size_t(segment_)].back()) {
      distance_ -= cumulative_[size_t(segment_)].back();
      if (++segment_ >= int(cumulative_.size())) return false;
    }
    const std::vector<double>& now = cumulative_[size_t(segment_)];
    // Looks the distance up in the table and interpolates, so equal distances give equal moves
    // although the curve parameter runs unevenly. With 10 at entry 40 and 12 at entry 41, a
    // distance of 11 gives f = 0.5 and the parameter 40.5 / 150 = 0.27.
    size_t i = 1;
    while (i < now.size() - 1 && now[i] < distance_) ++i;
    double span = now[i] - now[i - 1];
    double f = span > 0 ? (distance_ - now[i - 1]) / span : 0;
    position = track_.Point(segment_, (double(i) - 1 + f) / kSamples);
    const TrackKeyData& key = track_.keys[size_t(3 * segment_)];
    Vec3 ahead = key.target ? *key.target
                            : track_.Point(segment_, std::min(1.0, (double(i) - 1 + f + 0.035) / kSamples));
    // The share is 1/48, so the view closes about 2% of the remaining angle per frame and trails
    // behind its aim. At a segment's very end the look-ahead point can equal the position; Aim
    // then leaves the direction as it was.
    Aim(ahead - position, kFrameDt * kTurnRate);
    return true;
  }

  Vec3 Forward() const {
    // Yaw 0 looks along +X and yaw 90 along +Z, the same convention as YawOf.
    double y = yaw * kDegToRad, p = pitch * kDegToRad;
    return {std::cos(p) * std::cos(y), std::sin(p), std::cos(p) * std::sin(y)};
  }

  Vec3 position;
  double yaw = 0, pitch = 0;

 private:
  void Aim(Vec3 d, double share) {
    if (Length(d) <= 0) return;
    d = Normalize(d);
    double targetPitch = Degrees(std::asin(Clamp(d.y, -1.0, 1.0)));
    double diff = targetPitch - pitch;
    // A step that would reach or pass the target is replaced by the target itself, so large shares
    // do not overshoot.
    pitch = std::fabs(share * diff) < std::fabs(diff) ? pitch + share * diff : targetPitch;
    double targetYaw = YawOf(d);
    // Brought into -180..180 below so the camera turns the short way: from 350 to 10 the
    // difference is -340, which becomes +20.
    double delta = targetYaw - yaw;
    while (delta > 180) delta -= 360;
    while (delta < -180) delta += 360;
    yaw += std::fabs(delta) * share <= std::fabs(delta) ? delta * share : delta;
    if (yaw >= 360) yaw -= 360;
    if (yaw < 0) yaw += 360;
  }

  const TrackData& track_;
  std::vector<std::vector<double>> cumulative_;
  int segment_ = 0;
  double distance_ = 0;
};

// Ray and triangle (both sides); the distance along the ray or a negative value.
double HitTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c) {
  Vec3 e1 = b - a, e2 = c - a, p = Cross(d, e2);
  // The determinant's sign is ignored, which lets both sides count; near zero the ray runs
  // parallel to the triangle. u and v are then the hit's weights on b and c, and a triangle behind
  // the origin comes out negative.
  double det = Dot(e1, p);
  if (std::fabs(det) < 1e-9) return -1;
  Vec3 s = o - a;
  double u = Dot(s, p) / det;
  if (u < 0 || u > 1) return -1;
  Vec3 q = Cross(s, e1);
  double v = Dot(d, q) / det;
  if (v < 0 || u + v > 1) return -1;
  return Dot(e2, q) / det;
}

// Ray and vertical cylinder (x - cx)^2 + (z - cz)^2 = r^2, y0 <= y <= y1; the entry distance or -1.
double HitCylinder(Vec3 o, Vec3 d, Vec3 base, double r, double y0, double y1) {
  double ox = o.x - base.x, oz = o.z - base.z;
  double a = d.x * d.x + d.z * d.z, b = 2 * (ox * d.x + oz * d.z), c = ox * ox + oz * oz - r * r;
  // An eye already inside is a hit at distance 0; otherwise the nearer root of the quadratic is
  // where the ray enters the wall, and its height is checked last.
  if (c <= 0 && o.y >= y0 && o.y <= y1) return 0;
  if (a < 1e-12) return -1;
  double disc = b * b - 4 * a * c;
  if (disc < 0) return -1;
  double t = (-b - std::sqrt(disc)) / (2 * a);
  if (t < 0) return -1;
  double y = o.y + d.y * t;
  return y >= y0 && y <= y1 ? t : -1;
}

bool InsideCrown(const TreeShape& s, Vec3 local) {
  double r = std::hypot(local.x, local.z);
  if (local.y < s.crownBottom || local.y > s.height) return false;
  if (s.crown == CrownShape::Cone) return r <= s.crownRadius * (s.height - local.y) / (s.height - s.crownBottom);
  // Takes the longer of the two half-heights, at least 1. With bottom 20, centre 50 and height 120
  // it is 70, and the height test above cuts the ellipsoid off flat at 20.
  double halfH = std::max(1.0, std::max(s.crownCentre - s.crownBottom, s.height - s.crownCentre));
  double dy = (local.y - s.crownCentre) / halfH, dr = r / s.crownRadius;
  return dy * dy + dr * dr <= 1;
}

double HitTree(Vec3 o, Vec3 d, const TreeCaster& tree) {
  const TreeShape& s = tree.shape;
  // The trunk reaches from 5 below the base to 30% into the crown: with the crown from 20 to 120
  // it ends at 50.
  double best = HitCylinder(o, d, tree.base, s.trunkRadius, tree.base.y - 5,
                            tree.base.y + s.crownBottom + 0.3 * (s.height - s.crownBottom));
  // The crown: walk through its bounding cylinder.
  double ox = o.x - tree.base.x, oz = o.z - tree.base.z;
  double a = d.x * d.x + d.z * d.z, b = 2 * (ox * d.x + oz * d.z),
         c = ox * ox + oz * oz - s.crownRadius * s.crownRadius;
  double disc = b * b - 4 * a * c;
  if (a < 1e-12 || disc <= 0) return best;
  double t0 = std::max(0.0, (-b - std::sqrt(disc)) / (2 * a)), t1 = (-b + std::sqrt(disc)) / (2 * a);
  if (t1 <= t0) return best;
  constexpr int kSteps = 24;
  for (int i = 0; i <= kSteps; ++i) {
    // Probes 25 points between entry and exit, so a level ray over a chord of 80 is tested every
    // 3.3 units. The result is the first probe inside the crown, not the exact surface, and the
    // walk stops once a trunk hit is nearer.
    double t = t0 + (t1 - t0) * i / kSteps;
    if (best >= 0 && t > best) break;
    if (InsideCrown(s, o + d * t - tree.base)) return t;
  }
  return best;
}

double PointTriangleDistance(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
  // Nearest point on the triangle (the standard region walk).
  Vec3 ab = b - a, ac = c - a, ap = p - a;
  double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return Length(ap);
  Vec3 bp = p - b;
  double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return Length(bp);
  double vc = d1 * d4 - d3 * d2;
  // Reached after corners a and b are ruled out. The tests go corner by corner and edge by edge,
  // reusing earlier dot products, so their order matters; what passes them all projects into the
  // face.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return Length(p - (a + ab * (d1 / (d1 - d3))));
  Vec3 cp = p - c;
  double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return Length(cp);
  double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return Length(p - (a + ac * (d2 / (d2 - d6))));
  double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    return Length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
  }
  double denom = 1 / (va + vb + vc);
  return Length(p - (a + ab * (vb * denom) + ac * (vc * denom)));
}

std::string Percent(const char* what, double share) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %.0f%% of the picture", what, share * 100);
  return text;
}

}  // namespace

ShotScene::ShotScene(const TerrainGrid& terrain, const RiverCourses& rivers)
    : terrain_(terrain), water_(size_t(kWaterCells) * kWaterCells, float(kDry)) {
  // Each dense sample of a course stamps its water level over the cells within its half-width.
  for (const RiverCourse* course : {&rivers.main, &rivers.stream}) {
    for (const RiverSample& s : course->samples) {
      // The cell range of the square around the sample; it may run off the grid, so the loops
      // clamp it.
      int c0 = int((s.p.x - s.halfWidth + kTerrainHalf) / kWaterCell), c1 = int((s.p.x + s.halfWidth + kTerrainHalf) / kWaterCell);
      int r0 = int((s.p.z - s.halfWidth + kTerrainHalf) / kWaterCell), r1 = int((s.p.z + s.halfWidth + kTerrainHalf) / kWaterCell);
      for (int r = std::max(0, r0); r <= std::min(kWaterCells - 1, r1); ++r) {
        for (int c = std::max(0, c0); c <= std::min(kWaterCells - 1, c1); ++c) {
          double x = -kTerrainHalf + (c + 0.5) * kWaterCell, z = -kTerrainHalf + (r + 0.5) * kWaterCell;
          if (std::hypot(x - s.p.x, z - s.p.z) > s.halfWidth) continue;
          float& level = water_[size_t(r) * kWaterCells + c];
          // Samples overlap, and so do the two courses where they meet; the higher level wins.
          level = std::max(level, float(s.p.y));
        }
      }
    }
  }
}

double ShotScene::WaterAt(double x, double z) const {
  int c = int((x + kTerrainHalf) / kWaterCell), r = int((z + kTerrainHalf) / kWaterCell);
  if (c < 0 || r < 0 || c >= kWaterCells || r >= kWaterCells) return kDry;
  return water_[size_t(r) * kWaterCells + c];
}

// One counter serves trees, solids and cylinders, so an id names one model and Check can count
// hits by it.
void ShotScene::AddTree(const TreeCaster& tree) { trees_.push_back({tree, nextId_++}); }

void ShotScene::AddSolid(std::vector<Vec3> triangles) {
  Vec3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
  for (Vec3 p : triangles) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  Vec3 centre = (lo + hi) * 0.5;
  // The centre and radius come from the bounding box, and half its diagonal encloses every corner.
  // They are worked out before the list is moved away.
  solids_.push_back({std::move(triangles), centre, Length(hi - centre), nextId_++});
}

void ShotScene::AddCylinder(Vec3 base, double radius, double height) {
  cylinders_.push_back({base, radius, height, nextId_++});
}

// Returns the id of the nearest thing hit and its distance; a miss gives kSky and kFar. dir must
// be a unit vector, since the sphere test and the edge slope rely on it. Models go first, so the
// ground march can stop at the nearest one.
int ShotScene::Cast(Vec3 eye, Vec3 dir, double* distance) const {
  double best = kFar;
  int id = kSky;
  auto take = [&](double t, int what) {
    if (t >= 0 && t < best) best = t, id = what;
  };
  for (const Tree& t : trees_) take(HitTree(eye, dir, t.caster), t.id);
  for (const Cylinder& c : cylinders_) take(HitCylinder(eye, dir, c.base, c.radius, c.base.y, c.base.y + c.height), c.id);
  for (const Solid& s : solids_) {
    // Skip the solid unless the ray passes its bounding sphere.
    Vec3 oc = s.centre - eye;
    double along = Dot(oc, dir);
    if (Dot(oc, oc) - along * along > s.radius * s.radius) continue;
    // Also skips a sphere wholly behind the eye or wholly beyond the nearest hit so far.
    if (along + s.radius < 0 || along - s.radius > best) continue;
    for (size_t i = 0; i + 2 < s.triangles.size(); i += 3) {
      take(HitTriangle(eye, dir, s.triangles[i], s.triangles[i + 1], s.triangles[i + 2]), s.id);
    }
  }
  // The ground and the water, marched in steps that grow with the distance.
  for (double t = 1; t < best; t += std::max(2.0, t * 0.01)) {
    Vec3 p = eye + dir * t;
    if (std::fabs(p.x) > kTerrainHalf || std::fabs(p.z) > kTerrainHalf) {
      // Off the end of the world. Just below the horizon the sky box paints distant forest in haze,
      // which reads as the forest going on; looking further down, its flat canopy and the straight
      // end of the terrain show.
      if (dir.y < kEdgeSlope) take(t, kEdge);
      break;
    }
    // Water is tested before the ground, so a step that lands below both counts as water.
    if (p.y < WaterAt(p.x, p.z)) {
      take(t, kWater);
      break;
    }
    if (p.y < terrain_.RenderedHeight(p.x, p.z)) {
      take(t, kGround);
      break;
    }
    // A level or rising ray this high cannot meet the ground any more.
    if (p.y > kMaxHeight + 300 && dir.y >= 0) break;
  }
  *distance = best;
  return id;
}

double ShotScene::ObjectClearance(Vec3 eye) const {
  double nearest = 1e30;
  for (const Tree& t : trees_) {
    const TreeShape& s = t.caster.shape;
    Vec3 local = eye - t.caster.base;
    double r = std::hypot(local.x, local.z);
    // The trunk counts by horizontal distance while the eye is below the treetop, and goes
    // negative inside it. The crown counts only once the eye is within it, as 0.
    if (local.y < s.height) nearest = std::min(nearest, r - s.trunkRadius);
    if (InsideCrown(s, local)) nearest = std::min(nearest, 0.0);
  }
  for (const Cylinder& c : cylinders_) {
    double r = std::hypot(eye.x - c.base.x, eye.z - c.base.z) - c.radius;
    double above = std::max(0.0, eye.y - (c.base.y + c.height));
    nearest = std::min(nearest, std::hypot(std::max(0.0, r), above));
  }
  for (const Solid& s : solids_) {
    // The distance to the sphere is a lower bound for the triangles, so a solid that cannot
    // improve the result is skipped. With no models at all the result stays 1e30.
    if (Length(eye - s.centre) - s.radius > nearest) continue;
    for (size_t i = 0; i + 2 < s.triangles.size(); i += 3) {
      nearest = std::min(nearest, PointTriangleDistance(eye, s.triangles[i], s.triangles[i + 1], s.triangles[i + 2]));
    }
  }
  return nearest;
}

std::vector<ShotFault> ShotScene::Check(const TrackData& track, const ShotLimits& limits) const {
  std::vector<ShotFault> faults;
  if (track.SegmentCount() == 0) return faults;
  std::map<std::string, bool> said;  // each kind of fault once, at its first moment
  auto fault = [&](double seconds, const std::string& kind, const std::string& what) {
    if (said[kind]) return;
    said[kind] = true;
    faults.push_back({seconds, what});
  };
  CameraWalk walk(track);
  // 10 / (1/6) = 60 frames. The walk still steps through the frames between looks, because its
  // turning is worked out per frame.
  const int framesPerLook = int(std::lround(10 / kFrameDt));  // one look a second
  for (int frame = 0;; ++frame) {
    if (frame % framesPerLook == 0) {
      const double seconds = frame * kFrameDt / 10;
      const Vec3 eye = walk.position, forward = walk.Forward();
      const Vec3 right = Normalize(Cross(Vec3{0, 1, 0}, forward)), up = Cross(forward, right);
      std::map<int, int> hits;
      int nearGround = 0;
      for (int j = 0; j < kRaysY; ++j) {
        for (int i = 0; i < kRaysX; ++i) {
          // Rays pass through cell centres, with row 0 at the top: i = 0 gives -0.969 of the half
          // width.
          double u = (2 * (i + 0.5) / kRaysX - 1) * kTanHalfX, v = (1 - 2 * (j + 0.5) / kRaysY) * kTanHalfY;
          double distance = 0;
          int id = Cast(eye, Normalize(forward + right * u + up * v), &distance);
          hits[id] += 1;
          if (id == kGround && distance < kNearGround) ++nearGround;
        }
      }
      const double rays = kRaysX * kRaysY;
      if (hits[kSky] / rays > limits.maxSky) fault(seconds, "sky", Percent("the sky fills", hits[kSky] / rays));
      if (hits[kEdge] / rays > limits.maxEdge) {
        // Counted in rays: a single one is a fault, and a share would print as 0%.
        fault(seconds, "edge", "the end of the terrain is seen in " + std::to_string(hits[kEdge]) + " of " +
                                   std::to_string(kRaysX * kRaysY) + " rays");
      }
      if (nearGround / rays > limits.maxNearGround) {
        fault(seconds, "ground", Percent("ground right under the lens fills", nearGround / rays));
      }
      for (const auto& [id, count] : hits) {
        if (id == kSky || id == kGround || id == kEdge) continue;
        // A share equal to its limit passes. Water and models report under one kind, so the first
        // of them over its limit hides later ones.
        if (count / rays > (id == kWater ? limits.maxWater : limits.maxOneModel)) {
          fault(seconds, "surface", Percent(id == kWater ? "the water fills" : "one model fills", count / rays));
        }
      }
      double ground = eye.y - std::max(terrain_.RenderedHeight(eye.x, eye.z), WaterAt(eye.x, eye.z));
      if (ground < limits.groundClearance) {
        fault(seconds, "low", "the camera comes within " + std::to_string(int(ground)) + " of the ground or water");
      }
      double model = ObjectClearance(eye);
      if (model < limits.modelClearance) {
        char where[64];
        std::snprintf(where, sizeof where, " at (%.0f, %.0f, %.0f)", eye.x, eye.y, eye.z);
        fault(seconds, "model", "the camera comes within " + std::to_string(int(model)) + " of a model" + where);
      }
    }
    if (!walk.Step()) break;
  }
  return faults;
}

}  // namespace worldgen
