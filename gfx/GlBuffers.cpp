/*
 * Stores vertex and index data in a CPU vector and mirrors it into a GL buffer object. Both buffer
 * classes forward Lock and Unlock to a GlBufferStore, which allows one lock at a time: Lock checks
 * and remembers a byte range, and Unlock uploads just that range. The GL side is therefore stale
 * between the two calls. A store whose GL allocation failed has name 0, which is what Valid
 * reports.
 */
#include "gfx/GlBuffers.h"

#include "gfx/GlDeviceImpl.h"

namespace gfx {

GlBufferStore::GlBufferStore(GlDevice* device, uint32_t length) : device_(device), bytes_(length, 0) {
  const GlFunctions& gl = device_->core.gl;
  device_->MakeCurrent();
  // Clears errors left by earlier calls, so that the check below judges this allocation alone. The
  // limit of 16 keeps the loop finite if GL goes on reporting an error.
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
  gl.GenBuffers(1, &name_);
  // Index buffers are filled through the array target too: the element binding belongs to whatever
  // vertex array is bound, and changing it here would disturb the draw state.
  gl.BindBuffer(GL_ARRAY_BUFFER, name_);
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(length), bytes_.data(), GL_STATIC_DRAW);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  if (gl.GetError() != GL_NO_ERROR) {
    gl.DeleteBuffers(1, &name_);
    name_ = 0;
  }
}

GlBufferStore::~GlBufferStore() {
  if (name_) {
    device_->MakeCurrent();
    device_->core.gl.DeleteBuffers(1, &name_);
  }
}

// Size 0 means up to the end: in a 100-byte buffer, offset 40 with size 0 locks 60 bytes.
// Comparing size with the remaining bytes, not offset + size with the total, avoids wrap-around.
HResult GlBufferStore::Lock(uint32_t offset, uint32_t size, uint8_t** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (locked_ || offset > bytes_.size()) return D3DERR_INVALIDCALL;
  if (size == 0) size = uint32_t(bytes_.size()) - offset;
  if (size > bytes_.size() - offset) return D3DERR_INVALIDCALL;
  locked_ = true;
  lockOffset_ = offset;
  lockSize_ = size;
  *data = bytes_.data() + offset;
  return S_OK;
}

HResult GlBufferStore::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // Reached by locking at the very end with size 0; there is nothing to upload.
  if (lockSize_ == 0) return S_OK;
  const GlFunctions& gl = device_->core.gl;
  device_->MakeCurrent();
  gl.BindBuffer(GL_ARRAY_BUFFER, name_);
  gl.BufferSubData(GL_ARRAY_BUFFER, GLintptr(lockOffset_), GLsizeiptr(lockSize_), bytes_.data() + lockOffset_);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  return S_OK;
}

GlVertexBuffer::GlVertexBuffer(GlDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool)
    : device_(device), store_(device, length) {
  desc_.Format = Format::Unknown;
  desc_.Usage = usage;
  desc_.Pool = pool;
  desc_.Size = length;
  desc_.FVF = fvf;
  device_->AddRef();
}

GlVertexBuffer::~GlVertexBuffer() {
  PipelineForget(*device_, static_cast<VertexBuffer*>(this));
  device_->Release();
}

// The lock flags are ignored, so every non-empty lock is uploaded again on Unlock, even if the
// caller only read.
HResult GlVertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t) {
  return store_.Lock(offset, size, data);
}
HResult GlVertexBuffer::Unlock() { return store_.Unlock(); }
HResult GlVertexBuffer::GetDesc(VertexBufferDesc* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return S_OK;
}

GlIndexBuffer::GlIndexBuffer(GlDevice* device, uint32_t length, uint32_t usage, Format format, Pool pool)
    : device_(device), store_(device, length) {
  desc_.Format = format;
  desc_.Usage = usage;
  desc_.Pool = pool;
  desc_.Size = length;
  device_->AddRef();
}

GlIndexBuffer::~GlIndexBuffer() {
  PipelineForget(*device_, static_cast<IndexBuffer*>(this));
  device_->Release();
}

HResult GlIndexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t) {
  return store_.Lock(offset, size, data);
}
HResult GlIndexBuffer::Unlock() { return store_.Unlock(); }
HResult GlIndexBuffer::GetDesc(IndexBufferDesc* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return S_OK;
}

}  // namespace gfx
