// GlPipelineState: the device state that the fixed-function emulation, resources and draws work on:
// render and texture-stage states, transforms, material and lights, viewport, bound textures,
// streams, indices, vertex shaders and their constants, the current render target, and the GL
// objects of the emulation (program cache, vertex array, samplers, render framebuffer).
//
// Owned by "pipeline"; a member of GlDevice (gfx/GlDeviceImpl.h). The device core calls the three
// hooks below: PipelineCreate once the context and the back buffer exist, PipelineReset after a
// Reset rebuilt the back buffer (state back to defaults), PipelineDestroy before the context goes,
// PipelineForgetGlState whenever the core itself changed GL state.
// The core reads `framebuffer` and `viewport` (Clear) and sets `framebuffer` to the back buffer's
// on creation and reset.
//
// State setters only store values and bump `serial`; draws turn the stored state into GL state, so a
// setter never touches GL and a draw never allocates (programs are made once per distinct state).
#pragma once

#include <GL/glcorearb.h>

#include <array>
#include <cstdint>
#include <string>

#include "gfx/GlProgramCache.h"
#include "gfx/ShaderDeclaration.h"
#include "gfx/Types.h"

namespace gfx {

class GlDevice;
class Surface;
class Texture;
class VertexBuffer;
class IndexBuffer;

// A vertex shader made by CreateVertexShader: what its declaration binds and its GLSL fragment.
struct GlVertexShader {
  bool used = false;
  VertexDeclaration declaration;
  std::string glsl;  // the translator's fragment, made once at creation
};
// Handles are never reused, so a program cached for a deleted shader can never be taken for
// another one; the program makes two.
constexpr uint32_t kMaxVertexShaders = 64;

// What the draws last gave GL of the emulation's own objects (its vertex array and samplers) and of
// the generic attribute values, so that a draw repeats none of it: the software rasteriser treats
// every such call as a change of state, however equal the value. Only draws change these objects;
// the attribute values are the context's, so anything else that may touch them clears `known`.
struct GlAppliedState {
  struct Attribute {
    GLuint buffer = 0;
    GLint size = 0;
    GLenum type = 0;
    GLboolean normalized = GL_FALSE;
    uint32_t stride = 0;
    uintptr_t offset = 0;
  };
  struct Sampler {
    GLint wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
    float lodBias = 0;
    std::array<float, 4> border{};
    bool operator==(const Sampler&) const = default;
  };
  bool known = false;
  uint32_t enabled = 0;      // attribute arrays enabled in the vertex array
  uint32_t constant = 0;     // disabled attributes known to read (0, 0, 0, 1)
  std::array<Attribute, 16> attributes{};
  std::array<Sampler, kMaxTextureStages> samplers{};
  uint32_t samplersKnown = 0;  // bit per stage
};

struct GlPipelineState {
  std::array<uint32_t, kRenderStateCount> renderStates{};
  std::array<std::array<uint32_t, kTextureStageStateCount>, kMaxTextureStages> stageStates{};
  Matrix world, view, projection;
  std::array<Matrix, kMaxTextureStages> textureTransforms{};
  Material material;
  std::array<Light, kMaxActiveLights> lights{};
  std::array<int32_t, kMaxActiveLights> lightEnabled{};
  Viewport viewport;
  bool scissorOn = false;
  Rect scissor;

  // Bound textures and buffers are weak: they hold no reference, because each of them holds one on
  // the device, and a binding that held them would keep a device and its resources alive forever.
  // Instead a texture or buffer clears its bindings when it dies (PipelineForget).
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

  // Bumped by every setter whose value reaches a uniform; a program whose uploadedSerial matches
  // already holds the current values.
  uint32_t serial = 1;

  // GL objects of the emulation.
  GlProgramCache programs;
  GLuint vao = 0;
  std::array<GLuint, kMaxTextureStages> samplers{};
  GLuint targetFramebuffer = 0;  // render framebuffer for targets other than the back buffer
  std::array<GlVertexShader, kMaxVertexShaders> shaders{};
  uint32_t shaderCount = 0;  // slots handed out so far
  GlAppliedState applied;

  // Test seam: the next `failCreations` texture and depth-surface creations fail with failResult.
  uint32_t failCreations = 0;
  HResult failResult = 0;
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
// A texture or buffer is going: every binding to it is cleared.
void PipelineForget(GlDevice& device, const void* resource);

}  // namespace gfx
