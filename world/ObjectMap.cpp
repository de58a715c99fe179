/*
 * Reads the placed objects and their models, moves and animates them, and draws them through
 * models that several objects can share. Parsing checks each object's model index once, and the
 * later steps index the model list relying on that. Each update steps the track followers through
 * the one shared track set, then advances each model's animation once and uploads the changed
 * vertices. Drawing writes an object's transform into its shared model and draws it at once,
 * before the next object overwrites that transform.
 */
#include "world/ObjectMap.h"

#include <cmath>

#include "gfx/Device.h"
#include "media/DeviceResources.h"
#include "world/ByteReader.h"
#include "world/VectorMath.h"

namespace world {
namespace {

constexpr float kObjectTurnRate = 10.5f;
constexpr float kCameraTurnRate = 0.125f;

}  // namespace

// Clears the map first and fills it only after the whole image has been read, so a refusal at any
// point leaves it empty.
bool ObjectMap::ParseObjectMap(std::span<const uint8_t> bytes) {
  models.clear();
  objects.clear();
  ByteReader in(bytes);
  uint32_t modelCount = in.U32();
  if (!in.ok() || modelCount > kMaxModelEntries) return false;
  std::vector<ModelEntry> entries(modelCount);
  for (ModelEntry& e : entries) {
    e.modelFile = std::string(in.String());
    e.animationFile = std::string(in.String());
    e.alphaRef = in.I32();
  }
  uint32_t objectCount = in.U32();
  // The byte check comes before the list is allocated; 200 objects of 140 bytes need 28000 bytes
  // still unread.
  if (!in.ok() || objectCount > kMaxObjects || !in.Has(uint64_t(objectCount) * kObjectRecordSize)) {
    return false;
  }
  std::vector<PlacedObject> placed(objectCount);
  for (PlacedObject& o : placed) {
    o.x = in.F32(), o.y = in.F32(), o.z = in.F32();
    o.height = in.F32();
    for (float& m : std::span<float>(o.orientation.m(), 16)) m = in.F32();
    o.fogStart = in.F32();
    o.fogEnd = in.F32();
    o.maxDepth = in.F32();
    o.animationClock = in.F32();
    // Read and dropped, like the integer before the model index, to keep the reader in step with
    // the 35-value record.
    in.F32();
    o.keepHeight = in.I32();
    o.animationRate = in.F32();
    o.trackOffset = {in.F32(), in.F32(), in.F32()};
    o.track = in.I32();
    o.startSegment = in.I32();
    o.cameraMayFollow = in.I32() != 0;
    in.I32();
    o.model = in.I32();
    if (o.model < 0 || uint32_t(o.model) >= modelCount) return false;
  }
  if (!in.ok()) return false;
  models = std::move(entries);
  objects = std::move(placed);
  return true;
}

bool ObjectMap::LoadObjectMap(std::span<const uint8_t> bytes, WorldAssets& assets) {
  if (!ParseObjectMap(bytes)) return false;
  std::vector<uint8_t> file;
  // A model that cannot be extracted or is refused does not fail the load. Its entry stays in the
  // list, empty, so the objects' indices still point at the right entries.
  for (ModelEntry& e : models) {
    if (assets.Extract("Models\\" + e.modelFile, &file)) {
      e.model.LoadModel(file);
      e.model.LoadModelTextures(assets);
    }
    file.clear();
    if (!e.model.empty() && assets.Extract("Models\\" + e.animationFile, &file)) {
      e.model.LoadAnimation(file);
    }
    file.clear();
  }
  return true;
}

void ObjectMap::UpdateObjects(float dt) {
  if (moveObjects && tracks) {
    for (PlacedObject& o : objects) {
      if (!FollowsTrack(o)) continue;
      TrackSet& t = *tracks;
      // The shared track set is lent to one object at a time: its state goes in, one step runs,
      // and the result is copied back before the next object uses it.
      t.distance = o.distance;
      t.segment = o.segment;
      t.track = o.track;
      t.yaw = o.yaw;
      t.pitch = o.pitch;
      t.useTargets = false;
      t.turnRate = kObjectTurnRate;
      t.AdvanceTrack(dt);
      // The turn rate and target use are put back after each step, so the track set's other use
      // does not inherit the object settings.
      t.turnRate = kCameraTurnRate;
      t.useTargets = true;
      // Once followed is cleared at the track's end, PlaceObject hides the object again unless
      // showTracks is set.
      if (o.cameraMayFollow && o.followed && t.ended) o.followed = false;
      o.yaw = t.yaw;
      o.pitch = t.pitch;
      o.position = t.position;
      o.distance = t.distance;
      o.segment = t.segment;
    }
  }
  for (PlacedObject& o : objects) {
    const Model& m = models[o.model].model;
    if (m.animated && m.length > 0) {
      // This clock runs at the object's own rate, apart from the model's clock that sets the
      // skinned pose. With dt 0.5 and rate 2 it gains 100.
      o.animationClock += dt * 100 * o.animationRate;
      if (o.animationClock > float(m.length)) o.animationClock = std::fmod(o.animationClock, float(m.length));
    }
    if (o.keepHeight != 1) o.extraAngles = {};
  }
  // Runs per model, not per object; otherwise a model placed three times would animate three times
  // as fast.
  for (ModelEntry& e : models) {
    if (e.model.AnimateModel(dt * 100) && buffersIn != nullptr) e.model.UploadVertices(*buffersIn);
  }
}

bool ObjectMap::PlaceObject(PlacedObject& o, const Matrix& view) {
  if (o.cameraMayFollow && !o.followed && !showTracks) return false;
  Model& m = models[o.model].model;
  m.ScaleToHeight(o.height);
  // A maxDepth of -1 means no limit. The depth is taken without its sign, so a point 30 behind the
  // camera counts the same as one 30 ahead.
  if (o.maxDepth != -1) {
    float depth = std::fabs(TransformCoord({o.x, o.y, o.z}, view).z);
    if (depth > o.maxDepth) return false;
  }
  bool moving = moveObjects && FollowsTrack(o);
  if (moving) {
    Vector3 p = o.position - o.trackOffset;
    // With keepHeight 1 the object follows the track only in x and z and stays at the height it
    // was placed at.
    if (o.keepHeight == 1) p.y = o.y;
    m.SetModelPosition(p.x, p.y, p.z);
    m.rotationOrder = 5;
    m.SetRotationAngles(0, o.yaw, -o.pitch);
    // The model's rotation serves as scratch space: each SetRotationAngles call replaces it, so
    // the product must be taken before the next call. The placed orientation is combined with the
    // track heading first, then with the extra angles.
    Matrix r = MatrixProduct(o.orientation, m.rotation);
    m.SetRotationAngles(o.extraAngles.x, o.extraAngles.y, o.extraAngles.z);
    r = MatrixProduct(r, m.rotation);
    m.SetRotationMatrix(r);
  } else {
    m.SetModelPosition(o.x, o.y, o.z);
    m.SetRotationAngles(o.extraAngles.x, o.extraAngles.y, o.extraAngles.z);
    m.SetRotationMatrix(MatrixProduct(o.orientation, m.rotation));
  }
  m.alphaRef = models[o.model].alphaRef;
  return true;
}

}  // namespace world

namespace world {

void ObjectMap::CreateBuffers(media::DeviceResources& pools) {
  // The pointer is kept for the uploads in UpdateObjects, so the pools must outlive those updates.
  buffersIn = &pools;
  for (ModelEntry& e : models) {
    e.model.CreateBuffers(pools);
    // The animation came in with the model, so what only the buffers needed can go.
    e.model.ReleaseLoadData();
  }
}

void ObjectMap::DrawObjects(gfx::Device* device, media::DeviceResources& pools, const FrustumPlanes& frustum) {
  Matrix view;
  device->GetTransform(gfx::TransformState::View, &view);
  for (PlacedObject& o : objects) {
    if (!PlaceObject(o, view)) continue;
    models[o.model].model.DrawModel(device, pools, frustum);
  }
}

}  // namespace world
