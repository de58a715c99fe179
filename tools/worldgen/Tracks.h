// Tracks: the camera tracks and the creatures' flight loops, and the file Cam_Tracks.evd.
//
// A track is drawn by hand as a few points on the path (with their speed and, for camera shots that
// should look at something, a target); the Bezier handles between them follow from the neighbours,
// and closed loops join smoothly where they started. Camera points are given as a height above the
// ground; Lift then raises them until every point of the curve clears the ground by a margin.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/worldgen/TerrainGrid.h"
#include "tools/worldgen/Vec.h"

namespace worldgen {

struct TrackKeyData {
  Vec3 position;
  std::optional<Vec3> target;
  double speed = 1;
  double pause = 0;
};

struct TrackData {
  bool closedLoop = false;
  bool excludeFromCamera = false;
  std::vector<TrackKeyData> keys;

  int SegmentCount() const { return keys.size() < 2 ? 0 : int(keys.size() - 1) / 3; }
  Vec3 Point(int segment, double u) const;
};

// One point of a track as it is drawn.
struct Waypoint {
  double x, z;
  double height;  // above the ground for camera tracks, absolute for creature loops
  double speed;
  std::optional<Vec3> target;
};

// Open track through the points (at least 2); heights taken above the ground.
TrackData CameraTrack(const TerrainGrid& ground, const std::vector<Waypoint>& points);
// Closed loop through the points (the first is repeated at the end); heights absolute.
TrackData CreatureLoop(const std::vector<Waypoint>& points);

// Raises the points of a track until its whole curve is at least `margin` above the ground.
void Lift(TrackData& track, const TerrainGrid& ground, double margin);

// Lowest clearance of a track's curve above the ground, and where.
double LowestClearance(const TrackData& track, const TerrainGrid& ground, Vec3* where = nullptr);

std::vector<uint8_t> EncodeTracks(const std::vector<TrackData>& tracks);

}  // namespace worldgen
