// Resource: the reference-counted objects of the graphics layer (surfaces, textures, vertex and index
// buffers) as the callers see them.
//
// Lifetime works like the component objects the scene code was written for: whoever receives a
// pointer from a Create or Get call holds one reference and gives it back with Release; AddRef takes
// another. An object dies at its last Release. A texture keeps its device alive, a surface obtained
// from a texture keeps the texture alive. Single-threaded: counts are plain integers.
//
// Implemented by "pipeline" (gfx/GlTexture.*, gfx/GlBuffers.*, gfx/GlSurface.*), except the back
// buffer's surfaces, which the device core makes (gfx/GlDeviceFrame.cpp).
#pragma once

#include <cstdint>

#include "gfx/Types.h"

namespace gfx {

class Unknown {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~Unknown() = default;
};

// The common counting for implementations: starts at one reference, deletes itself at zero.
template <typename Interface>
class RefCounted : public Interface {
 public:
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

 private:
  uint32_t refs_ = 1;
};

// Releases and clears a pointer, the way owners drop their references at shutdown.
template <typename T>
void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

class Surface : public Unknown {
 public:
  virtual HResult GetDesc(SurfaceDesc* desc) = 0;
  // Rows run top first; Pitch is the byte distance between rows. Only lockable surfaces (texture
  // levels of the managed or system pool) lock; others answer D3DERR_INVALIDCALL.
  virtual HResult LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) = 0;
  virtual HResult UnlockRect() = 0;
};

class Texture : public Unknown {
 public:
  virtual uint32_t GetLevelCount() = 0;
  virtual HResult GetLevelDesc(uint32_t level, SurfaceDesc* desc) = 0;
  // The surface of one level; the caller releases it.
  virtual HResult GetSurfaceLevel(uint32_t level, Surface** surface) = 0;
  virtual HResult LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) = 0;
  virtual HResult UnlockRect(uint32_t level) = 0;
};

class VertexBuffer : public Unknown {
 public:
  // offset and size in bytes; size 0 locks from offset to the end.
  virtual HResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
  virtual HResult Unlock() = 0;
  virtual HResult GetDesc(VertexBufferDesc* desc) = 0;
};

class IndexBuffer : public Unknown {
 public:
  virtual HResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
  virtual HResult Unlock() = 0;
  virtual HResult GetDesc(IndexBufferDesc* desc) = 0;
};

}  // namespace gfx
