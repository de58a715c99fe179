/*
 * Turns clump records into grass blades and draws them cell by cell. BuildGrass calls PlantBlades
 * to sort blade feet into cells, writes each cell's vertices with WriteBlade, measures the run
 * boxes from those vertices and makes the shader last. DrawGrass then walks the same cells, runs
 * and blades and merges neighbouring quads into as few draws as the mip filter allows. Blade order
 * ties it together: index b names the same blade in a cell's foot list, size list and vertex
 * buffer, and runs are ranges of that index, so reordering one alone breaks the others.
 */
#include "scene/GrassField.h"

#include <algorithm>
#include <cmath>

#include "gfx/D3dxMath.h"
#include "gfx/Device.h"
#include "gfx/ShaderAssembler.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "media/TextureTable.h"
#include "scene/SceneRandom.h"
#include "world/ByteReader.h"
#include "world/Terrain.h"
#include "world/VectorMath.h"
#include "world/WorldAssets.h"

namespace scene {
namespace {

using gfx::RenderState;
using gfx::TextureStageState;

constexpr float kPi = 3.1415927f;
// Blades are stored this many times the world size; the draw scales them back.
constexpr float kStoredScale = 4;
// How far the shader's waves move a vertex, in world units: the wave offsets along x, y and z
// (c11 to c13) sum to at most 10.5, 6.7 and 9 stored units for sines of at most 1.1, that is less
// than 3 world units; the box of a run is widened by more than that.
constexpr float kSwayReach = 4;
// A blade's extent from its foot per unit of size factor, in world units: half the template's 60
// stored units across, and its 30 stored units scaled by 2.25 upward.
constexpr float kBladeHalfWidth = 30 / kStoredScale;
// With a size factor of 2 a blade stands 33.75 world units high.
constexpr float kBladeHeight = 30 * 2.25f / kStoredScale;

// One quad of two triangles in the x-y plane, foot on y = 0.
constexpr GrassVertex kBladeTemplate[6] = {
    {-30, 0, 0, 1, 1},     {30, 0, 0, 0.01f, 1},     {30, 30, 0, 0.01f, 0.01f},
    {-30, 0, 0, 1, 1},     {30, 30, 0, 0.01f, 0.01f}, {-30, 30, 0, 1, 0.01f},
};

// Texture alpha times vertex alpha is what both the alpha test and the blend see.
void StageModulate(gfx::Device* d) {
  d->SetTextureStageState(0, TextureStageState::ColorOp, gfx::TextureOp::Modulate);
  d->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
  d->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TextureArg::Diffuse);
  d->SetTextureStageState(0, TextureStageState::AlphaOp, gfx::TextureOp::Modulate);
  d->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::TextureArg::Texture);
  d->SetTextureStageState(0, TextureStageState::AlphaArg2, gfx::TextureArg::Diffuse);
}

}  // namespace

// The image is a 32-bit count followed by 16-byte records. The old patches go before the count is
// checked, so an empty or unreadable file leaves none.
void GrassField::LoadGrassPatches(std::span<const uint8_t> file) {
  world::ByteReader in(file);
  const int32_t count = in.I32();
  patches.clear();
  if (!in.ok() || count <= 0) return;
  // Never trust the count further than the bytes that follow it.
  const uint64_t whole = in.remaining() / 16;
  // A count of 1000000 followed by only 160 bytes reserves 10 patches.
  patches.reserve(size_t(std::min<uint64_t>(uint64_t(count), whole)));
  int64_t blades = 0;
  for (int32_t i = 0; i < count && in.Has(16); ++i) {
    GrassPatch p;
    p.x = in.F32();
    p.y = in.F32();
    p.z = in.F32();
    p.bladeCount = in.I32();
    // All four fields are read by now, so skipping leaves the reader at the next record.
    if (p.bladeCount < 0 || p.bladeCount > kMaxBladesPerPatch) continue;
    // The cap applies to the counts in the file, before PlantBlades multiplies them by up to 1.1.
    if (blades + p.bladeCount > kMaxGrassBlades) break;
    blades += p.bladeCount;
    patches.push_back(p);
  }
}

