// GlBuffers: vertex and index buffers of the GL device.
//
// Each buffer keeps its bytes twice: a CPU copy, which is what Lock hands out (so a lock never waits
// for the GPU and works for write-only buffers too), and the GL buffer object draws read. Unlock
// sends the locked range to GL. Managed-pool buffers thus survive a device reset unchanged. Every
// buffer holds a reference to its device.
//
// Made by GlDevice::CreateVertexBuffer / CreateIndexBuffer; allocation happens only there.
#pragma once

#include <GL/glcorearb.h>

#include <cstdint>
#include <vector>

#include "gfx/Resource.h"

namespace gfx {

class GlDevice;

// The lock bookkeeping shared by both kinds.
class GlBufferStore {
 public:
  GlBufferStore(GlDevice* device, uint32_t length);
  ~GlBufferStore();
  bool Valid() const { return name_ != 0; }
  HResult Lock(uint32_t offset, uint32_t size, uint8_t** data);
  HResult Unlock();
  GLuint name() const { return name_; }
  uint32_t length() const { return uint32_t(bytes_.size()); }
  const uint8_t* bytes() const { return bytes_.data(); }

 private:
  GlDevice* device_;
  GLuint name_ = 0;
  std::vector<uint8_t> bytes_;
  bool locked_ = false;
  uint32_t lockOffset_ = 0, lockSize_ = 0;
};

class GlVertexBuffer final : public RefCounted<VertexBuffer> {
 public:
  GlVertexBuffer(GlDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool);
  bool Valid() const { return store_.Valid(); }
  HResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
  HResult Unlock() override;
  HResult GetDesc(VertexBufferDesc* desc) override;
  GLuint name() const { return store_.name(); }
  uint32_t length() const { return store_.length(); }

 private:
  ~GlVertexBuffer() override;
  GlDevice* device_;
  GlBufferStore store_;
  VertexBufferDesc desc_;
};

class GlIndexBuffer final : public RefCounted<IndexBuffer> {
 public:
  GlIndexBuffer(GlDevice* device, uint32_t length, uint32_t usage, Format format, Pool pool);
  bool Valid() const { return store_.Valid(); }
  HResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
  HResult Unlock() override;
  HResult GetDesc(IndexBufferDesc* desc) override;
  GLuint name() const { return store_.name(); }
  uint32_t length() const { return store_.length(); }
  Format format() const { return desc_.Format; }

 private:
  ~GlIndexBuffer() override;
  GlDevice* device_;
  GlBufferStore store_;
  IndexBufferDesc desc_;
};

}  // namespace gfx
