// ByteWriter: little-endian, packed output for the world files.
//
// Every world file is a flat sequence of 8-, 16- and 32-bit values, IEEE floats and zero-terminated
// strings with no padding; this is the one place that lays them out. Floats are rounded from double
// here, once. Never fails: the bytes grow in memory and the caller writes them out.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace worldgen {

class ByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void F32(double v) {
    float f = float(v);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    U32(bits);
  }
  // The text and its terminating zero.
  void String(std::string_view s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    U8(0);
  }
  void Bytes(std::string_view s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace worldgen
