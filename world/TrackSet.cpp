/*
 * Parses tracks from a byte image, measures their curves and moves one follower along them at a
 * speed given in distance, not curve parameter. LoadTracks has MeasureSegments store each
 * segment's length as a sum of chords; AdvanceTrack spends its distance against those lengths,
 * then walks the same samples to turn the remainder into a point. Both must sample alike, or
 * stored lengths and placement disagree. StartSegment sets the angles at once, while AdvanceTrack
 * eases them through Turn.
 */
#include "world/TrackSet.h"

#include <cmath>

#include "world/ByteReader.h"
#include "world/VectorMath.h"

namespace world {
namespace {

constexpr float kDegreesPerRadian = 1.0f / kRadiansPerDegree;
// How far ahead of the follower (in samples) the direction of travel is taken.
constexpr float kLookAhead = 0.035f;

bool Normalise(Vector3* v) {
  float length = Length(*v);
  // Written as a negated test so that NaN fails too; on failure v is left unchanged.
  if (!(length > 0) || !std::isfinite(length)) return false;
  *v = *v * (1.0f / length);
  return true;
}

// Needs a unit vector, since only then is y the sine of the pitch.
float PitchOfDirection(Vector3 d) { return std::asin(d.y) * kDegreesPerRadian; }

}  // namespace

bool YawOfDirection(Vector3 d, float* yaw) {
  if (d.x == 0 && d.z == 0) return false;
  // atan covers only -90 to 90 degrees, so the signs of x and z pick the quadrant: x = -1, z = 1
  // gives -45, then 135; x = 1, z = -1 gives -45, then 315.
  float y = std::atan(d.z / d.x) * kDegreesPerRadian;
  if (d.x < 0) {
    y += 180;
  } else if (d.x > 0 && d.z < 0) {
    y += 360;
  }
  *yaw = y;
  return true;
}

Vector3 TrackSet::SegmentPoint(const Track& t, int s, float u) {
  // Neighbouring segments share a key: segment 0 uses keys 0 to 3, segment 1 keys 3 to 6.
  const TrackKey* k = &t.keys[3 * s];
  return BezierPoint(u, k[0].position, k[1].position, k[2].position, k[3].position);
}

bool TrackSet::LoadTracks(std::span<const uint8_t> bytes) {
  // Stays 0 until the whole image has parsed, so a failure midway exposes no half-read track.
  trackCount = 0;
  track = 0;
  ByteReader in(bytes);
  uint32_t count = in.U32();
  if (!in.ok() || count > uint32_t(kMaxTracks)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    Track& t = tracks[i];
    t = Track{};
    uint16_t keyCount = in.U16();
    in.U16();  // written by the editing tool, meaningless here
    t.closedLoop = in.U8() == 1;
    t.excludeFromCamera = in.U8() == 1;
    t.lookAtTarget = in.U8() == 1;
    // Must come before the key loop, which indexes a fixed array with this count.
    if (!in.ok() || keyCount > kMaxTrackKeys) return false;
    t.keyCount = keyCount;
    for (int k = 0; k < keyCount; ++k) {
      TrackKey& key = t.keys[k];
      key.position = {in.F32(), in.F32(), in.F32()};
      key.hasTarget = in.U8() == 1;
      // The target's three floats are in the image only when the flag is 1; reading them
      // regardless would shift everything after.
      if (key.hasTarget) key.target = {in.F32(), in.F32(), in.F32()};
      key.speed = in.F32();
      key.pause = in.F32();
    }
    if (!in.ok()) return false;
  }
  trackCount = int(count);
  for (int i = 0; i < trackCount; ++i) MeasureSegments(tracks[i]);
  return true;
}

void TrackSet::MeasureSegments(Track& t) {
  // Seven keys make two segments; an eighth or ninth key is left unused until a tenth completes
  // the third.
  t.segmentCount = t.keyCount < 2 ? 0 : (t.keyCount - 1) / 3;
  auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  for (int s = 0; s < t.segmentCount; ++s) {
    const TrackKey* k = &t.keys[3 * s];
    // Rounding in the curve's weights would give a segment of four equal points a hair of length.
    if (same(k[0].position, k[1].position) && same(k[0].position, k[2].position) &&
        same(k[0].position, k[3].position)) {
      t.segmentLength[s] = 0;
      continue;
    }
    float sum = 0;
    Vector3 previous = SegmentPoint(t, s, 0);
    for (int i = 1; i <= kArcSamples; ++i) {
      Vector3 q = SegmentPoint(t, s, float(i) / kArcSamples);
      sum += Length(q - previous);
      previous = q;
    }
    t.segmentLength[s] = sum;
  }
}

void TrackSet::StartSegment(int trackIndex, int segmentIndex) {
  if (trackIndex < 0 || trackIndex >= trackCount) return;
  const Track& t = tracks[trackIndex];
  // A start segment the track does not have (from a damaged map) starts the track from its beginning.
  if (segmentIndex < 0 || segmentIndex >= t.segmentCount) segmentIndex = 0;
  track = trackIndex;
  segment = segmentIndex;
  distance = 0;
  ended = false;
  if (t.segmentCount == 0) {
    pauseLeft = 0;
    if (t.keyCount > 0) position = t.keys[0].position;
    return;
  }
  const TrackKey& k = t.keys[3 * segmentIndex];
  pauseLeft = k.pause;
  Vector3 aim;
  if (k.hasTarget && useTargets) {
    position = k.position;
    aim = k.target;
  } else {
    position = SegmentPoint(t, segmentIndex, 0);
    aim = SegmentPoint(t, segmentIndex, kLookAhead);
  }
  Vector3 d = aim - position;
  if (!Normalise(&d)) return;  // no direction to face: keep the angles
  pitch = PitchOfDirection(d);
  YawOfDirection(d, &yaw);
}

void TrackSet::AdvanceTrack(float dt) {
  ended = false;
  if (dt == 0) dt = 0.0001f;
  if (track < 0 || track >= trackCount) return;
  const Track& t = tracks[track];
  if (t.segmentCount == 0) return;
  if (segment < 0 || segment >= t.segmentCount) segment = 0;

  // With pauseLeft 2 and dt 5, the pause ends and dt becomes 3. During a pause the placement below
  // still runs, so a standing follower can go on turning.
  if (pauseLeft > 0) {
    pauseLeft -= dt;
    if (pauseLeft <= 0) {
      // Only the part of the step left over after the pause moves the follower.
      dt = -pauseLeft;
      pauseLeft = 0;
    }
  }

  if (pauseLeft <= 0) {
    float total = 0;
    for (int s = 0; s < t.segmentCount; ++s) total += t.segmentLength[s];
    // A track without length has nowhere to go.
    if (!(total > 0)) return;
    const TrackKey& k0 = t.keys[3 * segment];
    const TrackKey& k3 = t.keys[3 * segment + 3];
    float length = t.segmentLength[segment];
    // Speed blends linearly over the distance covered: from 1 to 3, halfway along, it is 2.
    speed = length > 0 ? k0.speed + (k3.speed - k0.speed) * distance / length : k0.speed;
    // The floor keeps the follower moving forward, and the negated test also replaces NaN.
    if (!(speed >= 0.01f)) speed = 0.01f;
    distance += dt * speed;
    // Whole laps of the track within one step (a very long frame) are taken at once.
    if (distance > length + total) {
      // With length 10, total 30 and distance 75, this gives 10 + fmod(65, 30) = 15, two laps
      // fewer.
      distance = length + std::fmod(distance - length, total);
      ended = true;
    }
    // Ends because total is above zero. Segments of zero length are passed straight through.
    while (distance > t.segmentLength[segment]) {
      distance -= t.segmentLength[segment];
      segment += 1;
      if (segment >= t.segmentCount) {
        segment = 0;
        ended = true;
      }
      // The distance left over is still applied in this call; the new pause holds from the next
      // one.
      pauseLeft = t.keys[3 * segment].pause;
    }
  }

  // Place by arc length along the current segment.
  Vector3 previous = SegmentPoint(t, segment, 0);
  if (!(distance > 0)) {
    position = previous;
    return;
  }
  float before = 0;
  Vector3 q = previous;
  int i = 1;
  float cumulative = 0;
  for (; i <= kArcSamples; ++i) {
    q = SegmentPoint(t, segment, float(i) / kArcSamples);
    before = cumulative;
    cumulative += Length(q - previous);
    previous = q;
    if (cumulative >= distance) break;
  }
  if (i > kArcSamples) {
    // Rounding left the distance a hair past the last sample: stand at the segment's end.
    position = q;
    return;
  }
  float chord = cumulative - before;
  // Returns before the division by chord, and leaves the angles as they are.
  if (cumulative == distance || chord == 0) {
    position = q;
    return;
  }
  // With before 4, cumulative 6 and distance 5, f is 0.5; at i = 10 the parameter is 9.5 / 150.
  float f = (distance - before) / chord;
  position = SegmentPoint(t, segment, (float(i - 1) + f) / kArcSamples);

  const TrackKey& k = t.keys[3 * segment];
  Vector3 d = (k.hasTarget && useTargets)
                  ? k.target - position
                  : SegmentPoint(t, segment, (float(i - 1) + f + kLookAhead) / kArcSamples) - position;
  if (Normalise(&d)) Turn(dt, d);
}

// Closes a share dt * turnRate of each remaining angle, at most all of it, so it never overshoots:
// a difference of 40 with dt 2 and rate 0.125 moves 10.
void TrackSet::Turn(float dt, Vector3 d) {
  float targetPitch = PitchOfDirection(d);
  float diff = targetPitch - pitch;
  if (std::fabs(dt * turnRate * diff) < std::fabs(diff)) {
    pitch += dt * turnRate * diff;
  } else {
    pitch = targetPitch;
  }

  float targetYaw;
  if (!YawOfDirection(d, &targetYaw)) return;
  if (yaw > 360) {
    yaw -= 360;
  } else if (yaw < 0) {
    yaw += 360;
  }
  float delta = targetYaw - yaw;
  // Takes the short way round: from yaw 350 to 10, delta goes from -340 to 20. The fixed pass
  // count bounds the loop for any value.
  for (int pass = 0; pass < 10; ++pass) {
    if (delta > 180) {
      delta -= 360;
    } else if (delta < -180) {
      delta += 360;
    }
  }
  if (std::fabs(delta) * dt * turnRate <= std::fabs(delta)) {
    yaw += delta * dt * turnRate;
  } else {
    yaw += delta;
  }
  if (yaw >= 360) {
    yaw -= 360;
  } else if (yaw < 0) {
    yaw += 360;
  }
}

}  // namespace world
