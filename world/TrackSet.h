// TrackSet: every keyframe track of the world and the one follower that moves along them.
//
// A track is a chain of cubic Bezier segments (keys 3s to 3s+3 for segment s) with a speed, a pause
// and an optional look-at target at every segment start. The camera and each track-following object
// take turns: a caller writes its own follower state (track, segment, distance, yaw, pitch, and
// useTargets / turnRate as it needs) in, calls AdvanceTrack, and reads the state back out. pauseLeft
// and ended are not part of a follower: they stay here and are shared by all followers of a frame.
//
// Owns: the tracks (fixed arrays, filled once by LoadTracks). Never allocates.
// Units: time in tenths of a second, distances in world units, angles in degrees; yaw is measured from
// +X toward +Z, pitch is positive up.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "world/MathTypes.h"

namespace world {

struct TrackKey {
  Vector3 position;
  float pause = 0;
  bool hasTarget = false;
  Vector3 target;
  float speed = 0;
};

constexpr int kMaxTracks = 50;
constexpr int kMaxTrackKeys = 150;
// Samples per segment for arc-length measurement and placement.
constexpr int kArcSamples = 150;

struct Track {
  bool closedLoop = false;
  uint16_t keyCount = 0;
  std::array<TrackKey, kMaxTrackKeys> keys{};
  std::array<float, kMaxTrackKeys> segmentLength{};
  int segmentCount = 0;
  bool excludeFromCamera = false;
  bool lookAtTarget = false;
};

class TrackSet {
 public:
  bool useTargets = true;
  float speed = 0.75f;
  float distance = 0;
  float turnRate = 0.125f;
  int segment = 0;
  int trackCount = 0;
  int track = 0;
  std::array<Track, kMaxTracks> tracks{};
  float yaw = 0;
  float pitch = 0;
  Vector3 position;
  float pauseLeft = 0;
  bool ended = false;

  // Parses a Cam_Tracks image. A truncated image, more than 50 tracks or a track with more than 150
  // keys is refused: false, and the set holds no tracks. Leaves track 0 current.
  bool LoadTracks(std::span<const uint8_t> bytes);
  void MeasureSegments(Track& t);
  // Puts the follower at the start of a segment, facing along the path (or at the key's target).
  void StartSegment(int trackIndex, int segmentIndex);
  // Moves the follower dt time units along its track.
  void AdvanceTrack(float dt);

  // The point at parameter u of segment s of a track.
  static Vector3 SegmentPoint(const Track& t, int s, float u);

 private:
  void Turn(float dt, Vector3 direction);
};

// Yaw of a normalised direction in degrees (0 to 360) as the tracks and the camera measure it.
// False for a direction with no horizontal part, whose yaw is undefined.
bool YawOfDirection(Vector3 d, float* yaw);

}  // namespace world
