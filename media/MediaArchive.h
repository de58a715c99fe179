// MediaArchive: finds one named entry of a RAR 2.0 archive held in a ResourceBlob and unpacks it into a
// fresh buffer.
//
// Loaders call LoadResourceBlob once, then ExtractEntry for each asset; on success they own the buffer
// and release it with std::free. A lookup walks the archive from its start every time (no index is
// kept), so the blob may be reused for any number of lookups. All working state, the 1 MiB window
// included, exists only during one call. Nothing is logged or shown: every failure is a 0 result, and
// the callers decide whether to skip the asset.
#pragma once

#include <cstdint>

#include "media/ResourceBlob.h"

namespace media {

// Unpacks the entry whose stored name matches path ('\' and '/' alike, letters in any case).
// Returns 1 with *data a std::malloc'd buffer of exactly the entry's unpacked size and *size that size;
// returns 0 with *data null and *size 0 when the blob is no archive, the entry is absent, its version or
// method cannot be unpacked, memory runs out, or its bytes fail the CRC. password may be null; it only
// matters for enciphered entries, which are refused.
int ExtractEntry(uint8_t** data, uint32_t* size, const char* path, ResourceBlob* blob, const char* password);

}  // namespace media
