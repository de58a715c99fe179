// Crc32: the reflected CRC-32 of zip and PNG (polynomial 0xEDB88320, register preset to all ones, final
// complement), which archive entries and archive headers carry.
//
// Pure function over caller memory; the tables are compile-time constants, so there is nothing to set up
// and nothing shared that changes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

// The CRC of size bytes. A running CRC continues over several pieces by passing the previous result back
// as crc: Crc32(b, nb, Crc32(a, na)) equals the CRC of a followed by b.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

}  // namespace media
