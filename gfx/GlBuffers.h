// GlBuffers: vertex and index buffers of the GL device.
//
// A buffer keeps its bytes in the GL buffer object draws read and, while it is locked the ordinary
// way, in a CPU copy too: that copy is what Lock hands out (so a lock never waits for the GPU and
// works for write-only buffers too), and Unlock sends the locked range to GL. A lock of the whole
// buffer with Lock::Discard needs none of the old bytes, so it needs no copy: it hands out the
// device's staging area (as large as the largest buffer made, so such a lock never allocates),
// which Unlock uploads, and the buffer's own copy is dropped (most buffers are filled once at load
// and never locked again). The first ordinary lock after that reads the bytes back from GL, and a
// buffer once locked the ordinary way keeps its copy for good. GL never loses a buffer, so
// managed-pool buffers survive a device reset unchanged either way. Every buffer holds a reference
// to its device.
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
  HResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
  HResult Unlock();
  GLuint name() const { return name_; }
  uint32_t length() const { return length_; }
  // Whether the buffer holds a CPU copy of its bytes now (for tests).
  bool HasCopy() const { return !copy_.empty(); }

 private:
  GlDevice* device_;
  GLuint name_ = 0;
  uint32_t length_;
  std::vector<uint8_t> copy_;  // empty after a whole-buffer discard lock, until an ordinary lock
  bool locked_ = false;
  bool staged_ = false;        // the lock handed out the device's staging area
  bool lockedInPlace_ = false;  // an ordinary lock has been made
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
  bool HasCopy() const { return store_.HasCopy(); }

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
  bool HasCopy() const { return store_.HasCopy(); }

 private:
  ~GlIndexBuffer() override;
  GlDevice* device_;
  GlBufferStore store_;
  IndexBufferDesc desc_;
};

}  // namespace gfx