// Empties the cells first, then spends two random numbers on every blade, even one that ends in no
// cell. The order of draws therefore fixes the whole field for a given random sequence.
int GrassField::PlantBlades(const world::Terrain& terrain, SceneRandom& random, bool useMoreGrass) {
  const float sizeX = terrain.sizeX, sizeZ = terrain.sizeZ;
  for (int i = 0; i < kGrassCellsPerSide; ++i) {
    for (int j = 0; j < kGrassCellsPerSide; ++j) {
      GrassCell& cell = cells[size_t(kGrassCellsPerSide * i + j)];
      // i steps along x and j along z over a terrain centred on the origin: with sizeX 4000, i = 1
      // spans -1000 to 0. The divisor 4 has to match kGrassCellsPerSide.
      cell.minX = -sizeX / 2 + float(i) * sizeX / 4;
      cell.maxX = -sizeX / 2 + float(i + 1) * sizeX / 4;
      cell.minZ = -sizeZ / 2 + float(j) * sizeZ / 4;
      cell.maxZ = -sizeZ / 2 + float(j + 1) * sizeZ / 4;
      // Starting from 0 keeps height 0 inside the range: feet at 50 to 80 give 0 to 80.
      cell.minY = cell.maxY = 0;
      cell.blades.clear();
      cell.sizes.clear();
      cell.runs.clear();
    }
  }
  const float factor = useMoreGrass ? 1.1f : 0.75f;
  int planted = 0;
  for (size_t patchIndex = 0; patchIndex < patches.size(); ++patchIndex) {
    const GrassPatch& patch = patches[patchIndex];
    // The fraction is cut off: a clump of 14 plants 10 blades at 0.75 and 15 at 1.1.
    const int blades = int(float(patch.bladeCount) * factor);
    for (int b = 0; b < blades; ++b) {
      const float r1 = random.Unit();
      const float r2 = random.Unit();
      const float radius = r1 * terrain.spacingX * 0.75f;
      const float angle = r2 * 360 * world::kRadiansPerDegree;
      const float x = patch.x + std::cos(angle) * radius;
      const float z = patch.z + std::sin(angle) * radius;
      const float y = terrain.GetTerrainHeight(x, z, 0);
      ++planted;
      // A blade exactly on a border belongs to no cell and is dropped.
      for (GrassCell& cell : cells) {
        if (!(cell.minX < x && x < cell.maxX && cell.minZ < z && z < cell.maxZ)) continue;
        // Patches are planted one after another, so a clump has at most one run per cell, though a
        // clump across a border has a run in several cells. The run takes the list's size as its
        // first blade, so it must be opened before the blade is appended.
        if (cell.runs.empty() || cell.runs.back().patch != int(patchIndex))
          cell.runs.push_back({int(patchIndex), int(cell.blades.size()), 0, {}, {}});
        ++cell.runs.back().bladeCount;
        cell.blades.push_back({x, y, z});
        cell.minY = std::min(cell.minY, y);
        cell.maxY = std::max(cell.maxY, y);
        break;
      }
    }
  }
  return planted;
}

