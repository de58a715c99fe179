// GlSurface: a colour or depth surface of the GL device: the back buffer, the automatic depth
// buffer, a depth surface of its own, or one level of a texture.
//
// The back buffer's surfaces stand for the device's current back buffer and hold no GL names, so
// they stay valid across a Reset. A texture level holds a reference to its texture; a depth surface
// owns its renderbuffer. Both of those also hold a reference to the device. Made by the device core (back buffer) and by "pipeline" (the others).
#pragma once

#include <GL/glcorearb.h>

#include "gfx/Resource.h"

namespace gfx {

class GlDevice;

class GlSurface final : public RefCounted<Surface> {
 public:
  enum class Kind { BackBuffer, AutoDepth, DepthStencil, TextureLevel };

  // texture: the owning texture of a TextureLevel surface (one reference is taken), else null.
  // renderbuffer: the GL renderbuffer a DepthStencil surface owns, else 0.
  GlSurface(GlDevice* device, Kind kind, const SurfaceDesc& desc, Texture* texture, uint32_t level,
            GLuint renderbuffer);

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
    return device_ && (kind_ == Kind::DepthStencil || kind_ == Kind::TextureLevel);
  }

  GlDevice* device_;
  Kind kind_;
  SurfaceDesc desc_;
  Texture* texture_;
  uint32_t level_;
  GLuint renderbuffer_;
};

}  // namespace gfx
