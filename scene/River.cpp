/*
 * Turns river courses made of cubic Bezier segments into triangle strips and draws them blended
 * over the scene. Load fills the path array, Update hands each path to BuildMesh while
 * rebuildCount lasts, and WriteMesh fills the locked buffer. The crossSections count ties building
 * to drawing: Draw takes its triangle count from it and skips a path with fewer than two, as after
 * a failed lock. CreateShader empties the path list, so it has to run before Load.
 */
#include "scene/River.h"

#include <cmath>
#include <string>

#include "gfx/Device.h"
#include "gfx/ShaderDeclaration.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "media/TextureTable.h"
#include "scene/ArchiveShader.h"
#include "world/ByteReader.h"
#include "world/VectorMath.h"
#include "world/WorldAssets.h"

namespace scene {
namespace {

using gfx::RenderState;
using gfx::TextureStageState;

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kClearWhite = 0x00FFFFFFu;

world::Vector3 At(const RiverPoint& p) { return {p.x, p.y, p.z}; }

RiverVertex Vertex(world::Vector3 p, uint32_t color, float u, float v) {
  return {p.x, p.y, p.z, 0, 0, 0, color, u, v};
}

}  // namespace

void River::CreateShader(gfx::Device* device, world::WorldAssets& assets) {
  rebuildCount = 2;
  samplesPerSegment = 55;
  pathCount = 0;
  shader = CreateArchiveShader(device, assets, "shaders\\River.vsh", kRiverDeclaration);
}

void River::Load(gfx::Device*, world::WorldAssets& assets, std::span<const uint8_t> file) {
  world::ByteReader in(file);
  const uint32_t count = in.U32();
  pathCount = 0;
  for (uint32_t i = 0; in.ok() && i < count && pathCount < kMaxRiverPaths; ++i) {
    RiverPath& path = paths[size_t(pathCount)];
    const uint16_t points = in.U16();
    in.U16();
    const std::string_view textureName = in.String();
    const float tiling = in.F32();
    const int32_t closed = in.I32();
    if (!in.Has(uint64_t(points) * 16)) break;  // a cut-off path is not half-built
    path = RiverPath{};
    path.pointCount = uint16_t(points < kMaxRiverPoints ? points : kMaxRiverPoints);
    // Points past kMaxRiverPoints are still read, then dropped, because the reader has to stand at
    // the next path's header afterwards.
    for (int p = 0; p < points; ++p) {
      RiverPoint point{in.F32(), in.F32(), in.F32(), in.F32()};
      if (p < kMaxRiverPoints) path.points[size_t(p)] = point;
    }
    path.tiling = tiling;
    path.closedLoop = closed == 1;
    // Neighbouring segments share an end point, so 3k + 1 points make k segments: 7 make 2, and
    // the full 300 make 99 with two points left unused.
    path.segmentCount = (int(path.pointCount) - 1) / 3;
    path.mesh = -1;
    path.texture = assets.LoadTexture("Texture\\", std::string(textureName));
    ++pathCount;
  }
  rebuildCount = 2;
}

void River::Update(media::DeviceResources& pools) {
  if (rebuildCount <= 0) return;
  for (int i = 0; i < pathCount; ++i) BuildMesh(pools, paths[size_t(i)]);
  --rebuildCount;
}

void River::BuildMesh(media::DeviceResources& pools, RiverPath& path) {
  // Two or three points make no whole segment: there is no curve to lay a ribbon along.
  if (path.pointCount < 2 || path.segmentCount < 1) return;
  pools.buffers.CreatePoolVertexBuffer(path.mesh, media::kFvfLit, uint32_t(MeshCapacity(path)));
  // The strip drawn is the cross-sections written: nothing else of the buffer is needed.
  uint8_t* data = pools.buffers.LockVerticesToReplace(path.mesh);
  if (data == nullptr) {
    path.crossSections = 0;
    return;
  }
  path.crossSections = WriteMesh(path, reinterpret_cast<RiverVertex*>(data));
  pools.buffers.UnlockVertices(path.mesh);
}

// Each step writes a cross-section at its start p, using the direction to the next sample q. A
// segment's last sample is left to the next segment or to the closing cross-section, so joints are
// not doubled. With 55 samples, two segments give 2 * 54 + 1 = 109 cross-sections: 218 vertices,
// 216 triangles.
int River::WriteMesh(const RiverPath& path, RiverVertex* out) const {
  if (path.pointCount < 2 || path.segmentCount < 1) return 0;
  const int n = samplesPerSegment;
  const float steps = float(n - 1);
  const float toRadians = world::kRadiansPerDegree;
  int crossSections = 0;
  float length = 0;
  float heading = 0;
  world::Vector3 p;
  RiverVertex firstLeft{}, firstRight{};
  for (int s = 0; s < path.segmentCount; ++s) {
    const RiverPoint& a = path.points[size_t(3 * s)];
    const RiverPoint& b = path.points[size_t(3 * s + 3)];
    const world::Vector3 p0 = At(a), p1 = At(path.points[size_t(3 * s + 1)]),
                         p2 = At(path.points[size_t(3 * s + 2)]), p3 = At(b);
    const bool fading = !path.closedLoop && s == path.segmentCount - 1;
    p = world::BezierPoint(0, p0, p1, p2, p3);
    for (int j = 1; j < n; ++j) {
      const world::Vector3 q = world::BezierPoint(float(j) / steps, p0, p1, p2, p3);
      // d points back from q to p, so left and right below are those of someone looking back along
      // the path.
      world::Vector3 d = p - q;
      const float len = world::Length(d);
      // Two samples on the same spot have no direction: the ribbon keeps the last one.
      if (len > 0) {
        d = d * (1 / len);
        // atan covers only -90 to 90 degrees, so the signs pick the quadrant: a step back along x
        // = -1, z = 1 gives -45, and adding 180 makes it 135.
        heading = std::atan(d.z / d.x) / toRadians;
        if (d.x < 0) heading += 180;
        else if (d.x > 0 && d.z < 0) heading += 360;
      }
      // Only the widths of the on-curve points count; those stored with the two control points
      // between them have no effect.
      const float w = a.width + float(j) / steps * (b.width - a.width);
      uint32_t color = kOpaqueWhite;
      if (fading) {
        // Falls from 255 at j = 1 to 4 at j = 54, which is (1 - 53/54) * 255 cut to an integer;
        // the closing cross-section then brings it to 0.
        const uint32_t alpha = uint32_t((1 - float(j - 1) / steps) * 255);
        color = alpha * 0x1000000u + 0xFFFFFFu;
      }
      const float u = length / path.tiling;
      const float left = (heading + 90) * toRadians, right = (heading - 90) * toRadians;
      out[2 * crossSections] = Vertex({p.x + std::cos(left) * w, p.y, p.z + std::sin(left) * w}, color, u, 1);
      out[2 * crossSections + 1] =
          Vertex({p.x + std::cos(right) * w, p.y, p.z + std::sin(right) * w}, color, u, 0);
      if (crossSections == 0) {
        firstLeft = out[0];
        firstRight = out[1];
      }
      ++crossSections;
      // Added only after the vertices are written, since u measures the length up to p, not up to
      // q.
      length += len;
      p = q;
    }
  }
  // The closing cross-section: on a loop it meets the first one; an open ribbon ends transparent.
  const float w = path.points[size_t(3 * path.segmentCount)].width;
  const float u = length / path.tiling;
  RiverVertex& left = out[2 * crossSections];
  RiverVertex& right = out[2 * crossSections + 1];
  if (path.closedLoop) {
    // Only the positions come from the first cross-section. u carries on from the summed length,
    // as going back to 0 would run the texture backwards over the whole course within the last
    // step.
    left = Vertex({firstLeft.x, firstLeft.y, firstLeft.z}, kOpaqueWhite, u, 1);
    right = Vertex({firstRight.x, firstRight.y, firstRight.z}, kOpaqueWhite, u, 0);
  } else {
    const float l = (heading + 90) * toRadians, r = (heading - 90) * toRadians;
    left = Vertex({p.x + std::cos(l) * w, p.y, p.z + std::sin(l) * w}, kClearWhite, u, 1);
    right = Vertex({p.x + std::cos(r) * w, p.y, p.z + std::sin(r) * w}, kClearWhite, u, 0);
  }
  return crossSections + 1;
}

void River::Draw(gfx::Device* device, media::DeviceResources& pools) {
  device->SetRenderState(RenderState::Lighting, gfx::kFalse);
  device->SetRenderState(RenderState::ZWriteEnable, gfx::kFalse);
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  device->SetRenderState(RenderState::AlphaTestEnable, gfx::kTrue);
  // With the GreaterEqual test from SceneApp::SetupDeviceState, a reference of 0 passes any alpha;
  // the terrain pass's 48 would cut the fading end off at a hard edge.
  device->SetRenderState(RenderState::AlphaRef, 0);
  // The source factor is not set here: the pass relies on SrcAlpha still being in place.
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
  device->SetTextureStageState(0, TextureStageState::AlphaOp, gfx::TextureOp::Modulate);
  device->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::TextureArg::Texture);
  device->SetTextureStageState(0, TextureStageState::AlphaArg2, gfx::TextureArg::Diffuse);

  for (const ShaderConstant& c : kRiverConstants) device->SetVertexShaderConstant(c.reg, c.value.data(), 1);

  if (shader != 0) {
    for (int i = 0; i < pathCount; ++i) {
      const RiverPath& path = paths[size_t(i)];
      if (path.pointCount < 2 || path.mesh < 0 || path.crossSections < 2) continue;
      pools.textures.SetTexture(0, path.texture);
      pools.buffers.UseVertexBuffer(path.mesh);
      device->SetVertexShader(shader);
      device->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, uint32_t(2 * path.crossSections - 2));
    }
  }

  device->SetRenderState(RenderState::AlphaTestEnable, gfx::kFalse);
  device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
  device->SetRenderState(RenderState::ZWriteEnable, gfx::kTrue);
  // A vertex format code in place of a shader handle returns the device to fixed-function vertex
  // processing. AlphaRef and stage 0's alpha stay as set above; DrawWorld sets both again before
  // the next terrain.
  device->SetVertexShader(media::kFvfLit);
  device->SetRenderState(RenderState::Ambient, 0xFF191919u);
  device->LightEnable(0, 1);
  device->SetRenderState(RenderState::Lighting, gfx::kTrue);
}

}  // namespace scene
