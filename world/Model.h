// Model: one model file's materials, bones and meshes, the buffers that draw them, one transform, and
// the bone animation that re-skins the meshes every frame.
//
// LoadModel parses a model image and turns every mesh into render vertices (one per distinct
// combination of source vertex, normal and texture coordinates) and every face group into 16-bit
// indices; CreateBuffers puts them into the buffer pool. The object map shares one Model between all
// objects placed with it: it sets the transform (scale about the box centre, rotation, position) and
// draws once per object. LoadAnimation adds the bone keys; AnimateModel advances the model's own clock
// and rewrites the vertex buffers on the CPU, so every instance moves in step.
//
// Call order: LoadModel, LoadModelTextures, CreateBuffers, LoadAnimation (optional), ReleaseLoadData
// (optional, once the buffers and the animation are in); then per frame AnimateModel once, and per
// object the transform setters and DrawModel.
// Owns: the parsed model and its CPU copy of the render vertices (filled at load; never resized after),
// until ReleaseLoadData keeps only what drawing and the animation read.
// A refused file leaves the model empty: no meshes, nothing drawn.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/VertexFormats.h"
#include "world/Frustum.h"
#include "world/MathTypes.h"
#include "world/WorldAssets.h"

namespace gfx {
class Device;
}

namespace media {
struct DeviceResources;
}  // namespace media

namespace world {

// One render vertex as the vertex buffer holds it (56 bytes): position, normal, colour, two texture
// coordinate pairs, and the normalised normal (read by the third coordinate set of the format).
struct ModelVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
  float u0, v0;
  float u1, v1;
  float nnx, nny, nnz;
};
static_assert(sizeof(ModelVertex) == media::VertexStride(media::kFvfModel));

struct ColorRgba {
  float r = 0, g = 0, b = 0, a = 1;
};

struct ModelMaterial {
  ColorRgba ambient, diffuse, specular;
  float power = 50;
  int wrapU = 1, wrapV = 1;  // 1 = repeat, otherwise mirror
  std::string textureName, secondTextureName;
  int texture = -1;        // texture table slot, -1 = none
  int secondTexture = -1;  // never loaded
};

struct PositionKey {
  int32_t time;
  Vector3 position;
};
struct RotationKey {
  int32_t time;
  float x, y, z, w;
};

struct Bone {
  std::string name;
  int32_t parent = -1;
  Matrix matrix;
  std::vector<PositionKey> positionKeys;
  std::vector<RotationKey> rotationKeys;
};

struct Influence {
  int32_t bone;
  float weight;
  Vector3 position;  // in that bone's space
};
struct NormalCopy {
  int32_t bone;
  float weight;
  Vector3 normal;
};
struct SourceNormal {
  Vector3 normal;
  std::vector<NormalCopy> copies;  // one per influence of the vertex
};
struct RenderVariant {
  int32_t normal, uv0, uv1;  // -1: the group has no such channel
};
struct SourceVertex {
  Vector3 position;
  std::vector<Influence> influences;
  std::vector<SourceNormal> normals;
  std::vector<std::vector<std::array<float, 2>>> channels;
  std::vector<RenderVariant> variants;
  int base = 0;  // number of its first render vertex
};

// The skinning's compact copy of a source vertex (made by LoadAnimation): its influences and its
// render vertices, each a run in the mesh's lists.
struct SkinVertex {
  uint32_t firstInfluence, influenceCount;
  uint32_t firstRender, renderCount;
};
// The bone-space normal a render vertex follows (the first copy of its source normal); bone -1 when
// the normal has none and stays as loaded.
struct SkinNormal {
  int32_t bone = -1;
  Vector3 normal;
};

struct FaceGroup {
  int32_t material = -1;
  int triangleCount = 0;
  std::vector<uint16_t> corners;  // 3 render-vertex indices per triangle
  int indexBuffer = -1;
  bool alphaPass = false;
};

struct Mesh {
  std::string name;
  std::vector<SourceVertex> vertices;
  std::vector<FaceGroup> groups;
  int renderVertexCount = 0;
  std::vector<ModelVertex> renderVertices;
  // What AnimateModel reads, so that the source vertices can go once the buffers are made.
  std::vector<SkinVertex> skinVertices;
  std::vector<Influence> skinInfluences;
  std::vector<SkinNormal> skinNormals;  // one per render vertex
  int vertexBuffer = -1;
  Vector3 boundsMin, boundsMax;
};

constexpr uint32_t kMaxMeshesRead = 9950;
constexpr size_t kMaxRenderVertices = 65536;

class Model {
 public:
  std::vector<ModelMaterial> materials;
  std::vector<Bone> bones;
  std::vector<Mesh> meshes;
  Vector3 boundsMin, boundsMax;
  Vector3 halfExtents, negativeHalfExtents;
  Vector3 scale{1, 1, 1};
  Vector3 rotationAngles;
  int rotationOrder = 0;
  Vector3 position;
  Matrix rotation, scaleCentre, world;
  int alphaRef = 0;
  bool useMaterials = true, useSecondTexture = true, cullMeshes = true;

  // Animation state.
  bool animated = false;
  float clock = 0;
  int32_t length = 0, keyInterval = 0;

  // False for a refused image (wrong magic or version, counts past the end, indices outside their
  // lists); the model is then empty.
  bool LoadModel(std::span<const uint8_t> bytes);
  // False for a refused animation (wrong magic or version, shorter than the bones need, no keys);
  // the model then stays unanimated. An accepted one also makes the meshes' skinning copies.
  bool LoadAnimation(std::span<const uint8_t> bytes);
  // Advances the clock by ms, interpolates the bones and re-skins the CPU copy of the render vertices.
  // Returns true when the vertices changed (the buffers then need rewriting).
  bool AnimateModel(float ms);

  // Loads Texture\ + each material's texture name; a missing file leaves the material untextured.
  void LoadModelTextures(WorldAssets& assets);
  // One pool vertex buffer per mesh, one pool index buffer per face group.
  void CreateBuffers(media::DeviceResources& pools);
  // Rewrites the meshes' vertex buffers from the CPU copy (after AnimateModel).
  void UploadVertices(media::DeviceResources& pools) const;
  // Drops what only building the buffers reads, once they are made: the face groups' indices and the
  // source vertices (the animation reads its compact copy), and for a model without animation its
  // render vertices too (the buffers hold them). CreateBuffers does not run on the model after it,
  // nor UploadVertices on one without animation.
  void ReleaseLoadData();
  // Opaque groups first, then the alpha-tested, blended groups; meshes outside the frustum are
  // skipped when cullMeshes is set. The device's world transform is restored afterwards.
  void DrawModel(gfx::Device* device, media::DeviceResources& pools, const FrustumPlanes& frustum) const;

  void SetModelPosition(float x, float y, float z);
  void SetModelScale(float sx, float sy, float sz);
  float ScaleToHeight(float h);
  void SetRotationMatrix(const Matrix& m);
  void SetRotationAngles(float ax, float ay, float az);

  bool empty() const { return meshes.empty(); }

  // The bone matrix of bone b at the model's current clock (exposed for tests).
  void InterpolateBone(Bone& b) const;

 private:
  void UpdateWorld();
  bool BuildRenderVertices(Mesh& mesh);
};

}  // namespace world
