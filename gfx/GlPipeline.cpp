// The pipeline's side of device creation, reset and destruction.
#include "gfx/GlDeviceImpl.h"

namespace gfx {

namespace {
void BindBackBuffer(GlDevice& device) {
  GlPipelineState& pipe = device.pipe;
  const GlBackBuffer& bb = device.core.backBuffer;
  SafeRelease(pipe.renderTarget);
  SafeRelease(pipe.depthStencil);
  pipe.renderTarget = bb.colorSurface;
  if (pipe.renderTarget) pipe.renderTarget->AddRef();
  pipe.depthStencil = bb.depthSurface;
  if (pipe.depthStencil) pipe.depthStencil->AddRef();
  pipe.framebuffer = bb.fbo;
  pipe.viewport = Viewport{0, 0, bb.width, bb.height, 0.0f, 1.0f};
  pipe.scissorOn = false;
  ++pipe.serial;
}

void ReleaseBindings(GlPipelineState& pipe) {
  pipe.textures.fill(nullptr);
  pipe.stream0 = nullptr;
  pipe.indices = nullptr;
}
}  // namespace

void PipelineCreate(GlDevice& device) {
  GlPipelineState& pipe = device.pipe;
  const GlFunctions& gl = device.core.gl;
  SetDefaultStates(pipe, device.core.backBuffer.depthBuffer != 0);
  BindBackBuffer(device);
  gl.GenVertexArrays(1, &pipe.vao);
  gl.GenSamplers(GLsizei(pipe.samplers.size()), pipe.samplers.data());
  gl.GenFramebuffers(1, &pipe.targetFramebuffer);
}

void PipelineReset(GlDevice& device) {
  // Bindings do not survive a reset, as in Direct3D; shaders and programs do.
  ReleaseBindings(device.pipe);
  device.pipe.applied = GlAppliedState{};
  SetDefaultStates(device.pipe, device.core.backBuffer.depthBuffer != 0);
  BindBackBuffer(device);
}

void PipelineDestroy(GlDevice& device) {
  GlPipelineState& pipe = device.pipe;
  const GlFunctions& gl = device.core.gl;
  ReleaseBindings(pipe);
  SafeRelease(pipe.renderTarget);
  SafeRelease(pipe.depthStencil);
  pipe.programs.Destroy(gl);
  if (pipe.vao) gl.DeleteVertexArrays(1, &pipe.vao);
  if (pipe.samplers[0]) gl.DeleteSamplers(GLsizei(pipe.samplers.size()), pipe.samplers.data());
  if (pipe.targetFramebuffer) gl.DeleteFramebuffers(1, &pipe.targetFramebuffer);
  pipe.vao = 0;
  pipe.samplers.fill(0);
  pipe.targetFramebuffer = 0;
  for (GlVertexShader& s : pipe.shaders) s = GlVertexShader{};
}

void PipelineForget(GlDevice& device, const void* resource) {
  GlPipelineState& pipe = device.pipe;
  for (Texture*& t : pipe.textures)
    if (t == resource) t = nullptr;
  if (pipe.stream0 == resource) pipe.stream0 = nullptr;
  if (pipe.indices == resource) pipe.indices = nullptr;
  // A buffer's name may come back for another buffer, which the vertex array must be pointed at anew.
  pipe.applied.known = false;
}

// Draws set every piece of GL state they depend on but what they gave the emulation's own objects,
// which nobody else touches; the generic attribute values are the context's, so they are set again.
void PipelineForgetGlState(GlDevice& device) { device.pipe.applied.constant = 0; }

}  // namespace gfx