// Rotation comes before scaling, and x and z scale alike, so both quads keep the same shape. The
// foot is written into the translation row afterwards and is not scaled by s. For s = 2 the
// template corner (30, 30) lands 60 across and 135 up in stored units, which is 15 and 33.75 in
// the world.
void GrassField::WriteBlade(world::Vector3 foot, float s, GrassVertex* out) {
  for (int quad = 0; quad < 2; ++quad) {
    gfx::Matrix rotation, scaling, m;
    gfx::MatrixRotationY(&rotation, quad == 0 ? 0.0f : kPi / 2);
    gfx::MatrixScaling(&scaling, s, 2.25f * s, s);
    gfx::MatrixMultiply(&m, &rotation, &scaling);
    m._41 = kStoredScale * foot.x;
    m._42 = kStoredScale * foot.y;
    m._43 = kStoredScale * foot.z;
    for (int k = 0; k < 6; ++k) {
      const GrassVertex& t = kBladeTemplate[k];
      const world::Vector3 p = world::TransformCoord({t.x, t.y, t.z}, m);
      out[6 * quad + k] = {p.x, p.y, p.z, t.u, t.v};
    }
  }
}

void GrassField::BuildGrass(gfx::Device* device, media::DeviceResources& pools, const world::Terrain& terrain,
                            SceneRandom& random, bool useMoreGrass, world::WorldAssets& assets) {
  PlantBlades(terrain, random, useMoreGrass);
  for (GrassCell& cell : cells) {
    if (cell.blades.empty()) continue;
    pools.buffers.CreatePoolVertexBuffer(cell.vertexBuffer, media::kFvfTextured,
                                         uint32_t(cell.blades.size() * kGrassVerticesPerBlade));
    // Every blade of the cell is written, so its buffer is replaced whole.
    uint8_t* data = pools.buffers.LockVerticesToReplace(cell.vertexBuffer);
    // Such a cell keeps its blades but has no sizes; DrawGrass must skip it by its negative buffer
    // before it indexes them.
    if (data == nullptr) {
      cell.vertexBuffer = -1;  // left undrawn
      continue;
    }
    auto* out = reinterpret_cast<GrassVertex*>(data);
    cell.sizes.reserve(cell.blades.size());
    for (const world::Vector3& foot : cell.blades) {
      // A draw of 0 gives 1.75 and a draw of 1 gives 2.25. The factor is kept because the draw
      // needs it to rebuild the blade's box and corners.
      const float s = (random.Unit() - 0.5f) / 2 + 2;
      WriteBlade(foot, s, out);
      cell.sizes.push_back(s);
      out += kGrassVerticesPerBlade;
    }
    // The boxes are read back from the locked memory, so this has to finish before the unlock. A
    // run holds at least one blade, so its first vertex exists.
    const auto* written = reinterpret_cast<const GrassVertex*>(data);
    for (GrassRun& run : cell.runs) {
      const GrassVertex* v = written + size_t(run.firstBlade) * kGrassVerticesPerBlade;
      world::Vector3 lo{v->x, v->y, v->z}, hi = lo;
      for (int k = 0; k < run.bladeCount * kGrassVerticesPerBlade; ++k, ++v) {
        lo = {std::min(lo.x, v->x), std::min(lo.y, v->y), std::min(lo.z, v->z)};
        hi = {std::max(hi.x, v->x), std::max(hi.y, v->y), std::max(hi.z, v->z)};
      }
      const float r = kSwayReach;
      run.boundsMin = {lo.x / kStoredScale - r, lo.y / kStoredScale - r, lo.z / kStoredScale - r};
      run.boundsMax = {hi.x / kStoredScale + r, hi.y / kStoredScale + r, hi.z / kStoredScale + r};
    }
    pools.buffers.UnlockVertices(cell.vertexBuffer);
  }
  MakeShader(device, assets);
}

