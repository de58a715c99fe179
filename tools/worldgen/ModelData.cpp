/*
 * Turns meshes, bones and clips into the bytes of the two file kinds. In MeshBuilder, Group opens
 * a face group, then Triangle and the quad calls pass each corner through Add, which reuses or
 * makes a vertex. SampleAnimation walks the bones parents first and stores model-space keys, which
 * AnimationData writes bone by bone. Both encoders write their fields in a fixed order with counts
 * ahead of the lists, so moving a write changes the format.
 */
#include "tools/worldgen/ModelData.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "tools/worldgen/ByteWriter.h"

namespace worldgen {

namespace {

void Vec(ByteWriter& w, Vec3 v) {
  w.F32(v.x);
  w.F32(v.y);
  w.F32(v.z);
}

// Rounds to steps of 1/1024 so that positions can serve as exact map keys: 0.0004 becomes 0 and
// 0.0005 becomes 1. Two points closer than a step can still land on different keys.
int64_t Quantize(double v) { return int64_t(std::llround(v * 1024.0)); }

}  // namespace

// A model without vertices comes back inside out, with lo at 1e30 and hi at -1e30.
void ModelData::Bounds(Vec3& lo, Vec3& hi) const {
  lo = {1e30, 1e30, 1e30};
  hi = {-1e30, -1e30, -1e30};
  for (const Mesh& m : meshes) {
    for (const SourceVertex& v : m.vertices) {
      // Bounds are taken from the values as stored.
      Vec3 p{double(float(v.position.x)), double(float(v.position.y)), double(float(v.position.z))};
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  }
}

std::vector<uint8_t> ModelData::Encode() const {
  ByteWriter w;
  // The explicit length of 4 keeps the closing zero byte, which a plain C string would lose.
  w.Bytes(std::string_view("emd\0", 4));
  w.U16(0x0300);
  w.U32(uint32_t(materials.size()));
  for (const Material& m : materials) {
    Vec(w, m.ambient);
    Vec(w, m.diffuse);
    Vec(w, m.specular);
    w.F32(m.power);
    w.I32(m.wrapU);
    w.I32(m.wrapV);
    w.String(m.texture);
    w.String("");
  }
  w.U32(uint32_t(bones.size()));
  for (const Bone& b : bones) {
    w.String(b.name);
    w.I32(b.parent);
  }
  w.U32(uint32_t(meshes.size()));
  for (const Mesh& m : meshes) {
    w.String(m.name);
    w.U32(uint32_t(m.vertices.size()));
    for (const SourceVertex& v : m.vertices) {
      Vec(w, v.position);
      w.U32(uint32_t(v.influences.size()));
      for (const Influence& inf : v.influences) {
        w.I32(inf.bone);
        w.F32(inf.weight);
        // The influence's bone index must be valid in bones, because the pivot is looked up here.
        Vec(w, v.position - bones[inf.bone].pivot);
      }
      w.U32(uint32_t(v.normals.size()));
      for (Vec3 n : v.normals) {
        Vec(w, n);
        for (const Influence& inf : v.influences) {
          w.I32(inf.bone);
          w.F32(inf.weight);
          Vec(w, n);
        }
      }
      w.U32(1);
      w.U32(uint32_t(v.uvs.size()));
      for (Vec2 uv : v.uvs) {
        w.F32(uv.x);
        w.F32(uv.y);
      }
    }
    w.U32(uint32_t(m.groups.size()));
    for (const FaceGroup& g : m.groups) {
      w.I32(g.material);
      w.U32(uint32_t(g.triangles.size()));
      // The corners go out as three separate runs: vertex indices for the whole group, then
      // normals, then texture coordinates. The last two count within the vertex's own lists, not
      // across the mesh.
      for (const auto& t : g.triangles)
        for (const Corner& c : t) w.U32(c.vertex);
      for (const auto& t : g.triangles)
        for (const Corner& c : t) w.U32(c.normal);
      w.U32(1);
      for (const auto& t : g.triangles)
        for (const Corner& c : t) w.U32(c.uv);
    }
  }
  return w.Take();
}

Corner MeshBuilder::Add(const BuildCorner& c) {
  // Once a skinning function is set it wins over SetInfluences.
  std::vector<Influence> infl = skin_ ? skin_(c.position) : influences_;
  auto key = std::make_tuple(Quantize(c.position.x), Quantize(c.position.y), Quantize(c.position.z));
  uint32_t vi;
  auto it = index_.find(key);
  bool reuse = false;
  if (it != index_.end()) {
    const SourceVertex& v = mesh_.vertices[it->second];
    reuse = v.influences.size() == infl.size();
    for (size_t i = 0; reuse && i < infl.size(); ++i)
      reuse = v.influences[i].bone == infl[i].bone && std::fabs(v.influences[i].weight - infl[i].weight) < 1e-9;
  }
  if (reuse) {
    vi = it->second;
  } else {
    vi = uint32_t(mesh_.vertices.size());
    mesh_.vertices.push_back({c.position, infl, {}, {}});
    // The key now points to the newest vertex, so an older one at the same position is not found
    // again: corners with influences A, B, A make three vertices.
    index_[key] = vi;
  }
  // Taken only after the push_back above, which may move the vertices in memory.
  SourceVertex& v = mesh_.vertices[vi];
  Corner out{vi, 0, 0};
  Vec3 n = Normalize(c.normal);
  auto ni = std::find_if(v.normals.begin(), v.normals.end(), [&](Vec3 m) { return Length(m - n) < 1e-4; });
  if (ni == v.normals.end()) {
    v.normals.push_back(n);
    out.normal = uint32_t(v.normals.size() - 1);
  } else {
    out.normal = uint32_t(ni - v.normals.begin());
  }
  auto ui = std::find_if(v.uvs.begin(), v.uvs.end(),
                         [&](Vec2 m) { return std::fabs(m.x - c.uv.x) < 1e-6 && std::fabs(m.y - c.uv.y) < 1e-6; });
  if (ui == v.uvs.end()) {
    v.uvs.push_back(c.uv);
    out.uv = uint32_t(v.uvs.size() - 1);
  } else {
    out.uv = uint32_t(ui - v.uvs.begin());
  }
  return out;
}

int MeshBuilder::Group(int material) {
  mesh_.groups.push_back({material, {}});
  return int(mesh_.groups.size() - 1);
}

// Drops a triangle when two of its corners share a vertex, so a quad with c equal to d leaves one
// triangle. Whatever Add stored for the dropped corners stays in the mesh.
void MeshBuilder::Triangle(int group, const BuildCorner& a, const BuildCorner& b, const BuildCorner& c) {
  std::array<Corner, 3> t{Add(a), Add(b), Add(c)};
  if (t[0].vertex == t[1].vertex || t[1].vertex == t[2].vertex || t[0].vertex == t[2].vertex) return;
  mesh_.groups[group].triangles.push_back(t);
}

void MeshBuilder::Quad(int group, const BuildCorner& a, const BuildCorner& b, const BuildCorner& c,
                       const BuildCorner& d) {
  Triangle(group, a, b, c);
  Triangle(group, a, c, d);
}

void MeshBuilder::TwoSidedQuad(int group, const BuildCorner& a, const BuildCorner& b, const BuildCorner& c,
                               const BuildCorner& d) {
  Quad(group, a, b, c, d);
  // The reversed order a, d, c, b turns the winding round, while the corners keep their normals,
  // so both sides carry the same ones.
  Quad(group, a, d, c, b);
}

std::vector<uint8_t> AnimationData::Encode() const {
  ByteWriter w;
  w.Bytes(std::string_view("esa\0", 4));
  w.U16(0x0300);
  w.I32(length);
  w.I32(keyInterval);
  // Each bone gets its position keys first and its rotation keys second, at the same times. No
  // bone count or name is written, so the order of bones must be that of the model.
  for (const auto& keys : bones) {
    w.I32(int32_t(keys.size()));
    for (const Key& k : keys) {
      w.I32(k.time);
      Vec(w, k.position);
    }
    w.I32(int32_t(keys.size()));
    for (const Key& k : keys) {
      w.I32(k.time);
      w.F32(k.rotation.x);
      w.F32(k.rotation.y);
      w.F32(k.rotation.z);
      w.F32(k.rotation.w);
    }
  }
  return w.Take();
}

AnimationData SampleAnimation(const std::string& name, const std::vector<Bone>& bones, int length,
                              int keyInterval, const std::function<BonePose(int, double)>& pose) {
  AnimationData a;
  a.name = name;
  a.length = length;
  a.keyInterval = keyInterval;
  a.bones.resize(bones.size());
  std::vector<int> times;
  // A length of 250 with interval 100 gives 0, 100, 200, 250; a length of 200 gives 200 only once.
  // The interval must be above zero for the loop to end.
  for (int t = 0; t < length; t += keyInterval) times.push_back(t);
  times.push_back(length);
  for (int t : times) {
    // Model-space motion of every bone: x -> rotation x + shift.
    std::vector<Quat> rot(bones.size());
    std::vector<Vec3> shift(bones.size());
    for (size_t b = 0; b < bones.size(); ++b) {
      assert(bones[b].parent < int(b));
      BonePose p = pose(int(b), t);
      Quat pr;
      Vec3 ps;
      if (bones[b].parent >= 0) {
        pr = rot[bones[b].parent];
        ps = shift[bones[b].parent];
      }
      Vec3 pivot = bones[b].pivot;
      // parent(pivot + offset + local (x - pivot))
      rot[b] = Normalized(pr * p.rotation);
      // What is left of the motion once the rotation about the origin is split off. For a root
      // with pivot (0, 10, 0) turned 180 degrees about z, the shift is (0, 20, 0), and the pivot
      // ends where it began.
      shift[b] = Rotate(pr, pivot + p.offset - Rotate(p.rotation, pivot)) + ps;
      Vec3 moved = Rotate(rot[b], pivot) + shift[b];
      Quat q = rot[b];
      // A quaternion and its negative are the same rotation; the key stores the one with w not
      // below zero.
      if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
      a.bones[b].push_back({t, moved, q});
    }
  }
  return a;
}

// The key's position is the moved pivot, so only the offset from the bind pivot needs turning.
Vec3 SkinPoint(const AnimationData::Key& key, const Bone& bone, Vec3 p) {
  return Rotate(key.rotation, p - bone.pivot) + key.position;
}

}  // namespace worldgen
