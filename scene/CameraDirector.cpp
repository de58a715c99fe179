/*
 * Picks what the camera shows and computes its view matrix each frame. StartUp places the
 * track-following objects, builds a shuffled list of shots and starts the first; UpdateCamera then
 * plays the current shot and calls NextShot when it is over, which reshuffles once the list runs
 * out. Camera shots and object placement share one TrackSet, so the camera's own progress is saved
 * between frames and loaded back before each advance.
 */
#include "scene/CameraDirector.h"

#include <cmath>
#include <utility>

#include "world/VectorMath.h"

namespace scene {

using world::Vector3;

bool CameraDirector::TrackIsPlayable(int t) const {
  // A track the camera could never reach the end of would hold the camera on one shot for good.
  const world::Track& track = tracks->tracks[t];
  float total = 0;
  for (int s = 0; s < track.segmentCount; ++s) total += track.segmentLength[s];
  return total > 0;
}

void CameraDirector::BuildShotList() {
  // When NextShot asks for a new list, the last entry of the old one is the shot that just ended,
  // so it is copied before the list is overwritten.
  bool remembered = shotCount > 0;
  Shot last = remembered ? shots[shotCount - 1] : Shot{};
  shotCount = 0;
  if (tracks) {
    for (int t = 0; t < tracks->trackCount && shotCount < kMaxShots; ++t) {
      if (!tracks->tracks[t].excludeFromCamera && TrackIsPlayable(t)) shots[shotCount++] = {t, false};
    }
  }
  if (objectMap) {
    for (int i = 0; i < int(objectMap->objects.size()) && shotCount < kMaxShots; ++i) {
      const world::PlacedObject& o = objectMap->objects[i];
      if (o.cameraMayFollow && objectMap->FollowsTrack(o) && TrackIsPlayable(o.track)) {
        shots[shotCount++] = {i, true};
      }
    }
  }
  if (shotCount > 0) {
    // The number of swaps varies too: a Unit of 0.5 gives 75. With a single shot every swap is
    // with itself, so that shot simply repeats.
    int swaps = int(25 + 100 * random->Unit());
    for (int k = 0; k < swaps; ++k) {
      int a = random->Next() % shotCount;
      int b = random->Next() % shotCount;
      std::swap(shots[a], shots[b]);
    }
    // A new list never opens with the shot that just ended.
    if (remembered && shots[0] == last) std::swap(shots[0], shots[shotCount - 1]);
  }
  currentShot = 0;
}

void CameraDirector::StartShot(const Shot& shot) {
  if (shot.followObject) {
    world::PlacedObject& o = objectMap->objects[shot.index];
    // The object restarts at its own start segment, with targets off only during StartSegment.
    // UpdateCamera stays on this shot while followed is true.
    o.segment = o.startSegment;
    tracks->useTargets = false;
    tracks->StartSegment(o.track, o.segment);
    tracks->useTargets = true;
    o.segment = tracks->segment;
    o.yaw = tracks->yaw;
    o.pitch = tracks->pitch;
    o.distance = 0;
    o.followed = true;
  } else {
    tracks->StartSegment(shot.index, 0);
    cameraYaw = tracks->yaw;
    cameraPitch = tracks->pitch;
    savedDistance = 0;
    savedSegment = 0;
  }
}

void CameraDirector::NextShot() {
  if (shotCount == 0) return;
  if (cuts) cuts->CutToNextShot();
  currentShot += 1;
  if (currentShot >= shotCount) BuildShotList();
  StartShot(shots[currentShot]);
}

void CameraDirector::AimFrom(Vector3 stand, Vector3 subject) {
  cameraEye = stand;
  Vector3 d = subject - stand;
  float length = world::Length(d);
  // The eye has already moved by now; only the angles are kept. The negated test also catches a
  // NaN length.
  if (!(length > 0)) return;  // the subject is at the stand point: keep looking the same way
  d = d * (1.0f / length);
  // For an offset of (4, 3, 0) the length is 5 and d.y becomes 0.6, a pitch of about 36.9 degrees.
  cameraPitch = std::asin(d.y) / world::kRadiansPerDegree;
  if (d.x == 0) {
    cameraYaw = 0;
  } else {
    world::YawOfDirection(d, &cameraYaw);
  }
}

world::Matrix CameraDirector::UpdateCamera(float dt) {
  if (shotCount > 0) {
    const Shot s = shots[currentShot];
    if (s.followObject) {
      world::PlacedObject& o = objectMap->objects[s.index];
      if (o.followed) {
        const world::Track& t = tracks->tracks[o.track];
        // Keys are addressed three per segment, so segment 2 takes its stand point from key 6.
        AimFrom(t.keys[3 * o.segment].target, o.position);
      } else {
        NextShot();
      }
    } else {
      world::TrackSet& ts = *tracks;
      ts.track = s.index;
      ts.yaw = cameraYaw;
      ts.pitch = cameraPitch;
      ts.distance = savedDistance;
      ts.segment = savedSegment;
      ts.ended = false;
      const world::Track& t = ts.tracks[s.index];
      ts.AdvanceTrack(dt);
      if (t.lookAtTarget) AimFrom(t.keys[3 * ts.segment].target, ts.position);
      if (ts.ended) NextShot();
      // Read after NextShot, so after a cut these hold the state StartShot left in the set, not
      // the end of the old track.
      savedDistance = ts.distance;
      savedSegment = ts.segment;
      // Looked up again through ts.track because NextShot may have switched tracks. Tracks with
      // lookAtTarget keep the eye and angles set by AimFrom.
      if (!ts.tracks[ts.track].lookAtTarget) {
        cameraYaw = ts.yaw;
        cameraPitch = ts.pitch;
        cameraEye = ts.position;
      }
    }
  }
  return ViewMatrix();
}

world::Matrix CameraDirector::ViewMatrix() const {
  float yaw = cameraYaw * world::kRadiansPerDegree, pitch = cameraPitch * world::kRadiansPerDegree;
  // Yaw 0 with pitch 0 looks along +x, and yaw 90 along +z.
  Vector3 at = cameraEye + Vector3{std::cos(yaw) * std::cos(pitch), std::sin(pitch),
                                   std::sin(yaw) * std::cos(pitch)};
  world::Matrix view;
  world::LookAtMatrix(cameraEye, at, {0, 1, 0}, &view);
  return view;
}

// Needs tracks to be set, while objectMap may be null. Object movement stays off until placement
// and the first shot are done.
void CameraDirector::StartUp() {
  if (objectMap) {
    for (world::PlacedObject& o : objectMap->objects) o.followed = false;
    objectMap->moveObjects = false;
  }
  tracks->useTargets = false;
  if (objectMap) {
    for (world::PlacedObject& o : objectMap->objects) {
      if (!objectMap->FollowsTrack(o)) continue;
      tracks->StartSegment(o.track, o.startSegment);
      o.yaw = tracks->yaw;
      o.pitch = tracks->pitch;
      o.distance = 0;
      o.segment = tracks->segment;
      o.position = tracks->position;
    }
  }
  tracks->useTargets = true;
  BuildShotList();
  if (shotCount > 0) StartShot(shots[0]);
  if (objectMap) objectMap->moveObjects = true;
  savedDistance = 0;
  savedSegment = 0;
}

}  // namespace scene