// Handle and flag are cleared first, so each early return leaves the grass undrawn. If only the
// declaration fails to parse, the grass still draws, but without the magnified path.
void GrassField::MakeShader(gfx::Device* device, world::WorldAssets& assets) {
  shader = 0;
  sway_.ok = false;
  std::vector<uint8_t> text;
  if (device == nullptr || !assets.Extract("shaders\\grass.vsh", &text)) return;
  const gfx::ShaderAssembly assembly =
      gfx::AssembleShader(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  if (!assembly.ok) return;
  uint32_t handle = 0;
  if (gfx::Failed(device->CreateVertexShader(kGrassDeclaration, assembly.tokens.data(), &handle, 0))) return;
  shader = handle;
  sway_.program = assembly.program;
  sway_.ok = gfx::ParseVertexDeclaration(kGrassDeclaration, sway_.declaration, nullptr);
}

void GrassField::DrawGrass(gfx::Device* d, media::DeviceResources& pools, const world::FrustumPlanes& frustum,
                           float shaderTime) {
  cellsDrawn = 0;
  bladesMagnified = 0;
  const float c0[4] = {0, 0.5f, 1, 2}, c1[4] = {shaderTime, 0, 0, 0};
  // SetConstant also copies the value into sway_, where MagnifiedQuads runs the shader on the CPU.
  // A constant sent straight to the device would make the two place blades differently.
  SetConstant(d, 0, c0, 1);
  SetConstant(d, 1, c1, 1);
  for (const ShaderConstant& c : kGrassConstants) SetConstant(d, c.reg, c.value.data(), 1);

  gfx::Matrix scale, view, projection, worldView, all, transposed;
  gfx::MatrixScaling(&scale, 1 / kStoredScale, 1 / kStoredScale, 1 / kStoredScale);
  d->GetTransform(gfx::TransformState::View, &view);
  d->GetTransform(gfx::TransformState::Projection, &projection);
  // Vectors are rows here, so the stored size is undone first, then view and projection follow.
  // Transposing puts one column in each register, so a clip coordinate is a single dot product.
  gfx::MatrixMultiply(&worldView, &scale, &view);
  gfx::MatrixMultiply(&all, &worldView, &projection);
  gfx::MatrixTranspose(&transposed, &all);
  SetConstant(d, 4, &transposed._11, 4);

  d->SetRenderState(RenderState::CullMode, gfx::Cull::None);
  // The compare function is not set here; the test uses the one the device already holds.
  d->SetRenderState(RenderState::AlphaRef, 100);
  StageModulate(d);
  d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
  d->SetRenderState(RenderState::Lighting, gfx::kFalse);
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  d->SetRenderState(RenderState::AlphaTestEnable, gfx::kTrue);
  pools.textures.SetTexture(0, texture);

  uint32_t mipFilter = gfx::TextureFilter::Linear;
  d->GetTextureStageState(0, TextureStageState::MipFilter, &mipFilter);
  float magnifiedWithin = 0;  // per unit of size factor: the eye depth beyond which a blade is not tried
  // Needs the texture bound and the stage filters in place, since it reads them to decide. The
  // priming draw overwrites c4 to c7 and puts them back, so it must come before the cells are
  // drawn.
  const bool magnify = PrepareMagnified(d, pools, projection, &magnifiedWithin);
  if (magnify && shader != 0) PrimeWithoutMips(d, pools, &transposed._11, mipFilter);
  bool stageWithoutMips = false;

  // Quads in view in buffer order (two per blade); neighbours that draw alike go in one draw.
  constexpr int kVerticesPerQuad = kGrassVerticesPerBlade / 2;
  int first = 0, count = 0;
  bool withoutMips = false;  // of the quads gathered
  bool decided = false;      // some quad gathered reaches the screen
  // Draws the gathered quads and touches the mip filter only when it changes.
  auto flush = [&] {
    if (count == 0) return;
    if (withoutMips != stageWithoutMips) {
      stageWithoutMips = withoutMips;
      d->SetTextureStageState(0, TextureStageState::MipFilter, withoutMips ? uint32_t(gfx::TextureFilter::None) : mipFilter);
    }
    // Quads 10 to 13 start at vertex 60 and make 8 triangles.
    d->DrawPrimitive(gfx::PrimitiveType::TriangleList, uint32_t(first * kVerticesPerQuad), uint32_t(2 * count));
    count = 0;
  };
  // without: 1 the quads draw without the mip filter, 0 with it, -1 either (they reach no pixel).
  auto add = [&](int quad, int quads, int without) {
    // Only a quad that contradicts a settled batch splits it: the sequence 1, -1, 0 draws the
    // first two together and the third alone.
    if (count > 0 && without >= 0 && decided && bool(without) != withoutMips) flush();
    // A batch in which no quad decides keeps the normal mip filter.
    if (count == 0) first = quad, decided = false, withoutMips = false;
    if (without >= 0 && !decided) decided = true, withoutMips = without > 0;
    count += quads;
  };
  for (const GrassCell& cell : cells) {
    // Leaving only the loop still lets the closing state changes run.
    if (shader == 0) break;
    if (cell.blades.empty() || cell.vertexBuffer < 0) continue;
    if (!world::BoxInFrustum(frustum, world::BoxCorners({cell.minX, cell.minY, cell.minZ},
                                                        {cell.maxX, cell.maxY, cell.maxZ})))
      continue;
    ++cellsDrawn;
    pools.buffers.UseVertexBuffer(cell.vertexBuffer);
    d->SetVertexShader(shader);
    for (const GrassRun& run : cell.runs) {
      if (cullRuns && !world::BoxInFrustum(frustum, world::BoxCorners(run.boundsMin, run.boundsMax))) {
        // A batch is one unbroken vertex range, so the gap left by a skipped run has to end it.
        flush();
        continue;
      }
      if (!magnify) {
        // Two quads per blade turn blade indices into quad indices.
        add(2 * run.firstBlade, 2 * run.bladeCount, 0);
        continue;
      }
      for (int b = run.firstBlade; b < run.firstBlade + run.bladeCount; ++b) {
        const world::Vector3 f = cell.blades[size_t(b)];
        const float s = cell.sizes[size_t(b)];
        // The box the blade sways in, and the eye depth of its nearest corner.
        const world::Vector3 half{kBladeHalfWidth * s + kSwayReach, kBladeHeight * s / 2 + kSwayReach,
                                  kBladeHalfWidth * s + kSwayReach};
        const world::Vector3 centre{f.x, f.y + kBladeHeight * s / 2, f.z};
        // The centre's view depth less the box's half extents projected on the view axis, which
        // gives the nearest corner without transforming all eight.
        const float nearest = view._13 * centre.x + view._23 * centre.y + view._33 * centre.z + view._43 -
                              std::fabs(view._13) * half.x - std::fabs(view._23) * half.y -
                              std::fabs(view._33) * half.z;
        // This cheap test comes first because MagnifiedQuads runs the shader for eight corners of
        // the blade.
        if (nearest > magnifiedWithin * s) {
          add(2 * b, 2, 0);
          continue;
        }
        if (!world::BoxInFrustum(frustum, world::BoxCorners(centre - half, centre + half))) {
          add(2 * b, 2, -1);
          continue;
        }
        const uint32_t quads = MagnifiedQuads(f, s);
        bladesMagnified += (quads & 3) != 0;
        // Bits 0 and 1 say magnified, bits 2 and 3 on screen. A result of 13 draws quad 0 without
        // the mip filter and quad 1 with it; a quad whose screen bit is clear joins either batch.
        for (uint32_t q = 0; q < 2; ++q)
          add(2 * b + int(q), 1, quads & (4u << q) ? int((quads >> q) & 1) : -1);
      }
    }
    flush();  // the next cell draws from its own buffer
  }
  // The stage may still be without mips after the last batch, and later draws would inherit that.
  if (stageWithoutMips) d->SetTextureStageState(0, TextureStageState::MipFilter, mipFilter);

  // Blending stays on and lighting off for whatever is drawn next.
  d->SetRenderState(RenderState::CullMode, gfx::Cull::Ccw);
  d->SetRenderState(RenderState::AlphaTestEnable, gfx::kFalse);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
}

}  // namespace scene
