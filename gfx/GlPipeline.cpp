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
}
}  // namespace

void PipelineCreate(GlDevice& device) {
  SetDefaultStates(device.pipe, device.core.backBuffer.depthBuffer != 0);
  BindBackBuffer(device);
}

void PipelineReset(GlDevice& device) {
  SetDefaultStates(device.pipe, device.core.backBuffer.depthBuffer != 0);
  BindBackBuffer(device);
}

void PipelineDestroy(GlDevice& device) {
  GlPipelineState& pipe = device.pipe;
  for (Texture*& t : pipe.textures) SafeRelease(t);
  SafeRelease(pipe.stream0);
  SafeRelease(pipe.indices);
  SafeRelease(pipe.renderTarget);
  SafeRelease(pipe.depthStencil);
}

void PipelineForgetGlState(GlDevice&) {}

}  // namespace gfx
