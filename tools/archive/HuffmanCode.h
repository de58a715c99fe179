// HuffmanCode: code lengths from symbol frequencies, limited to a maximum length, and the canonical codes
// the RAR 2.0 decoder derives from those lengths (shorter codes first, equal lengths in symbol order).
#pragma once

#include <cstdint>

namespace archive {

constexpr uint32_t kMaxCodeLength = 15;

// lengths[i] = 0 for symbols that never occur. When only one symbol occurs a second one gets a code too,
// so every code is a complete prefix code.
void BuildCodeLengths(const uint32_t* frequencies, uint32_t count, uint32_t maxLength, uint8_t* lengths);

// codes[i] holds the code of symbol i in its low lengths[i] bits.
void AssignCanonicalCodes(const uint8_t* lengths, uint32_t count, uint16_t* codes);

}  // namespace archive
