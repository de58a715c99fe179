// Builds model and animation images for the model tests, field by field in file order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_world {

// Appends fields back to back, without padding and in the host's byte order. The writers return
// the object itself, so a whole record can be written as one chain.
class Bytes {
 public:
  // The argument's type decides how many bytes are written: a uint16_t takes 2, a plain int 4.
  // Pass the exact type of the file's field, or the fields after it shift.
  template <typename T>
  Bytes& Put(T value) {
    size_t at = data.size();
    data.resize(at + sizeof(T));
    std::memcpy(data.data() + at, &value, sizeof(T));
    return *this;
  }
  // The terminating zero is part of the field, so an empty string still takes one byte.
  Bytes& Str(const std::string& s) {
    data.insert(data.end(), s.begin(), s.end());
    data.push_back(0);
    return *this;
  }
  Bytes& U32(uint32_t v) { return Put(v); }
  Bytes& I32(int32_t v) { return Put(v); }
  Bytes& F(float v) { return Put(v); }
  Bytes& V3(float x, float y, float z) { return F(x).F(y).F(z); }
  std::vector<uint8_t> data;
};

// The defaults hold one normal and one coordinate pair, so a group that leaves its own lists
// empty, and is therefore written with index 0, refers to entries that exist.
struct VertexDesc {
  float x = 0, y = 0, z = 0;
  struct Inf { int32_t bone; float weight; float x, y, z; };
  std::vector<Inf> influences;
  // Each normal with one bone-space copy per influence (the copy repeats the normal).
  std::vector<std::array<float, 3>> normals = {{0, 1, 0}};
  std::vector<std::array<float, 2>> uvs = {{0, 0}};
};

// The lists run in parallel by corner: normals and uvs, when not empty, need as many entries as
// vertices. Their values index the lists of that corner's vertex, not a list shared by the mesh.
struct GroupDesc {
  int32_t material = 0;
  std::vector<uint32_t> vertices;  // 3 per triangle
  std::vector<uint32_t> normals;   // 3 per triangle; empty = all 0
  std::vector<uint32_t> uvs;       // channel 0; empty = all 0
};

struct MeshDesc {
  std::vector<VertexDesc> vertices;
  std::vector<GroupDesc> groups;
};

// The influence list is written once for the position and again for each normal: a vertex with 2
// influences and 2 normals gives 6 influence records.
inline void PutVertex(Bytes& b, const VertexDesc& v) {
  b.V3(v.x, v.y, v.z).U32(uint32_t(v.influences.size()));
  for (const auto& i : v.influences) b.I32(i.bone).F(i.weight).V3(i.x, i.y, i.z);
  b.U32(uint32_t(v.normals.size()));
  for (const auto& n : v.normals) {
    b.V3(n[0], n[1], n[2]);
    for (const auto& i : v.influences) b.I32(i.bone).F(i.weight).V3(n[0], n[1], n[2]);
  }
  b.U32(1).U32(uint32_t(v.uvs.size()));
  for (const auto& uv : v.uvs) b.F(uv[0]).F(uv[1]);
}

inline std::vector<uint8_t> ModelImage(const std::vector<std::string>& textures,
                                       const std::vector<MeshDesc>& meshes, int bones = 0,
                                       uint16_t version = 0x0300) {
  Bytes b;
  b.data = {'e', 'm', 'd', 0};
  b.Put(version);
  b.U32(uint32_t(textures.size()));
  for (const std::string& t : textures) {
    // One material is written per texture name, so a group's material number is also an index into
    // textures.
    b.V3(0.2f, 0.2f, 0.2f).V3(1, 1, 1).V3(0, 0, 0).F(10).I32(1).I32(0).Str(t).Str("");
  }
  b.U32(uint32_t(bones));
  // Each name is followed by the index of the bone before it: bone0 gets -1, bone1 gets 0.
  for (int i = 0; i < bones; ++i) b.Str("bone" + std::to_string(i)).I32(i - 1);
  b.U32(uint32_t(meshes.size()));
  for (const MeshDesc& m : meshes) {
    b.Str("mesh").U32(uint32_t(m.vertices.size()));
    for (const VertexDesc& v : m.vertices) PutVertex(b, v);
    b.U32(uint32_t(m.groups.size()));
    for (const GroupDesc& g : m.groups) {
      // The count is in triangles while the loops below write corners, so the number of corners
      // must be a multiple of 3 for the two to agree.
      uint32_t n = uint32_t(g.vertices.size() / 3);
      b.I32(g.material).U32(n);
      for (uint32_t i : g.vertices) b.U32(i);
      for (size_t i = 0; i < g.vertices.size(); ++i) b.U32(g.normals.empty() ? 0 : g.normals[i]);
      b.U32(1);
      for (size_t i = 0; i < g.vertices.size(); ++i) b.U32(g.uvs.empty() ? 0 : g.uvs[i]);
    }
  }
  return b.data;
}

// A quad of 4 vertices (two triangles) spanning x and y from lo to hi at z.
inline MeshDesc Quad(float lo, float hi, float z = 0, int32_t material = 0) {
  MeshDesc m;
  // x runs fastest, so vertices 0 to 3 are (lo, lo), (hi, lo), (lo, hi), (hi, hi), and the two
  // triangles below share the edge from 1 to 2.
  for (float y : {lo, hi}) {
    for (float x : {lo, hi}) {
      VertexDesc v;
      v.x = x, v.y = y, v.z = z;
      m.vertices.push_back(v);
    }
  }
  GroupDesc g;
  g.material = material;
  g.vertices = {0, 2, 1, 1, 2, 3};
  m.groups.push_back(g);
  return m;
}

// Each key pairs a time with its value; rotations are quaternions with w last. The two lists are
// counted separately in the image, so their lengths may differ.
struct BoneKeys {
  std::vector<std::pair<int32_t, std::array<float, 3>>> positions;
  std::vector<std::pair<int32_t, std::array<float, 4>>> rotations;
};

// No bone count is written, so the list must have one entry for each bone of the model that will
// load it.
inline std::vector<uint8_t> AnimationImage(int32_t length, int32_t interval,
                                           const std::vector<BoneKeys>& bones) {
  Bytes b;
  b.data = {'e', 's', 'a', 0};
  b.Put(uint16_t(0x0300));
  b.I32(length).I32(interval);
  for (const BoneKeys& k : bones) {
    b.I32(int32_t(k.positions.size()));
    for (const auto& [t, p] : k.positions) b.I32(t).V3(p[0], p[1], p[2]);
    b.I32(int32_t(k.rotations.size()));
    for (const auto& [t, q] : k.rotations) b.I32(t).F(q[0]).F(q[1]).F(q[2]).F(q[3]);
  }
  return b.data;
}

// Keys at 0, interval, ... and the last at length; position x = key number, no rotation.
inline BoneKeys CountingKeys(int32_t length, int32_t interval) {
  BoneKeys k;
  int n = 0;
  for (int32_t t = 0;; t += interval, ++n) {
    // The last step is clamped to length: 466 with interval 100 gives times 0, 100, 200, 300, 400,
    // 466, and 200 gives 0, 100, 200 without a doubled end. The interval must be positive for the
    // loop to reach length.
    int32_t time = t < length ? t : length;
    k.positions.push_back({time, {float(n), 0, 0}});
    k.rotations.push_back({time, {0, 0, 0, 1}});
    if (time == length) break;
  }
  return k;
}

}  // namespace testing_world
