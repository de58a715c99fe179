// ObjectMap: the world's models and every placed object, the track-following creatures among them,
// and the per-frame update and drawing of all of them.
//
// LoadObjectMap parses a Map image and loads each model entry (model, textures, animation) through
// the world assets. One Model per entry is shared by all objects placed with it: DrawObjects sets its
// transform before each object's draw, and UpdateObjects skins it once per frame. Track followers
// step through the scene's shared TrackSet: their own state is written in before and read back after
// each step.
//
// Call order: tracks set; LoadObjectMap; CreateBuffers; then per frame UpdateObjects and DrawObjects.
// Owns: the models and the objects (filled at load). Never allocates per frame.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "world/Frustum.h"
#include "world/MathTypes.h"
#include "world/Model.h"
#include "world/TrackSet.h"
#include "world/WorldAssets.h"

namespace media {
struct DeviceResources;
}  // namespace media

namespace world {

struct ModelEntry {
  std::string modelFile, animationFile;
  int32_t alphaRef = 0;
  Model model;
};

struct PlacedObject {
  // From the file.
  float x = 0, y = 0, z = 0;
  float height = 0;
  Matrix orientation;
  float fogStart = -1, fogEnd = -1;
  float maxDepth = -1;
  float animationClock = 0;
  int32_t keepHeight = 0;
  float animationRate = 1;
  Vector3 trackOffset;
  int32_t track = -1;
  int32_t startSegment = 0;
  bool cameraMayFollow = false;
  int32_t model = 0;
  // Runtime.
  int segment = 0;
  float distance = 0;
  Vector3 position;
  float yaw = 0, pitch = 0;
  bool followed = false;
  Vector3 extraAngles;
};

constexpr uint32_t kMaxModelEntries = 50;
constexpr uint32_t kMaxObjects = 200;
constexpr size_t kObjectRecordSize = 35 * 4;

class ObjectMap {
 public:
  std::vector<ModelEntry> models;
  std::vector<PlacedObject> objects;
  TrackSet* tracks = nullptr;
  bool moveObjects = true;
  bool showTracks = false;

  // Parses the image and loads every model entry through assets. False for a refused image (more than
  // 50 models or 200 objects, shorter than its counts, an object naming a model that is not listed);
  // the map is then empty.
  bool LoadObjectMap(std::span<const uint8_t> bytes, WorldAssets& assets);
  // The parsing half alone (no models are loaded).
  bool ParseObjectMap(std::span<const uint8_t> bytes);

  // True when the object moves along a track the track set holds.
  bool FollowsTrack(const PlacedObject& o) const {
    return o.track != -1 && tracks && o.track >= 0 && o.track < tracks->trackCount;
  }

  // Animates the models; an animated model's vertices go to the pool its buffers were made in (none
  // before CreateBuffers).
  void UpdateObjects(float dt);

  // The device set-up of the models: their buffers in the pool, which the map keeps for its updates;
  // then the models drop what only the buffers needed (Model::ReleaseLoadData). Once per load.
  void CreateBuffers(media::DeviceResources& pools);
  // Every visible object, each through its shared model.
  void DrawObjects(gfx::Device* device, media::DeviceResources& pools, const FrustumPlanes& frustum);

  // Sets the shared model's transform for one object; false when the object is not drawn this frame
  // (hidden until followed, or deeper than its maxDepth in the given view).
  bool PlaceObject(PlacedObject& o, const Matrix& view);

  media::DeviceResources* buffersIn = nullptr;  // set by CreateBuffers
};

}  // namespace world
