// Render targets and depth surfaces of the GL device.
#include "gfx/GlDeviceImpl.h"
#include "gfx/GlSurface.h"

namespace gfx {

HResult GlDevice::GetRenderTarget(Surface** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = pipe.renderTarget;
  if (*surface) (*surface)->AddRef();
  return *surface ? S_OK : D3DERR_NOTFOUND;
}

HResult GlDevice::GetDepthStencilSurface(Surface** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = pipe.depthStencil;
  if (*surface) (*surface)->AddRef();
  return *surface ? S_OK : D3DERR_NOTFOUND;
}

HResult GlDevice::SetRenderTarget(Surface* color, Surface* depth) {
  // Only the back buffer with its own depth buffer so far.
  auto* c = static_cast<GlSurface*>(color ? color : pipe.renderTarget);
  auto* d = static_cast<GlSurface*>(depth);
  if (!c || c->kind() != GlSurface::Kind::BackBuffer) return E_NOTIMPL;
  if (d && d->kind() != GlSurface::Kind::AutoDepth) return E_NOTIMPL;
  c->AddRef();
  if (d) d->AddRef();
  SafeRelease(pipe.renderTarget);
  SafeRelease(pipe.depthStencil);
  pipe.renderTarget = c;
  pipe.depthStencil = d;
  pipe.framebuffer = core.backBuffer.fbo;
  pipe.viewport = Viewport{0, 0, core.backBuffer.width, core.backBuffer.height, 0.0f, 1.0f};
  return S_OK;
}

HResult GlDevice::CreateDepthStencilSurface(uint32_t, uint32_t, Format, MultiSampleType,
                                            Surface** surface) {
  if (surface) *surface = nullptr;
  return E_NOTIMPL;
}

}  // namespace gfx
