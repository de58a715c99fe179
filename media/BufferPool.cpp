/*
 * Keeps vertex and index buffers in two tables and reaches them through slot numbers. Creation
 * claims a slot first and then asks the device for a buffer, so a slot whose creation failed keeps
 * its index without a buffer, and locks on it give null. Data goes in by lock, write and unlock,
 * either by the caller or inside the Copy methods and FillScreenQuad. SetBufferDevice has to run
 * before the first buffer is created, since creation, selection and the quad's viewport depend on
 * what it stores.
 */
#include "media/BufferPool.h"

#include <algorithm>
#include <cstring>

namespace media {

void BufferPool::SetBufferDevice(gfx::Device* d, uintptr_t ownerData) {
  device = d;
  owner = ownerData;
  // The viewport is a snapshot: FillScreenQuad keeps using it until this is called again, even if
  // the device's own viewport changes.
  if (device) device->GetViewport(&viewport);
}

PoolVertexSlot* BufferPool::Vertex(int slot) {
  return slot >= 0 && slot < vertexBufferCount ? &vertexSlots[size_t(slot)] : nullptr;
}
PoolIndexSlot* BufferPool::Index(int slot) {
  return slot >= 0 && slot < indexBufferCount ? &indexSlots[size_t(slot)] : nullptr;
}

void BufferPool::CreatePoolVertexBuffer(int& slot, uint32_t format, uint32_t vertexCount) {
  PoolVertexSlot* s = Vertex(slot);
  if (!s) {
    if (vertexBufferCount >= kMaxPoolBuffers) {
      slot = -1;
      return;
    }
    slot = vertexBufferCount++;
    s = &vertexSlots[size_t(slot)];
  }
  gfx::SafeRelease(s->buffer);
  s->created = false;
  s->format = format;
  s->stride = VertexStride(format);
  if (!device) return;
  // Multiplied in 64 bits so the range check below sees the true size: 200,000,000 vertices of 28
  // bytes are 5,600,000,000, which 32 bits would wrap to 1,305,032,704.
  const uint64_t bytes = uint64_t(vertexCount) * s->stride;
  if (bytes == 0 || bytes > UINT32_MAX) return;
  if (gfx::Succeeded(device->CreateVertexBuffer(uint32_t(bytes), 0, format, gfx::Pool::Managed, &s->buffer)))
    s->created = true;
}

int BufferPool::CreatePoolIndexBuffer(uint32_t indexCount) {
  if (indexBufferCount >= kMaxPoolBuffers) return -1;
  const int slot = indexBufferCount++;
  PoolIndexSlot& s = indexSlots[size_t(slot)];
  // Two bytes per index: the largest count let through, 2,147,483,647, gives 4,294,967,294 bytes
  // and still fits 32 bits. A zero count claims a slot without a buffer.
  if (device && indexCount > 0 && indexCount <= UINT32_MAX / 2 &&
      gfx::Succeeded(device->CreateIndexBuffer(indexCount * 2, 0, gfx::Format::Index16, gfx::Pool::Managed,
                                               &s.buffer)))
    s.created = true;
  return slot;
}

uint8_t* BufferPool::LockVertices(int slot) {
  PoolVertexSlot* s = Vertex(slot);
  uint8_t* p = nullptr;
  if (!s || !s->buffer || gfx::Failed(s->buffer->Lock(0, 0, &p, 0))) return nullptr;
  return p;
}

uint8_t* BufferPool::LockVerticesToReplace(int slot) {
  PoolVertexSlot* s = Vertex(slot);
  uint8_t* p = nullptr;
  if (!s || !s->buffer || gfx::Failed(s->buffer->Lock(0, 0, &p, gfx::Lock::Discard))) return nullptr;
  return p;
}

void BufferPool::UnlockVertices(int slot) {
  if (PoolVertexSlot* s = Vertex(slot); s && s->buffer) s->buffer->Unlock();
}

void BufferPool::CopyVertices(int slot, const void* data, uint32_t bytes) {
  PoolVertexSlot* s = Vertex(slot);
  if (!s || !s->buffer || !data) return;
  gfx::VertexBufferDesc desc;
  s->buffer->GetDesc(&desc);
  uint8_t* p = nullptr;
  // Discard is asked for only when the whole buffer is replaced. With a 112-byte buffer, 56 bytes
  // take a plain lock and leave the upper half as it was, while 200 bytes discard and are cut to
  // 112.
  if (gfx::Succeeded(s->buffer->Lock(0, 0, &p, bytes >= desc.Size ? gfx::Lock::Discard : 0))) {
    std::memcpy(p, data, std::min(bytes, desc.Size));
    s->buffer->Unlock();
  }
}

uint16_t* BufferPool::LockIndices(int slot) {
  PoolIndexSlot* s = Index(slot);
  uint8_t* p = nullptr;
  if (!s || !s->buffer || gfx::Failed(s->buffer->Lock(0, 0, &p, 0))) return nullptr;
  return reinterpret_cast<uint16_t*>(p);
}

void BufferPool::UnlockIndices(int slot) {
  if (PoolIndexSlot* s = Index(slot); s && s->buffer) s->buffer->Unlock();
}

void BufferPool::CopyIndices(int slot, const void* data, uint32_t bytes) {
  PoolIndexSlot* s = Index(slot);
  if (!s || !s->buffer || !data) return;
  gfx::IndexBufferDesc desc;
  s->buffer->GetDesc(&desc);
  uint8_t* p = nullptr;
  if (gfx::Succeeded(s->buffer->Lock(0, 0, &p, bytes >= desc.Size ? gfx::Lock::Discard : 0))) {
    std::memcpy(p, data, std::min(bytes, desc.Size));
    s->buffer->Unlock();
  }
}

void BufferPool::UseVertexBuffer(int slot) {
  PoolVertexSlot* s = Vertex(slot);
  if (!device || !s) return;
  device->SetVertexShader(s->format);
  // A slot without a buffer selects none, so its draws draw nothing.
  device->SetStreamSource(0, s->buffer, s->stride);
}

void BufferPool::UseIndexBuffer(int slot) {
  PoolIndexSlot* s = Index(slot);
  if (!device || !s) return;
  // Base vertex 0: indices count from the start of the selected vertex buffer.
  device->SetIndices(s->buffer, 0);
}

void WriteScreenQuad(ScreenVertex* q, const gfx::Viewport& vp, float left, float top, float width,
                     float height, gfx::Color color, float u0, float v0, float u1, float v1) {
  // Fractions are scaled by the viewport and shifted by its origin: with X 0 and Width 640, left
  // 0.25 and width 0.5 give x0 160 and x1 480.
  const float x0 = float(vp.X) + left * float(vp.Width);
  const float x1 = float(vp.X) + (left + width) * float(vp.Width);
  const float y0 = float(vp.Y) + top * float(vp.Height);
  const float y1 = float(vp.Y) + (top + height) * float(vp.Height);
  const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y1, y0, y1, y0};
  const float us[4] = {u0, u0, u1, u1}, vs[4] = {v1, v0, v1, v0};
  for (int i = 0; i < 4; ++i) {
    q[i].x = xs[i];
    q[i].y = ys[i];
    q[i].color = color;
    q[i].u = us[i];
    q[i].v = vs[i];
  }
}

