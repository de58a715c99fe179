/*
 * Carries vertex and index bytes from the program into GL buffer objects: Lock chooses the memory
 * to write to, and Unlock uploads exactly the locked range. Both buffer classes forward their
 * locking to a GlBufferStore and add a description of their own. The stores of a device share one
 * staging area guarded by an in-use flag, so a second discard lock made meanwhile falls back to
 * the buffer's own copy. A store allows one lock at a time, and one whose creation failed keeps
 * the name 0.
 */
#include "gfx/GlBuffers.h"

#include "gfx/GlDeviceImpl.h"

namespace gfx {

GlBufferStore::GlBufferStore(GlDevice* device, uint32_t length)
    : device_(device), length_(length), copy_(length, 0) {
  // Made as large as the largest buffer here, at load, so that no discard lock ever allocates.
  if (device_->core.bufferStaging.size() < length) device_->core.bufferStaging.resize(length);
  const GlFunctions& gl = device_->core.gl;
  device_->MakeCurrent();
  // Clears errors left by earlier calls, so that the check below speaks for this allocation alone.
  // The bound keeps a context that goes on reporting errors from hanging the load.
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
  gl.GenBuffers(1, &name_);
  // Index buffers are filled through the array target too: the element binding belongs to whatever
  // vertex array is bound, and changing it here would disturb the draw state.
  gl.BindBuffer(GL_ARRAY_BUFFER, name_);
  // copy_ was built zero-filled, so the GL buffer starts out as zeros too.
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(length), copy_.data(), GL_STATIC_DRAW);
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

HResult GlBufferStore::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (locked_ || offset > length_) return D3DERR_INVALIDCALL;
  // Size 0 means everything from offset to the end; with offset equal to length_ that is an empty
  // but valid lock.
  if (size == 0) size = length_ - offset;
  // Comparing with the remainder avoids the wrap that offset + size could have: with length 100
  // and offset 60, a size of 50 exceeds the remaining 40 and is refused.
  if (size > length_ - offset) return D3DERR_INVALIDCALL;
  GlDeviceCore& core = device_->core;
  // A buffer once locked the ordinary way keeps its copy: it is one the program rewrites in part.
  if ((flags & Lock::Discard) && offset == 0 && size == length_ && !lockedInPlace_ && !core.bufferStagingInUse) {
    // The area still holds whatever the last discard lock wrote, and Unlock uploads the full
    // length, so the program must fill all of it.
    std::vector<uint8_t>& staging = core.bufferStaging;
    copy_.clear();
    // clear() alone would keep the capacity and so the memory.
    copy_.shrink_to_fit();
    staged_ = true;
    core.bufferStagingInUse = true;
    *data = staging.data();
  } else {
    if (copy_.empty()) {
      // Dropped by a discard lock: the bytes are the GL buffer's.
      const GlFunctions& gl = core.gl;
      copy_.resize(length_);
      device_->MakeCurrent();
      gl.BindBuffer(GL_ARRAY_BUFFER, name_);
      gl.GetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(length_), copy_.data());
      gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    }
    lockedInPlace_ = true;
    *data = copy_.data() + offset;
  }
  locked_ = true;
  lockOffset_ = offset;
  lockSize_ = size;
  return S_OK;
}

HResult GlBufferStore::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // Staged locks always start at offset 0, so only the copy needs lockOffset_ added.
  const uint8_t* from = staged_ ? device_->core.bufferStaging.data() : copy_.data() + lockOffset_;
  if (staged_) device_->core.bufferStagingInUse = false;
  staged_ = false;
  if (lockSize_ == 0) return S_OK;
  const GlFunctions& gl = device_->core.gl;
  device_->MakeCurrent();
  gl.BindBuffer(GL_ARRAY_BUFFER, name_);
  gl.BufferSubData(GL_ARRAY_BUFFER, GLintptr(lockOffset_), GLsizeiptr(lockSize_), from);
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

HResult GlVertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) {
  return store_.Lock(offset, size, data, flags);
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

HResult GlIndexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) {
  return store_.Lock(offset, size, data, flags);
}
HResult GlIndexBuffer::Unlock() { return store_.Unlock(); }
HResult GlIndexBuffer::GetDesc(IndexBufferDesc* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return S_OK;
}

}  // namespace gfx
