// The model's bone animation: reading the keys, interpolating the bones, skinning on the CPU.
#include <cmath>
#include <cstring>

#include "gfx/D3dxMath.h"
#include "world/ByteReader.h"
#include "world/Model.h"
#include "world/VectorMath.h"

namespace world {
namespace {

constexpr uint16_t kVersion = 0x0300;
// A key is its time followed by three floats for a position, or by four for a rotation. The sizes
// are 64-bit so that multiplying them by a count from the file cannot wrap before the length
// check.
constexpr uint64_t kPositionKeySize = 4 + 12;
constexpr uint64_t kRotationKeySize = 4 + 16;

bool IsZero(Vector3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

// Reads one track per bone, in bone order, position keys first and rotation keys after. Everything
// goes into local lists, so a file refused halfway leaves the bones' earlier keys untouched, with
// animated already false. The skinning copies come from mesh.vertices, so this must run before
// ReleaseLoadData drops them.
bool Model::LoadAnimation(std::span<const uint8_t> bytes) {
  animated = false;
  ByteReader in(bytes);
  if (!in.Has(6) || std::memcmp(bytes.data(), "esa\0", 4) != 0) return false;
  in.Skip(4);
  if (in.U16() != kVersion) return false;
  int32_t clipLength = in.I32(), interval = in.I32();
  // Without a positive length and interval the clock could never wrap nor pick a key.
  if (!in.ok() || clipLength <= 0 || interval <= 0) return false;
  std::vector<std::vector<PositionKey>> positions(bones.size());
  std::vector<std::vector<RotationKey>> rotations(bones.size());
  for (size_t b = 0; b < bones.size(); ++b) {
    int32_t count = in.I32();
    // At least one key of each kind is required because InterpolateBone indexes the lists without
    // an empty check. Testing the remaining bytes before the resize keeps a damaged count from
    // causing a huge allocation.
    if (!in.ok() || count <= 0 || !in.Has(uint64_t(count) * kPositionKeySize)) return false;
    positions[b].resize(size_t(count));
    for (PositionKey& k : positions[b]) {
      k.time = in.I32();
      k.position = {in.F32(), in.F32(), in.F32()};
    }
    count = in.I32();
    if (!in.ok() || count <= 0 || !in.Has(uint64_t(count) * kRotationKeySize)) return false;
    rotations[b].resize(size_t(count));
    for (RotationKey& k : rotations[b]) {
      k.time = in.I32();
      k.x = in.F32(), k.y = in.F32(), k.z = in.F32(), k.w = in.F32();
    }
  }
  if (!in.ok()) return false;
  for (size_t b = 0; b < bones.size(); ++b) {
    bones[b].positionKeys = std::move(positions[b]);
    bones[b].rotationKeys = std::move(rotations[b]);
  }
  length = clipLength;
  keyInterval = interval;
  clock = 0;
  animated = true;
  for (Mesh& mesh : meshes) {
    mesh.skinVertices.clear();
    mesh.skinInfluences.clear();
    mesh.skinNormals.assign(mesh.renderVertices.size(), SkinNormal{});
    size_t influences = 0;
    for (const SourceVertex& v : mesh.vertices) influences += v.influences.size();
    mesh.skinVertices.reserve(mesh.vertices.size());
    mesh.skinInfluences.reserve(influences);
    for (const SourceVertex& v : mesh.vertices) {
      // The start of the influence run is the list's size before this vertex's influences are
      // appended, so the push must precede the insert. With 40 influences stored, a vertex with 2
      // influences, base 12 and 3 variants gives {40, 2, 12, 3} and covers render vertices 12 to
      // 14.
      mesh.skinVertices.push_back({uint32_t(mesh.skinInfluences.size()), uint32_t(v.influences.size()),
                                   uint32_t(v.base), uint32_t(v.variants.size())});
      mesh.skinInfluences.insert(mesh.skinInfluences.end(), v.influences.begin(), v.influences.end());
      for (size_t k = 0; k < v.variants.size(); ++k) {
        const SourceNormal& n = v.normals[size_t(v.variants[k].normal)];
        if (!n.copies.empty()) mesh.skinNormals[size_t(v.base) + k] = {n.copies[0].bone, n.copies[0].normal};
      }
    }
  }
  return true;
}

// Picks the key by dividing the clock by the interval, not by searching the times; the key times
// only set the blend. With interval 160 and clock 400 the key number is 2.5, so keys 2 and 3 are
// used; at times 320 and 480, t is 80 / 160 = 0.5. The parent is not consulted: the matrix comes
// from the bone's own keys alone.
void Model::InterpolateBone(Bone& b) const {
  const auto& pk = b.positionKeys;
  const auto& rk = b.rotationKeys;
  int lastP = int(pk.size()) - 1, lastR = int(rk.size()) - 1;
  // Clamped while still a float: a long clip over a short interval counts more keys than an int holds.
  const float keyNumber = clock / float(keyInterval);
  int i = keyNumber >= float(lastP) ? lastP : keyNumber > 0 ? int(keyNumber) : 0;
  int j = i + 1;
  float t = 0;
  // On the last key both indices are equal and t stays 0, which holds the final pose.
  if (j > lastP) {
    j = i;
  } else {
    // In floats: key times come from the file and their difference may not fit an int.
    float span = float(pk[j].time) - float(pk[i].time);
    t = span != 0 ? (clock - float(pk[i].time)) / span : 0;
  }
  // Rotations reuse the position key's indices and t; their own times are not read. A shorter
  // rotation list stays on its last key.
  int ri = i > lastR ? lastR : i, rj = j > lastR ? lastR : j;
  const RotationKey& r1 = rk[ri];
  const RotationKey& r2 = rk[rj];
  const gfx::Quaternion q1{r1.x, r1.y, r1.z, r1.w}, q2{r2.x, r2.y, r2.z, r2.w};
  gfx::Quaternion q;
  gfx::QuaternionSlerp(&q, &q1, &q2, t);
  gfx::MatrixRotationQuaternion(&b.matrix, &q);
  Vector3 p = pk[i].position + (pk[j].position - pk[i].position) * t;
  // The translation goes in after the rotation, which fills the whole matrix and would overwrite
  // it.
  b.matrix._41 = p.x;
  b.matrix._42 = p.y;
  b.matrix._43 = p.z;
}

bool Model::AnimateModel(float ms) {
  if (!animated || bones.empty()) return false;
  clock += ms;
  // A clock equal to the length is kept, so the end of the clip can be shown. With length 1000,
  // 2300 wraps to 300, while 2000 leaves remainder 0 and becomes 1000.
  if (clock > float(length)) {
    clock = std::fmod(clock, float(length));
    if (clock == 0) clock = float(length);
  }
  for (Bone& b : bones) InterpolateBone(b);

  const int boneCount = int(bones.size());
  for (Mesh& mesh : meshes) {
    for (const SkinVertex& v : mesh.skinVertices) {
      Vector3 p;
      for (uint32_t i = 0; i < v.influenceCount; ++i) {
        const Influence& inf = mesh.skinInfluences[v.firstInfluence + i];
        if (inf.bone < 0 || inf.bone >= boneCount) continue;
        p = p + TransformCoord(inf.position, bones[inf.bone].matrix) * inf.weight;
      }
      for (uint32_t k = 0; k < v.renderCount; ++k) {
        const uint32_t r = v.firstRender + k;
        ModelVertex& out = mesh.renderVertices[r];
        // An exact zero sum stands for a vertex that no bone moved, which keeps the position it
        // had.
        if (!IsZero(p)) out.x = p.x, out.y = p.y, out.z = p.z;
        const SkinNormal& n = mesh.skinNormals[r];
        if (n.bone < 0 || n.bone >= boneCount) continue;
        Vector3 a = TransformNormal(n.normal, bones[n.bone].matrix);
        // A zero normal has no length to divide by, so the previous one stays. Otherwise nx to nz
        // take the transformed normal as it is, and nnx to nnz its unit-length form.
        if (IsZero(a)) continue;
        Vector3 nn = a * (1.0f / Length(a));
        out.nx = a.x, out.ny = a.y, out.nz = a.z;
        out.nnx = nn.x, out.nny = nn.y, out.nnz = nn.z;
      }
    }
  }
  return true;
}

}  // namespace world