void BufferPool::FillScreenQuad(int slot, float left, float top, float width, float height,
                                gfx::Color color, float u0, float v0, float u1, float v1) {
  PoolVertexSlot* s = Vertex(slot);
  if (!s || s->stride != sizeof(ScreenVertex)) return;
  gfx::VertexBufferDesc desc;
  if (!s->buffer || gfx::Failed(s->buffer->GetDesc(&desc)) || desc.Size < 4 * sizeof(ScreenVertex)) return;
  // A plain lock, because z and rhw are not written here and must survive from an earlier fill; a
  // discard lock would leave them undefined.
  if (uint8_t* p = LockVertices(slot)) {
    WriteScreenQuad(reinterpret_cast<ScreenVertex*>(p), viewport, left, top, width, height, color, u0, v0, u1, v1);
    UnlockVertices(slot);
  }
}

void BufferPool::ReleaseBuffers() {
  // The counts stay as they are, so a vertex slot can be refilled under its old index, while
  // CreatePoolIndexBuffer takes a new slot.
  for (int i = 0; i < vertexBufferCount; ++i) {
    gfx::SafeRelease(vertexSlots[size_t(i)].buffer);
    vertexSlots[size_t(i)].created = false;
  }
  for (int i = 0; i < indexBufferCount; ++i) {
    gfx::SafeRelease(indexSlots[size_t(i)].buffer);
    indexSlots[size_t(i)].created = false;
  }
}

}  // namespace media
