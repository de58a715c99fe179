// Vertex and index buffer locks on a real headless device: a whole-buffer discard lock leaves no CPU
// copy behind yet puts its bytes in the GL buffer, an ordinary lock afterwards sees them, and a buffer
// once locked the ordinary way keeps its copy.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gfx/GlBuffers.h"
#include "gfx/GlDeviceImpl.h"
#include "tests/support/HeadlessDevice.h"

namespace {

using namespace gfx;
using testsupport::HeadlessDevice;

constexpr uint32_t kLength = 64;

// The bytes GL holds for a buffer, read straight from the buffer object.
std::vector<uint8_t> GlBytes(Device* device, GLuint name) {
  auto* gl = static_cast<GlDevice*>(device);
  gl->MakeCurrent();
  std::vector<uint8_t> bytes(kLength, 0xEE);
  gl->core.gl.BindBuffer(GL_ARRAY_BUFFER, name);
  gl->core.gl.GetBufferSubData(GL_ARRAY_BUFFER, 0, kLength, bytes.data());
  gl->core.gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  return bytes;
}

std::vector<uint8_t> Pattern(uint8_t seed) {
  std::vector<uint8_t> bytes(kLength);
  for (uint32_t i = 0; i < kLength; ++i) bytes[i] = uint8_t(seed + i * 7);
  return bytes;
}

class BufferLock : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_ = HeadlessDevice::Create({.width = 16, .height = 16});
    ASSERT_TRUE(headless_) << HeadlessDevice::LastError();
    device = headless_->device();
  }
  GlVertexBuffer* MakeVertexBuffer() {
    VertexBuffer* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(kLength, 0, Fvf::Xyz, Pool::Managed, &vb), S_OK);
    buffers_.emplace_back(vb);
    return static_cast<GlVertexBuffer*>(vb);
  }
  void Write(VertexBuffer* vb, uint32_t offset, uint32_t size, uint32_t flags, const std::vector<uint8_t>& bytes) {
    uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(offset, size, &p, flags), S_OK);
    std::memcpy(p, bytes.data() + offset, size == 0 ? kLength - offset : size);
    ASSERT_EQ(vb->Unlock(), S_OK);
  }
  void TearDown() override {
    for (VertexBuffer* b : buffers_) b->Release();
  }

  Device* device = nullptr;

 private:
  std::unique_ptr<HeadlessDevice> headless_;
  std::vector<VertexBuffer*> buffers_;
};

TEST_F(BufferLock, WholeDiscardLeavesNoCopyAndFillsTheGlBuffer) {
  GlVertexBuffer* vb = MakeVertexBuffer();
  ASSERT_TRUE(vb->HasCopy());  // made zeroed, and lockable the ordinary way at once
  const std::vector<uint8_t> bytes = Pattern(3);
  Write(vb, 0, 0, Lock::Discard, bytes);
  EXPECT_FALSE(vb->HasCopy());
  EXPECT_EQ(GlBytes(device, vb->name()), bytes);
}

TEST_F(BufferLock, OrdinaryLockAfterDiscardSeesTheBytesAndKeepsItsCopy) {
  GlVertexBuffer* vb = MakeVertexBuffer();
  const std::vector<uint8_t> first = Pattern(11);
  Write(vb, 0, 0, Lock::Discard, first);
  uint8_t* p = nullptr;
  ASSERT_EQ(vb->Lock(8, 16, &p, 0), S_OK);
  EXPECT_EQ(std::memcmp(p, first.data() + 8, 16), 0);
  std::memset(p, 0x5A, 16);
  ASSERT_EQ(vb->Unlock(), S_OK);
  std::vector<uint8_t> expected = first;
  std::memset(expected.data() + 8, 0x5A, 16);
  EXPECT_EQ(GlBytes(device, vb->name()), expected);
  EXPECT_TRUE(vb->HasCopy());
  // From now on a discard lock writes through the copy, which stays.
  const std::vector<uint8_t> second = Pattern(40);
  Write(vb, 0, 0, Lock::Discard, second);
  EXPECT_TRUE(vb->HasCopy());
  EXPECT_EQ(GlBytes(device, vb->name()), second);
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), S_OK);
  EXPECT_EQ(std::memcmp(p, second.data(), kLength), 0);
  ASSERT_EQ(vb->Unlock(), S_OK);
}

// Discard locks that do not cover the whole buffer, or that meet another one holding the staging
// area, take the ordinary way: the copy stays and the bytes arrive all the same.
TEST_F(BufferLock, DiscardOfPartOrDuringAnotherKeepsTheCopy) {
  struct Case {
    uint32_t offset, size;
  };
  for (const Case c : {Case{0, kLength / 2}, Case{4, 0}}) {
    GlVertexBuffer* vb = MakeVertexBuffer();
    const std::vector<uint8_t> bytes = Pattern(uint8_t(c.offset + c.size));
    Write(vb, c.offset, c.size, Lock::Discard, bytes);
    EXPECT_TRUE(vb->HasCopy()) << c.offset << " " << c.size;
    std::vector<uint8_t> expected(kLength, 0);
    const uint32_t size = c.size == 0 ? kLength - c.offset : c.size;
    std::memcpy(expected.data() + c.offset, bytes.data() + c.offset, size);
    EXPECT_EQ(GlBytes(device, vb->name()), expected) << c.offset << " " << c.size;
  }

  GlVertexBuffer* a = MakeVertexBuffer();
  GlVertexBuffer* b = MakeVertexBuffer();
  const std::vector<uint8_t> bytesA = Pattern(1), bytesB = Pattern(99);
  uint8_t *pa = nullptr, *pb = nullptr;
  ASSERT_EQ(a->Lock(0, 0, &pa, Lock::Discard), S_OK);
  ASSERT_EQ(b->Lock(0, 0, &pb, Lock::Discard), S_OK);
  EXPECT_NE(pa, pb);
  std::memcpy(pa, bytesA.data(), kLength);
  std::memcpy(pb, bytesB.data(), kLength);
  ASSERT_EQ(b->Unlock(), S_OK);
  ASSERT_EQ(a->Unlock(), S_OK);
  EXPECT_FALSE(a->HasCopy());
  EXPECT_TRUE(b->HasCopy());
  EXPECT_EQ(GlBytes(device, a->name()), bytesA);
  EXPECT_EQ(GlBytes(device, b->name()), bytesB);
}

}  // namespace
