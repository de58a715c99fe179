#include "gfx/GlSurface.h"

#include "gfx/GlDeviceImpl.h"

namespace gfx {

GlSurface::GlSurface(GlDevice* device, Kind kind, const SurfaceDesc& desc, Texture* texture,
                     uint32_t level, GLuint renderbuffer)
    : device_(device), kind_(kind), desc_(desc), texture_(texture), level_(level),
      renderbuffer_(renderbuffer) {
  // A surface of its own keeps the device (and so its context) alive; the back buffer's surfaces
  // are the device's own and must not, or neither would ever be freed.
  if (OwnsDeviceReference()) device_->AddRef();
}

GlSurface::~GlSurface() {
  if (device_) device_->core.completeTargets.Forget(this);
  if (renderbuffer_ && device_) {
    device_->MakeCurrent();
    device_->core.gl.DeleteRenderbuffers(1, &renderbuffer_);
  }
  if (OwnsDeviceReference()) device_->Release();
}

HResult GlSurface::GetDesc(SurfaceDesc* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return S_OK;
}

HResult GlSurface::LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) {
  if (kind_ != Kind::TextureLevel || !texture_) return D3DERR_INVALIDCALL;
  return texture_->LockRect(level_, locked, rect, flags);
}

HResult GlSurface::UnlockRect() {
  if (kind_ != Kind::TextureLevel || !texture_) return D3DERR_INVALIDCALL;
  return texture_->UnlockRect(level_);
}

}  // namespace gfx
