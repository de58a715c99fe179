// ByteReader: bounds-checked little-endian reads over a world file's image.
//
// Every read past the end fails and leaves the reader failed for good, so a reader can parse a whole
// record and check ok() once. Strings are zero-terminated; a string without its terminator fails.
// Never allocates, never reads outside the span.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace world {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  size_t offset() const { return offset_; }
  size_t remaining() const { return ok_ ? bytes_.size() - offset_ : 0; }
  // True when n more bytes can be read; a reader checks counts against this before trusting them.
  bool Has(uint64_t n) const { return ok_ && n <= bytes_.size() - offset_; }

  uint8_t U8() { return Read<uint8_t>(); }
  uint16_t U16() { return Read<uint16_t>(); }
  uint32_t U32() { return Read<uint32_t>(); }
  int32_t I32() { return Read<int32_t>(); }
  float F32() { return Read<float>(); }

  // The string up to its terminator (the terminator is consumed, not returned).
  std::string_view String() {
    if (!ok_) return {};
    const void* end = std::memchr(bytes_.data() + offset_, 0, bytes_.size() - offset_);
    if (!end) {
      ok_ = false;
      return {};
    }
    size_t length = static_cast<const uint8_t*>(end) - (bytes_.data() + offset_);
    std::string_view s(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
    offset_ += length + 1;
    return s;
  }

  bool Skip(uint64_t n) {
    if (!Has(n)) {
      ok_ = false;
      return false;
    }
    offset_ += size_t(n);
    return true;
  }

 private:
  template <typename T>
  T Read() {
    T value{};
    if (!Has(sizeof(T))) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, bytes_.data() + offset_, sizeof(T));
    offset_ += sizeof(T);
    return value;
  }

  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
  bool ok_ = true;
};

}  // namespace world
