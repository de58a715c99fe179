// BitWriter: appends bit fields to a byte vector, most significant bit first, the order the RAR 2.0
// bit reader consumes them in.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

namespace archive {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}

  // The low `bits` bits of value (at most 24 at a time).
  void Write(uint32_t value, uint32_t bits) {
    assert(bits <= 24);
    if (bits == 0) return;
    buffer_ = (buffer_ << bits) | (value & ((1u << bits) - 1));
    count_ += bits;
    while (count_ >= 8) {
      count_ -= 8;
      out_->push_back(uint8_t(buffer_ >> count_));
    }
    buffer_ &= (uint64_t(1) << count_) - 1;
  }

  // Pads the last byte with zero bits.
  void Finish() {
    if (count_ > 0) Write(0, 8 - count_);
  }

  uint64_t BitCount() const { return uint64_t(out_->size()) * 8 + count_; }

 private:
  std::vector<uint8_t>* out_;
  uint64_t buffer_ = 0;
  uint32_t count_ = 0;
};

}  // namespace archive
