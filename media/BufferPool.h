// BufferPool: every vertex and index buffer of the program, in two fixed slot tables.
//
// Objects keep slot indexes, never buffer pointers. The framework hands the pool its device when the
// device is made (SetBufferDevice, which also records the device's viewport for FillScreenQuad);
// loaders create and fill buffers; drawing code selects them with UseVertexBuffer / UseIndexBuffer,
// and selecting a vertex buffer also selects its vertex format. Slots are only appended (a vertex slot
// may be refilled in place), so an index stays valid for the whole run. All buffers are managed, so
// they survive a device reset.
//
// Owns the buffers (one reference each) until ReleaseBuffers. Creation failures are not reported:
// the slot then has no buffer, and locking or drawing it does nothing. Fixed tables: no bookkeeping
// allocation ever. The program's one instance is the framework's (media/DeviceResources.h).
#pragma once

#include <array>
#include <cstdint>

#include "gfx/Device.h"
#include "media/VertexFormats.h"

namespace media {

constexpr int kMaxPoolBuffers = 10000;

struct PoolVertexSlot {
  uint32_t format = 0;
  uint32_t stride = 0;
  gfx::VertexBuffer* buffer = nullptr;
  bool created = false;
};

struct PoolIndexSlot {
  gfx::IndexBuffer* buffer = nullptr;
  bool created = false;
};

// A pre-transformed vertex of the screen quads.
struct ScreenVertex {
  float x, y, z, rhw;
  gfx::Color color;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == VertexStride(kFvfScreen));

class BufferPool {
 public:
  void SetBufferDevice(gfx::Device* device, uintptr_t ownerData);

  // slot -1 (or any index that is not a slot) appends a new slot and writes its index back;
  // otherwise the slot's buffer is released and the slot reused.
  void CreatePoolVertexBuffer(int& slot, uint32_t format, uint32_t vertexCount);
  // Always appends; count 16-bit indices. -1 when the table is full.
  int CreatePoolIndexBuffer(uint32_t indexCount);

  // The whole buffer, or null for a slot without one.
  uint8_t* LockVertices(int slot);
  // As LockVertices, for a caller that needs none of the old bytes: they are not handed out (a
  // discard lock) and what the caller leaves unwritten is undefined, so it must draw only what it
  // wrote. A buffer only ever filled this way keeps no CPU copy of its bytes in the device.
  uint8_t* LockVerticesToReplace(int slot);
  void UnlockVertices(int slot);
  // Copies at most the buffer's size. A copy of the whole buffer replaces it (a discard lock), so a
  // buffer only ever filled this way keeps no CPU copy of its bytes in the device.
  void CopyVertices(int slot, const void* data, uint32_t bytes);
  uint16_t* LockIndices(int slot);
  void UnlockIndices(int slot);
  void CopyIndices(int slot, const void* data, uint32_t bytes);

  void UseVertexBuffer(int slot);
  void UseIndexBuffer(int slot);

  // The 4-vertex strip (bottom-left, top-left, bottom-right, top-right) of a rectangle given in
  // fractions of the stored viewport; z and rhw keep what the buffer holds.
  void FillScreenQuad(int slot, float left, float top, float width, float height, gfx::Color color,
                      float u0, float v0, float u1, float v1);

  // Drops every buffer (the slots stay, without buffers); for shutdown and tests.
  void ReleaseBuffers();

  int vertexBufferCount = 0;
  std::array<PoolVertexSlot, kMaxPoolBuffers> vertexSlots{};
  int indexBufferCount = 0;
  std::array<PoolIndexSlot, kMaxPoolBuffers> indexSlots{};
  gfx::Device* device = nullptr;
  uintptr_t owner = 0;
  gfx::Viewport viewport;

 private:
  PoolVertexSlot* Vertex(int slot);
  PoolIndexSlot* Index(int slot);
};

// Writes the quad into a 4-vertex pre-transformed buffer with the given viewport; shared by the pool
// and by callers that keep their own buffer.
void WriteScreenQuad(ScreenVertex* quad, const gfx::Viewport& viewport, float left, float top,
                     float width, float height, gfx::Color color, float u0, float v0, float u1,
                     float v1);

}  // namespace media
