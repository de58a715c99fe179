// GlSurface: a colour or depth surface of the GL device: the back buffer, the automatic depth
// buffer, a depth surface of its own, or one level of a texture.
//
// The back buffer's surfaces stand for the device's current back buffer and hold no GL names, so
// they stay valid across a Reset. A texture level belongs to its texture, which makes it once and
// keeps it: its references are the texture's own (AddRef and Release go to the texture), so asking
// for a level every frame allocates nothing and a held level keeps its texture alive. A depth
// surface owns its renderbuffer and holds a reference to the device. Made by the device core (back buffer) and by "pipeline" (the others).
#pragma once

#include <GL/glcorearb.h>

#include "gfx/Resource.h"

namespace gfx {

class GlDevice;

class GlSurface final : public RefCounted<Surface> {
 public:
  enum class Kind { BackBuffer, AutoDepth, DepthStencil, TextureLevel };

  // texture: the owning texture of a TextureLevel surface (which shares its count), else null.
  // renderbuffer: the GL renderbuffer a DepthStencil surface owns, else 0.
  GlSurface(GlDevice* device, Kind kind, const SurfaceDesc& desc, Texture* texture, uint32_t level,
            GLuint renderbuffer);

  uint32_t AddRef() override { return kind_ == Kind::TextureLevel ? texture_->AddRef() : RefCounted::AddRef(); }
  uint32_t Release() override { return kind_ == Kind::TextureLevel ? texture_->Release() : RefCounted::Release(); }
  // Called by the owning texture as it goes (a level has no count of its own to end it).
  void DestroyLevel() {
    if (kind_ == Kind::TextureLevel) delete this;
  }

  HResult GetDesc(SurfaceDesc* desc) override;
  HResult LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) override;
  HResult UnlockRect() override;

  GlDevice* device() const { return device_; }
  Kind kind() const { return kind_; }
  const SurfaceDesc& desc() const { return desc_; }
  Texture* texture() const { return texture_; }
  uint32_t level() const { return level_; }
  GLuint renderbuffer() const { return renderbuffer_; }
  // The back buffer's size follows Reset.
  void SetSize(uint32_t width, uint32_t height) {
    desc_.Width = width;
    desc_.Height = height;
  }

 private:
  ~GlSurface() override;
  bool OwnsDeviceReference() const {
    return device_ && kind_ == Kind::DepthStencil;
  }

  GlDevice* device_;
  Kind kind_;
  SurfaceDesc desc_;
  Texture* texture_;
  uint32_t level_;
  GLuint renderbuffer_;
};

}  // namespace gfx
