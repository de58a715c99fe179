/*
 * Turns hand-placed waypoints into chains of cubic Bezier segments, raises them clear of the
 * ground and packs them into bytes. Both builders first settle each waypoint's world position,
 * then share one routine that adds the handles. The resulting keys run point, handle, handle,
 * point, so neighbouring segments share a key and n segments take 3n + 1 keys; sampling, lifting
 * and key building all depend on that layout. Lift edits keys in place, so it has to run before
 * encoding.
 */
#include "tools/worldgen/Tracks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/worldgen/ByteWriter.h"

namespace worldgen {

Vec3 TrackData::Point(int segment, double u) const {
  int k = segment * 3;
  return Bezier(u, keys[k].position, keys[k + 1].position, keys[k + 2].position, keys[k + 3].position);
}

namespace {

// Keys through on-curve points with handles along Catmull-Rom tangents; closed loops wrap around.
TrackData Through(const std::vector<Vec3>& points, const std::vector<Waypoint>& way, bool closed) {
  TrackData t;
  t.closedLoop = closed;
  int n = int(points.size());
  auto at = [&](int i) {
    // The double modulo brings negative indices into range: at(-1) is the last point and at(n) the
    // first, so a closed loop has the same tangent at its start and its end.
    if (closed) return points[((i % n) + n) % n];
    return points[std::clamp(i, 0, n - 1)];
  };
  int last = closed ? n : n - 1;
  for (int i = 0; i <= last; ++i) {
    Vec3 p = at(i);
    bool end = !closed && (i == 0 || i == n - 1);
    // At an open end the clamped index makes the difference span one interval instead of two, so
    // it is not halved; the end handle then lies a third of the way to the neighbour.
    Vec3 tangent = (at(i + 1) - at(i - 1)) * (end ? 1.0 : 0.5);
    const Waypoint& w = way[closed ? i % n : i];
    if (i > 0) {
      const Waypoint& prev = way[closed ? (i - 1) % n : i - 1];
      t.keys.push_back({p - tangent * (1.0 / 3.0), {}, Lerp(prev.speed, w.speed, 2.0 / 3.0), 0});
    }
    t.keys.push_back({p, (closed && i == n) ? std::nullopt : w.target, w.speed, 0});
    if (i < last) {
      const Waypoint& next = way[closed ? (i + 1) % n : i + 1];
      t.keys.push_back({p + tangent * (1.0 / 3.0), {}, Lerp(w.speed, next.speed, 1.0 / 3.0), 0});
    }
  }
  return t;
}

}  // namespace

TrackData CameraTrack(const TerrainGrid& ground, const std::vector<Waypoint>& way) {
  std::vector<Vec3> points;
  for (const Waypoint& w : way) {
    points.push_back({w.x, ground.MaxHeightAround(w.x, w.z, 40) + w.height, w.z});
  }
  return Through(points, way, false);
}

TrackData CreatureLoop(const std::vector<Waypoint>& way) {
  std::vector<Vec3> points;
  for (const Waypoint& w : way) points.push_back({w.x, w.height, w.z});
  TrackData t = Through(points, way, true);
  t.excludeFromCamera = true;
  return t;
}

double LowestClearance(const TrackData& track, const TerrainGrid& ground, Vec3* where) {
  double lowest = 1e30;
  // A track without segments returns 1e30 and leaves `where` untouched.
  for (int s = 0; s < track.SegmentCount(); ++s) {
    for (int i = 0; i <= 150; ++i) {
      Vec3 p = track.Point(s, i / 150.0);
      double c = p.y - ground.SurfaceHeight(p.x, p.z);
      if (c < lowest) {
        lowest = c;
        if (where) *where = p;
      }
    }
  }
  return lowest;
}

void Lift(TrackData& track, const TerrainGrid& ground, double margin) {
  // Changing y alone keeps the same ground under each sample. A raised end key also moves the
  // adjoining segment, and a deep mid-segment dip may need several lifts, hence the repeated
  // passes.
  for (int pass = 0; pass < 200; ++pass) {
    bool changed = false;
    for (int s = 0; s < track.SegmentCount(); ++s) {
      double worst = 0;
      double worstU = 0;
      for (int i = 0; i <= 150; ++i) {
        Vec3 p = track.Point(s, i / 150.0);
        double deficit = margin - (p.y - ground.SurfaceHeight(p.x, p.z));
        if (deficit > worst) worst = deficit, worstU = i / 150.0;
      }
      if (worst <= 0) continue;
      // Raise the whole segment where it dips, its nearer end a little more.
      double lift = worst + 2;
      for (int k = 0; k < 4; ++k) {
        // The weights lie between 0.6 and 1. A shortfall of 10 at u = 0 gives a lift of 12 and
        // raises the four keys by 12, 10.4, 8.8 and 7.2.
        double w = 0.6 + 0.4 * (1 - std::fabs(k / 3.0 - worstU));
        track.keys[s * 3 + k].position.y += lift * w;
      }
      changed = true;
    }
    if (!changed) return;
  }
}

std::vector<uint8_t> EncodeTracks(const std::vector<TrackData>& tracks) {
  ByteWriter w;
  w.U32(uint32_t(tracks.size()));
  for (const TrackData& t : tracks) {
    w.U16(uint16_t(t.keys.size()));
    // The editing tool keeps the low bits of the first key's x here; nothing reads it back.
    float x0 = t.keys.empty() ? 0.0f : float(t.keys[0].position.x);
    uint32_t bits;
    std::memcpy(&bits, &x0, 4);
    w.U16(uint16_t(bits));
    w.U8(t.closedLoop ? 1 : 0);
    w.U8(t.excludeFromCamera ? 1 : 0);
    w.U8(0);  // lookAtTarget: no track stands the camera at its targets
    for (const TrackKeyData& k : t.keys) {
      w.F32(k.position.x);
      w.F32(k.position.y);
      w.F32(k.position.z);
      w.U8(k.target ? 1 : 0);
      // The flag byte tells a reader whether three target floats follow, so key records differ in
      // length.
      if (k.target) {
        w.F32(k.target->x);
        w.F32(k.target->y);
        w.F32(k.target->z);
      }
      w.F32(k.speed);
      w.F32(k.pause);
    }
  }
  return w.Take();
}

}  // namespace worldgen
