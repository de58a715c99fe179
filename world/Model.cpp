/*
 * Turns the bytes of a model file into meshes a renderer can index with 16 bits, and keeps the
 * matrix that places the model in the world. Loading parses the whole file into local lists and
 * moves them into the model at the end, so a failed load leaves a default model, not a half-filled
 * one. Within a mesh, each distinct pairing of a source vertex with a normal and texture
 * coordinates becomes one variant; variants are numbered first, laid out as render vertices next,
 * and then turned into corner indices. The placement setters store their value and rebuild the
 * world matrix from all of the placement state.
 */
#include "world/Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "world/ByteReader.h"
#include "world/VectorMath.h"

namespace world {
namespace {

constexpr uint16_t kVersion = 0x0300;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Smallest encodings, to check a count against the bytes left before trusting it.
constexpr uint64_t kMinMaterial = 9 * 4 + 4 + 4 + 4 + 2;
// An empty name still takes its terminator byte, and the parent index takes four more.
constexpr uint64_t kMinBone = 1 + 4;
constexpr uint64_t kMinMesh = 1 + 4 + 4;
// A position and three counts (influences, normals, channels), all of which may be zero.
constexpr uint64_t kMinVertex = 12 + 4 + 4 + 4;
constexpr uint64_t kInfluenceSize = 4 + 4 + 12;
constexpr uint64_t kMinGroup = 4 + 4 + 4;

// Braces evaluate their elements from left to right, which keeps x, y, z in file order; function
// arguments would give no such promise.
Vector3 ReadVector(ByteReader& in) { return {in.F32(), in.F32(), in.F32()}; }

// Reads a record count and fails if that many records of the smallest size cannot fit in the bytes
// left. This keeps a corrupt count from causing a huge resize: a count of 1000 with a minimum of
// 24 needs 24000 bytes still unread.
bool ReadCount(ByteReader& in, uint64_t minRecord, uint32_t* count) {
  *count = in.U32();
  return in.ok() && in.Has(uint64_t(*count) * minRecord);
}

// Looks at the last character of the whole name, extension included: "leaf.tga" and "leaf.dds"
// match, "bark.jpg" does not.
bool EndsWithAlphaLetter(const std::string& name) {
  if (name.empty()) return false;
  char last = name.back();
  return last == 'a' || last == 'A' || last == 's' || last == 'S';
}

Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

bool ReadVertex(ByteReader& in, SourceVertex& v) {
  v.position = ReadVector(in);
  uint32_t k;
  if (!ReadCount(in, kInfluenceSize, &k)) return false;
  v.influences.resize(k);
  for (Influence& inf : v.influences) {
    inf.bone = in.I32();
    inf.weight = in.F32();
    inf.position = ReadVector(in);
  }
  // Every normal is followed by one copy per influence, so its record size depends on k, and the
  // copies have no count of their own in the file.
  uint32_t normalCount;
  if (!ReadCount(in, 12 + k * kInfluenceSize, &normalCount)) return false;
  v.normals.resize(normalCount);
  for (SourceNormal& n : v.normals) {
    n.normal = ReadVector(in);
    n.copies.resize(k);
    for (NormalCopy& c : n.copies) {
      c.bone = in.I32();
      c.weight = in.F32();
      c.normal = ReadVector(in);
    }
  }
  uint32_t channelCount;
  if (!ReadCount(in, 4, &channelCount)) return false;
  v.channels.resize(channelCount);
  for (auto& channel : v.channels) {
    uint32_t count;
    if (!ReadCount(in, 8, &count)) return false;
    channel.resize(count);
    for (auto& uv : channel) uv = {in.F32(), in.F32()};
  }
  return in.ok();
}

// Where a corner points: the source vertex and the position of its variant in that vertex's list.
struct CornerRef {
  uint32_t vertex;
  uint32_t variant;
};

// A render variant of a mesh: its source vertex and the indices that make it distinct.
struct VariantKey {
  uint32_t vertex;
  int32_t normal, uv0, uv1;
  bool operator==(const VariantKey&) const = default;
};
struct VariantKeyHash {
  size_t operator()(const VariantKey& k) const {
    uint64_t h = k.vertex;
    // Going through uint32_t makes an absent index (-1) mix in as 32 one bits instead of
    // sign-extending over the upper half of the hash.
    for (int32_t part : {k.normal, k.uv0, k.uv1}) h = (h ^ uint32_t(part)) * 0x100000001B3ull;
    return size_t(h ^ (h >> 29));
  }
};
// The variants of one mesh found so far, each with its position in its vertex's list. Looked up by
// key rather than searched, so a vertex named by many distinct corners costs no more per corner.
using VariantIndex = std::unordered_map<VariantKey, uint32_t, VariantKeyHash>;

bool ReadGroup(ByteReader& in, Mesh& mesh, size_t materialCount, VariantIndex& known,
               std::vector<CornerRef>& refs, FaceGroup& g) {
  g.material = in.I32();
  // -1 is accepted and means no material; later code tests for it before indexing the material
  // list.
  if (!in.ok() || g.material < -1 || g.material >= int64_t(materialCount)) return false;
  uint32_t n;
  // A triangle takes at least 24 bytes: three vertex indices and three normal indices of four
  // bytes each.
  if (!ReadCount(in, 24, &n)) return false;
  std::vector<uint32_t> vertexIndex(size_t(n) * 3), normalIndex(size_t(n) * 3);
  for (uint32_t& i : vertexIndex) i = in.U32();
  for (uint32_t& i : normalIndex) i = in.U32();
  uint32_t channels = in.U32();
  if (!in.ok() || !in.Has(uint64_t(channels) * n * 12)) return false;
  // UINT32_MAX marks a corner without coordinates in that channel. It stays in place when the
  // group has fewer than two channels.
  std::vector<uint32_t> uv0(size_t(n) * 3, UINT32_MAX), uv1(size_t(n) * 3, UINT32_MAX);
  // With no triangles the size check above passes for any channel count, so n > 0 keeps a large
  // count from spinning here. Channels past the second are read and dropped to bring the reader to
  // the next group.
  for (uint32_t c = 0; n > 0 && c < channels; ++c) {
    for (size_t i = 0; i < size_t(n) * 3; ++i) {
      uint32_t index = in.U32();
      if (c == 0) uv0[i] = index;
      if (c == 1) uv1[i] = index;
    }
  }
  if (!in.ok()) return false;
  g.triangleCount = int(n);
  refs.resize(size_t(n) * 3);
  for (size_t i = 0; i < size_t(n) * 3; ++i) {
    if (vertexIndex[i] >= mesh.vertices.size()) return false;
    SourceVertex& v = mesh.vertices[vertexIndex[i]];
    if (normalIndex[i] >= v.normals.size()) return false;
    RenderVariant want{int32_t(normalIndex[i]), -1, -1};
    if (uv0[i] != UINT32_MAX) {
      if (v.channels.empty() || uv0[i] >= v.channels[0].size()) return false;
      want.uv0 = int32_t(uv0[i]);
    }
    if (uv1[i] != UINT32_MAX) {
      if (v.channels.size() < 2 || uv1[i] >= v.channels[1].size()) return false;
      want.uv1 = int32_t(uv1[i]);
    }
    // Past the most render vertices 16-bit indices reach, the mesh is refused once read: its
    // corners are still checked, but no more variants are kept for it.
    if (known.size() > kMaxRenderVertices) continue;
    // The list size is taken before the push, so it is the new variant's position. A corner
    // repeating an earlier combination gets the stored position back, even when that corner was in
    // another group of the mesh.
    const auto [at, added] = known.try_emplace(VariantKey{vertexIndex[i], want.normal, want.uv0, want.uv1},
                                               uint32_t(v.variants.size()));
    if (added) v.variants.push_back(want);
    refs[i] = {vertexIndex[i], at->second};
  }
  return true;
}

}  // namespace

bool Model::BuildRenderVertices(Mesh& mesh) {
  size_t total = 0;
  for (SourceVertex& v : mesh.vertices) {
    // Bases are a running sum: vertices with 2, 1 and 3 variants get bases 0, 2 and 3, for 6
    // render vertices. A vertex no corner uses has no variants and takes no space.
    v.base = int(total);
    total += v.variants.size();
  }
  if (total > kMaxRenderVertices) return false;
  mesh.renderVertexCount = int(total);
  mesh.renderVertices.resize(total);
  for (const SourceVertex& v : mesh.vertices) {
    for (size_t k = 0; k < v.variants.size(); ++k) {
      const RenderVariant& r = v.variants[k];
      Vector3 n = v.normals[r.normal].normal;
      float length = Length(n);
      // A zero normal stays zero rather than being divided by its length. The vertex carries both
      // the normal as stored and this unit one.
      Vector3 nn = length > 0 ? n * (1.0f / length) : n;
      ModelVertex& out = mesh.renderVertices[v.base + k];
      out = ModelVertex{v.position.x, v.position.y, v.position.z, n.x, n.y, n.z, kWhite,
                        0, 0, 0, 0, nn.x, nn.y, nn.z};
      if (r.uv0 >= 0) out.u0 = v.channels[0][r.uv0][0], out.v0 = v.channels[0][r.uv0][1];
      if (r.uv1 >= 0) out.u1 = v.channels[1][r.uv1][0], out.v1 = v.channels[1][r.uv1][1];
    }
  }
  return true;
}

bool Model::LoadModel(std::span<const uint8_t> bytes) {
  *this = Model{};
  ByteReader in(bytes);
  // The length test covers the tag and the version and must come first, since the comparison reads
  // four bytes directly.
  if (!in.Has(6) || std::memcmp(bytes.data(), "emd\0", 4) != 0) return false;
  in.Skip(4);
  if (in.U16() != kVersion) return false;

  std::vector<ModelMaterial> mats;
  // Only the low 16 bits count as the number of materials; the upper half is ignored.
  uint32_t materialCount = in.U32() & 0xFFFF;
  if (!in.ok() || !in.Has(uint64_t(materialCount) * kMinMaterial)) return false;
  mats.resize(materialCount);
  for (ModelMaterial& m : mats) {
    Vector3 a = ReadVector(in), d = ReadVector(in), s = ReadVector(in);
    m.ambient = {a.x, a.y, a.z, 1};
    m.diffuse = {d.x, d.y, d.z, 1};
    m.specular = {s.x, s.y, s.z, 1};
    in.F32();  // the stored power is not used
    m.power = 50;
    m.wrapU = in.I32();
    m.wrapV = in.I32();
    m.textureName = std::string(in.String());
    m.secondTextureName = std::string(in.String());
  }
  if (!in.ok()) return false;

  std::vector<Bone> boneList;
  uint32_t boneCount;
  if (!ReadCount(in, kMinBone, &boneCount)) return false;
  boneList.resize(boneCount);
  for (Bone& b : boneList) {
    b.name = std::string(in.String());
    b.parent = in.I32();
  }
  if (!in.ok()) return false;

  std::vector<Mesh> meshList;
  uint32_t meshCount;
  if (!ReadCount(in, kMinMesh, &meshCount)) return false;
  // Meshes past the limit are not read, which is harmless to parsing because nothing after the
  // mesh list is used.
  meshCount = std::min(meshCount, kMaxMeshesRead);
  meshList.resize(meshCount);
  std::vector<std::vector<CornerRef>> refs;
  for (Mesh& mesh : meshList) {
    mesh.name = std::string(in.String());
    uint32_t vertexCount;
    if (!ReadCount(in, kMinVertex, &vertexCount)) return false;
    mesh.vertices.resize(vertexCount);
    for (SourceVertex& v : mesh.vertices) {
      if (!ReadVertex(in, v)) return false;
    }
    uint32_t groupCount;
    if (!ReadCount(in, kMinGroup, &groupCount)) return false;
    mesh.groups.resize(groupCount);
    refs.assign(groupCount, {});
    VariantIndex known;
    for (uint32_t g = 0; g < groupCount; ++g) {
      if (!ReadGroup(in, mesh, mats.size(), known, refs[g], mesh.groups[g])) return false;
    }
    // This does not fail the load. The emptied mesh keeps its place in the list, so the meshes
    // after it keep their indices.
    if (!BuildRenderVertices(mesh)) {
      // More render vertices than 16-bit indices reach: the mesh is left out.
      mesh.groups.clear();
      mesh.vertices.clear();
      mesh.renderVertices.clear();
      mesh.renderVertexCount = 0;
      continue;
    }
    // Corners need a second pass because a vertex's base is known only once every group has added
    // its variants. Base 3 with variant 2 gives corner 5.
    for (uint32_t g = 0; g < groupCount; ++g) {
      FaceGroup& group = mesh.groups[g];
      group.corners.resize(refs[g].size());
      for (size_t i = 0; i < refs[g].size(); ++i) {
        group.corners[i] = uint16_t(mesh.vertices[refs[g][i].vertex].base + refs[g][i].variant);
      }
      group.alphaPass = group.material >= 0 && EndsWithAlphaLetter(mats[group.material].textureName);
    }
    if (!mesh.vertices.empty()) {
      mesh.boundsMin = mesh.boundsMax = mesh.vertices[0].position;
      for (const SourceVertex& v : mesh.vertices) {
        mesh.boundsMin = Min(mesh.boundsMin, v.position);
        mesh.boundsMax = Max(mesh.boundsMax, v.position);
      }
    }
  }

  materials = std::move(mats);
  bones = std::move(boneList);
  meshes = std::move(meshList);
  bool first = true;
  for (const Mesh& mesh : meshes) {
    // An empty mesh has no box of its own, and merging its default bounds would distort the
    // model's.
    if (mesh.vertices.empty()) continue;
    boundsMin = first ? mesh.boundsMin : Min(boundsMin, mesh.boundsMin);
    boundsMax = first ? mesh.boundsMax : Max(boundsMax, mesh.boundsMax);
    first = false;
  }
  UpdateWorld();
  return true;
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
// Render vertices stay for an animated model with bones. The bounds are untouched, so moving and
// scaling still work afterwards.
void Model::ReleaseLoadData() {
  const bool skinned = animated && !bones.empty();
  for (Mesh& mesh : meshes) {
    for (FaceGroup& g : mesh.groups) std::vector<uint16_t>().swap(g.corners);
    std::vector<SourceVertex>().swap(mesh.vertices);
    if (!skinned) std::vector<ModelVertex>().swap(mesh.renderVertices);
  }
}

void Model::UpdateWorld() {
  Vector3 centre = (boundsMin + boundsMax) * 0.5f;
  scaleCentre = Matrix{};
  scaleCentre._11 = scale.x;
  scaleCentre._22 = scale.y;
  scaleCentre._33 = scale.z;
  // Moves the centre of the bounds to the origin, in scaled units, so rotation turns the model
  // about its middle. With y from 0 to 10 and scale 2, the offset is -10 and the top lands at 20 -
  // 10 = 10, which is also the half extent.
  scaleCentre._41 = -centre.x * scale.x;
  scaleCentre._42 = -centre.y * scale.y;
  scaleCentre._43 = -centre.z * scale.z;
  Vector3 half = (boundsMax - boundsMin) * 0.5f;
  halfExtents = {half.x * scale.x, half.y * scale.y, half.z * scale.z};
  negativeHalfExtents = halfExtents * -1.0f;
  world = MatrixProduct(scaleCentre, rotation);
  // Added after the rotation so the position itself is not turned; it is where the centre of the
  // bounds ends up, not the file's origin.
  world._41 += position.x;
  world._42 += position.y;
  world._43 += position.z;
}

void Model::SetModelPosition(float x, float y, float z) {
  position = {x, y, z};
  UpdateWorld();
}

void Model::SetModelScale(float sx, float sy, float sz) {
  scale = {sx, sy, sz};
  UpdateWorld();
}

float Model::ScaleToHeight(float h) {
  // The extent is the unscaled one, so repeated calls do not compound: a model 4 high asked for 10
  // gets scale 2.5 each time, on all three axes.
  float extent = boundsMax.y - boundsMin.y;
  // A model without height cannot be scaled to one; it keeps its scale.
  if (!(extent > 0)) return scale.y;
  float s = h / extent;
  SetModelScale(s, s, s);
  return s;
}

void Model::SetRotationMatrix(const Matrix& m) {
  rotation = m;
  // Drops any translation in the given matrix, leaving the position as the sole source of
  // placement.
  rotation._41 = rotation._42 = rotation._43 = 0;
  UpdateWorld();
}

void Model::SetRotationAngles(float ax, float ay, float az) {
  rotationAngles = {ax, ay, az};
  float x = ax * kRadiansPerDegree, y = ay * kRadiansPerDegree, z = az * kRadiansPerDegree;
  Matrix rx, ry, rz;
  // With row vectors these signs turn +y toward -z for a positive x angle, +x toward +z for y, and
  // +x toward -y for z.
  rx._22 = std::cos(x), rx._23 = -std::sin(x), rx._32 = std::sin(x), rx._33 = std::cos(x);
  ry._11 = std::cos(y), ry._13 = std::sin(y), ry._31 = -std::sin(y), ry._33 = std::cos(y);
  rz._11 = std::cos(z), rz._12 = -std::sin(z), rz._21 = std::sin(z), rz._22 = std::cos(z);
  const Matrix* order[6][3] = {{&rx, &ry, &rz}, {&rx, &rz, &ry}, {&ry, &rx, &rz},
                               {&ry, &rz, &rx}, {&rz, &rx, &ry}, {&rz, &ry, &rx}};
  // The leftmost factor acts first, so order 0 turns about x, then y, then z. An order outside 0
  // to 5 stores the angles but keeps the previous rotation.
  if (rotationOrder >= 0 && rotationOrder < 6) {
    const auto& o = order[rotationOrder];
    rotation = MatrixProduct(MatrixProduct(*o[0], *o[1]), *o[2]);
  }
  UpdateWorld();
}

}  // namespace world
