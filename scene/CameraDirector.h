// CameraDirector: the camera that never stops. It plays a shuffled list of shots: a camera track from
// its first segment to its end, or a track-following object watched from a fixed stand point while it
// flies its path once round, and cuts to the next shot behind a cross-fade at the end of each.
//
// The camera shares the scene's TrackSet with the object map: the object map steps its followers
// first in a frame, so the camera's own follower state is kept here and written back before its
// step. A cut is handed to the CutHandler (snapshot of the frame as it was, then the fade).
//
// Call order: tracks and object map loaded; StartUp once; then UpdateCamera once per frame, after the
// object map's update. With no shot at all (no usable track, no followable object) the camera stays
// where it was put and the list is never indexed.
// Owns: the shot list (fixed capacity 100). Never allocates.
#pragma once

#include <array>

#include "scene/SceneRandom.h"
#include "world/MathTypes.h"
#include "world/ObjectMap.h"
#include "world/TrackSet.h"

namespace scene {

struct Shot {
  int index = 0;
  bool followObject = false;
  bool operator==(const Shot&) const = default;
};

class CutHandler {
 public:
  virtual ~CutHandler() = default;
  // Keep the frame as it was and start fading it out over the next frames.
  virtual void CutToNextShot() = 0;
};

constexpr int kMaxShots = 100;

class CameraDirector {
 public:
  float cameraYaw = 0;
  float cameraPitch = 0;
  world::Vector3 cameraEye;
  int shotCount = 0;
  std::array<Shot, kMaxShots> shots{};
  int currentShot = 0;
  float savedDistance = 0;
  int savedSegment = 0;

  // What the director works on; set by the scene before StartUp.
  world::TrackSet* tracks = nullptr;
  world::ObjectMap* objectMap = nullptr;
  SceneRandom* random = nullptr;
  CutHandler* cuts = nullptr;

  void BuildShotList();
  void StartShot(const Shot& shot);
  void NextShot();
  // Places the camera for this frame; the view transform to set.
  world::Matrix UpdateCamera(float dt);
  void StartUp();

  // The view from the current eye along the current yaw and pitch.
  world::Matrix ViewMatrix() const;

 private:
  bool TrackIsPlayable(int t) const;
  void AimFrom(world::Vector3 stand, world::Vector3 subject);
};

}  // namespace scene
