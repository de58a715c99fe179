// GlPipelineState: the device state that the fixed-function emulation, resources and draws work on:
// render and texture-stage states, transforms, material and lights, viewport, bound textures,
// streams, indices, vertex shaders and their constants, the current render target.
//
// Owned by "pipeline"; a member of GlDevice (gfx/GlDeviceImpl.h). The device core calls the three
// hooks below: PipelineCreate once the context and the back buffer exist, PipelineReset after a
// Reset rebuilt the back buffer (state back to defaults), PipelineDestroy before the context goes,
// PipelineForgetGlState whenever the core itself changed GL state.
// The core reads `framebuffer` and `viewport` (Clear) and sets `framebuffer` to the back buffer's
// on creation and reset.
#pragma once

#include <GL/glcorearb.h>

#include <array>
#include <cstdint>

#include "gfx/Types.h"

namespace gfx {

class GlDevice;
class Surface;
class Texture;
class VertexBuffer;
class IndexBuffer;

struct GlPipelineState {
  std::array<uint32_t, kRenderStateCount> renderStates{};
  std::array<std::array<uint32_t, kTextureStageStateCount>, kMaxTextureStages> stageStates{};
  Matrix world, view, projection;
  std::array<Matrix, kMaxTextureStages> textureTransforms{};
  Material material;
  std::array<Light, kMaxActiveLights> lights{};
  std::array<int32_t, kMaxActiveLights> lightEnabled{};
  Viewport viewport;

  // Bound objects hold one reference each.
  std::array<Texture*, kMaxTextureStages> textures{};
  VertexBuffer* stream0 = nullptr;
  uint32_t stream0Stride = 0;
  IndexBuffer* indices = nullptr;
  uint32_t baseVertexIndex = 0;
  uint32_t vertexShader = 0;  // FVF code or shader handle
  std::array<std::array<float, 4>, 96> shaderConstants{};

  Surface* renderTarget = nullptr;  // current colour target (one reference)
  Surface* depthStencil = nullptr;  // current depth surface (one reference), may be null
  GLuint framebuffer = 0;           // the GL framebuffer draws and Clear go to
};

// Direct3D's documented defaults for every state, for a device whose depth buffer is automatic
// (zEnable) or absent.
void SetDefaultStates(GlPipelineState& state, bool zEnable);

void PipelineCreate(GlDevice& device);
void PipelineReset(GlDevice& device);
void PipelineDestroy(GlDevice& device);
// The core changed GL state behind the pipeline's back (Present, Clear, read-back): program, vertex
// array, framebuffer, viewport, scissor, enables, masks, textures and samplers of units 0 and 1.
void PipelineForgetGlState(GlDevice& device);

}  // namespace gfx
