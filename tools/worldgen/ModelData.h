// ModelData: a model as the program's .EMD files hold it (materials, bones, meshes of source
// vertices with their bone influences, normals and texture coordinates, face groups), a builder for
// meshes, and the .ESA animation clips that move the bones.
//
// Bones are given by a pivot in model space with no rotation in the bind pose, so a position in a
// bone's space is the model-space position minus the pivot, and a normal's bone-space copy is the
// normal itself. Animation keys are bone matrices in model space (rotation about the bind pivot,
// composed down the bone chain by the generator, since the program does not use the parents).
//
// Culling: the program draws with counter-clockwise faces culled; a triangle (a, b, c) faces the side
// that (b - a) x (c - a) points to. Thin cards that must show from both sides get both windings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tools/worldgen/Vec.h"

namespace worldgen {

struct Influence {
  int bone = 0;
  double weight = 1;
};

struct SourceVertex {
  Vec3 position;
  std::vector<Influence> influences;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
};

struct Corner {
  uint32_t vertex = 0, normal = 0, uv = 0;
};

struct FaceGroup {
  int material = -1;
  std::vector<std::array<Corner, 3>> triangles;
};

struct Mesh {
  std::string name;
  std::vector<SourceVertex> vertices;
  std::vector<FaceGroup> groups;
};

struct Material {
  std::string texture;
  Vec3 ambient{0.8, 0.8, 0.8};
  Vec3 diffuse{1, 1, 1};
  Vec3 specular{0.1, 0.1, 0.1};
  double power = 12;
  int wrapU = 1, wrapV = 1;
};

struct Bone {
  std::string name;
  int parent = -1;
  Vec3 pivot;
};

struct ModelData {
  std::string name;  // file name without folder, e.g. "tree100.EMD"
  std::vector<Material> materials;
  std::vector<Bone> bones;
  std::vector<Mesh> meshes;

  void Bounds(Vec3& lo, Vec3& hi) const;
  std::vector<uint8_t> Encode() const;
};

// A corner as the builder takes it.
struct BuildCorner {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

// Builds one mesh: vertices are shared between corners at the same position with the same bone
// influences; each vertex keeps its list of distinct normals and texture coordinates.
class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name) { mesh_.name = std::move(name); }

  // Influences for the corners added next (empty for a model without bones).
  void SetInfluences(std::vector<Influence> influences) { influences_ = std::move(influences); }
  // A function giving the influences of a corner by its position, used when set.
  void SetSkinning(std::function<std::vector<Influence>(Vec3)> skin) { skin_ = std::move(skin); }
  // Corners are not shared with those added before this call (keeps separate cards apart).
  void BreakSharing() { index_.clear(); }

  void Triangle(int group, const BuildCorner& a, const BuildCorner& b, const BuildCorner& c);
  // Quad a-b-c-d (in order round its edge) as two triangles facing (b - a) x (c - a).
  void Quad(int group, const BuildCorner& a, const BuildCorner& b, const BuildCorner& c,
            const BuildCorner& d);
  void TwoSidedQuad(int group, const BuildCorner& a, const BuildCorner& b, const BuildCorner& c,
                    const BuildCorner& d);
  // Adds a group for a material and returns its index.
  int Group(int material);

  Mesh Take() { return std::move(mesh_); }
  const Mesh& mesh() const { return mesh_; }

 private:
  Corner Add(const BuildCorner& c);

  Mesh mesh_;
  std::vector<Influence> influences_;
  std::function<std::vector<Influence>(Vec3)> skin_;
  std::map<std::tuple<int64_t, int64_t, int64_t>, uint32_t> index_;
};

// One bone's pose at a moment: rotation about its bind pivot (after its parent's motion) and an
// extra translation of the pivot.
struct BonePose {
  Quat rotation;
  Vec3 offset;
};

struct AnimationData {
  std::string name;  // e.g. "tree100.ESA"
  int length = 0;
  int keyInterval = 100;
  struct Key {
    int time;
    Vec3 position;
    Quat rotation;
  };
  std::vector<std::vector<Key>> bones;

  std::vector<uint8_t> Encode() const;
};

// Samples a looping clip: the key times are 0, interval, 2 interval, ... and the clip's length; pose
// gives every bone's local pose at a time in milliseconds.
AnimationData SampleAnimation(const std::string& name, const std::vector<Bone>& bones, int length,
                              int keyInterval,
                              const std::function<BonePose(int bone, double timeMs)>& pose);

// Where a model-space point ends up under the clip's bone matrices (for checks and previews).
Vec3 SkinPoint(const AnimationData::Key& key, const Bone& bone, Vec3 p);

}  // namespace worldgen
