/*
 * Exercises BufferPool on a headless device: making vertex and index buffers by slot number,
 * filling them, selecting them, and passing numbers that name no slot. The tests act through the
 * pool's slot calls, then look behind them at vertexSlots, the buffer's description or the
 * device's current vertex format. Contents are checked by locking the slot again and reading the
 * bytes back before the unlock. The fixture gives each test a new device and pool, so slot numbers
 * start again at 0.
 */
#include "media/BufferPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "gfx/GlBuffers.h"
#include "tests/support/HeadlessDevice.h"

namespace media {
namespace {

class BufferPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ScreenQuadMapsViewportFractions computes its expected corners from this size, so changing it
    // means changing them.
    headless = testsupport::HeadlessDevice::Create({.width = 200, .height = 100});
    ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
    device = headless->device();
    pool = std::make_unique<BufferPool>();
    pool->SetBufferDevice(device, 0);
  }
  void TearDown() override {
    // TearDown runs even after a failed assertion in SetUp, when pool may still be null. The
    // buffers go while headless still keeps the device alive.
    if (pool) pool->ReleaseBuffers();
  }
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  gfx::Device* device = nullptr;
  std::unique_ptr<BufferPool> pool;
};

TEST_F(BufferPoolTest, SlotsAppendAndRefillInPlace) {
  struct Case { uint32_t fvf; uint32_t stride; };
  const Case cases[] = {{kFvfScreen, 28}, {kFvfLit, 36}, {kFvfModel, 56}};
  for (const Case& c : cases) {
    // -1 names no slot, so the pool appends one and writes its index back through the reference.
    int slot = -1;
    pool->CreatePoolVertexBuffer(slot, c.fvf, 10);
    ASSERT_GE(slot, 0);
    const PoolVertexSlot& s = pool->vertexSlots[size_t(slot)];
    EXPECT_EQ(s.stride, c.stride) << c.fvf;
    ASSERT_TRUE(s.created);
    gfx::VertexBufferDesc desc;
    s.buffer->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 10 * c.stride) << c.fvf;
  }
  EXPECT_EQ(pool->vertexBufferCount, 3);
  // Slot 1 held the 36-byte format from the loop. That the next append gets index 3 shows the
  // refill added no slot.
  int slot = 1;
  pool->CreatePoolVertexBuffer(slot, kFvfScreen, 4);  // refilled in place with another format
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(pool->vertexSlots[1].stride, 28u);
  int stray = 77;  // not a slot: appended
  pool->CreatePoolVertexBuffer(stray, kFvfLit, 3);
  EXPECT_EQ(stray, 3);
  // Index buffers count from 0 on their own, although four vertex slots exist by now.
  EXPECT_EQ(pool->CreatePoolIndexBuffer(6), 0);
  EXPECT_EQ(pool->CreatePoolIndexBuffer(6), 1);
}

// Whole-buffer copies and replacing locks leave the device no CPU copy of the bytes; a copy of part of
// a buffer keeps the rest, so it goes through the copy. The bytes arrive either way.
TEST_F(BufferPoolTest, WholeFillsKeepNoCpuCopy) {
  struct Case {
    const char* what;
    uint32_t bytes;  // 0: LockVerticesToReplace
    bool copyKept;
  };
  const Case cases[] = {{"whole copy", 72, false}, {"longer copy", 1000, false}, {"replace", 0, false},
                        {"part copy", 36, true}};
  for (const Case& c : cases) {
    int slot = -1;
    pool->CreatePoolVertexBuffer(slot, kFvfLit, 2);  // 72 bytes
    uint8_t bytes[1000];
    // The first 72 values run from 1 to 214 without a 0, so a written byte can't be mistaken for
    // an untouched one.
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = uint8_t(i * 3 + 1);
    if (c.bytes > 0) {
      pool->CopyVertices(slot, bytes, c.bytes);
    } else {
      uint8_t* p = pool->LockVerticesToReplace(slot);
      ASSERT_TRUE(p) << c.what;
      std::memcpy(p, bytes, 72);
      pool->UnlockVertices(slot);
    }
    const auto* gl = static_cast<gfx::GlVertexBuffer*>(pool->vertexSlots[size_t(slot)].buffer);
    // Asked before the LockVertices below, so the answer reflects the fill alone.
    EXPECT_EQ(gl->HasCopy(), c.copyKept) << c.what;
    const uint8_t* p = pool->LockVertices(slot);
    ASSERT_TRUE(p) << c.what;
    // The part copy writes 36 bytes and expects zeros in the other 36; the 1000-byte copy is cut
    // to 72.
    const uint32_t written = c.bytes == 0 ? 72 : std::min<uint32_t>(c.bytes, 72);
    for (uint32_t i = 0; i < 72; ++i) ASSERT_EQ(p[i], i < written ? bytes[i] : 0) << c.what << " byte " << i;
    pool->UnlockVertices(slot);
  }
}

TEST_F(BufferPoolTest, CopyLockAndSelect) {
  int slot = -1;
  pool->CreatePoolVertexBuffer(slot, kFvfLit, 2);
  const uint8_t bytes[72] = {1, 2, 3};
  pool->CopyVertices(slot, bytes, 1000);  // more than the buffer holds: cut to its size
  uint8_t* p = pool->LockVertices(slot);
  ASSERT_TRUE(p);
  EXPECT_EQ(p[2], 3);
  pool->UnlockVertices(slot);
  const int ib = pool->CreatePoolIndexBuffer(3);
  const uint16_t idx[3] = {0, 1, 1};
  pool->CopyIndices(ib, idx, sizeof idx);
  EXPECT_EQ(pool->LockIndices(ib)[1], 1);
  pool->UnlockIndices(ib);

  pool->UseVertexBuffer(slot);
  uint32_t fvf = 0;
  device->GetVertexShader(&fvf);
  EXPECT_EQ(fvf, kFvfLit);
  // Indexes that are not slots are ignored.
  for (int bad : {-1, 5, 10000}) {
    // One slot of each kind exists, so 5 is as much out of range as 10000.
    EXPECT_EQ(pool->LockVertices(bad), nullptr);
    EXPECT_EQ(pool->LockIndices(bad), nullptr);
    pool->UseVertexBuffer(bad);
    pool->CopyVertices(bad, bytes, 4);
  }
  device->GetVertexShader(&fvf);
  EXPECT_EQ(fvf, kFvfLit);
}

TEST_F(BufferPoolTest, ScreenQuadMapsViewportFractions) {
  int slot = -1;
  pool->CreatePoolVertexBuffer(slot, kFvfScreen, 4);
  ScreenVertex init[4] = {};
  for (ScreenVertex& v : init) v.z = 0.99f, v.rhw = 1.0f;
  pool->CopyVertices(slot, init, sizeof init);
  // Left, top, width and height are fractions: x runs from 0.25 * 200 = 50 to 0.75 * 200 = 150, y
  // from 50 to 75.
  pool->FillScreenQuad(slot, 0.25f, 0.5f, 0.5f, 0.25f, 0xFF102030, 0, 0, 1, 1);
  const auto* q = reinterpret_cast<const ScreenVertex*>(pool->LockVertices(slot));
  ASSERT_TRUE(q);
  // Bottom-left, top-left, bottom-right, top-right over the 200 x 100 viewport.
  const float want[4][4] = {{50, 75, 0, 1}, {50, 50, 0, 0}, {150, 75, 1, 1}, {150, 50, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(q[i].x, want[i][0]) << i;
    EXPECT_FLOAT_EQ(q[i].y, want[i][1]) << i;
    EXPECT_FLOAT_EQ(q[i].u, want[i][2]) << i;
    EXPECT_FLOAT_EQ(q[i].v, want[i][3]) << i;
    EXPECT_EQ(q[i].color, 0xFF102030u);
    EXPECT_FLOAT_EQ(q[i].z, 0.99f);  // kept
    EXPECT_FLOAT_EQ(q[i].rhw, 1.0f);
  }
  pool->UnlockVertices(slot);
}

TEST_F(BufferPoolTest, WithoutADeviceSlotsHaveNoBuffers) {
  BufferPool empty;
  int slot = -1;
  empty.CreatePoolVertexBuffer(slot, kFvfScreen, 4);
  EXPECT_EQ(slot, 0);
  EXPECT_FALSE(empty.vertexSlots[0].created);
  EXPECT_EQ(empty.LockVertices(slot), nullptr);
  // Passes by returning: there is no buffer to write to.
  empty.FillScreenQuad(slot, 0, 0, 1, 1, 0, 0, 0, 1, 1);
}

}  // namespace
}  // namespace media
