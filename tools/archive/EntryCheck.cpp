/*
 * Recomputes header CRCs over byte ranges of the archive and tests whether an entry's version and
 * method can be unpacked.
 */
#include "tools/archive/EntryCheck.h"

#include <cstdio>

#include "media/Crc32.h"

namespace archive {

namespace {

uint16_t StoredCrc(const uint8_t* header) { return uint16_t(header[0] | (header[1] << 8)); }

bool CrcOver(const media::ResourceBlob& blob, uint64_t start, uint64_t end, uint16_t stored) {
  // A range shorter than the CRC field would make the size below wrap around to a huge number.
  if (end > blob.size || end < start + 2) return false;
  return uint16_t(media::Crc32(blob.data + start + 2, size_t(end - start - 2))) == stored;
}

}  // namespace

bool MainHeaderIntact(const media::ResourceBlob& blob) {
  const uint64_t start = sizeof(media::kArchiveMarker);
  if (blob.size < start + media::kMainHeaderSize) return false;
  return CrcOver(blob, start, start + media::kMainHeaderSize, StoredCrc(blob.data + start));
}

std::string HeaderDamage(const media::ResourceBlob& blob, const media::ArchiveEntry& e) {
  const uint64_t start = e.blockStart;
  const uint16_t stored = StoredCrc(blob.data + start);
  // A match over either range is enough; both are the same when nothing follows the name.
  if (CrcOver(blob, start, start + e.headerSize, stored) ||
      CrcOver(blob, start, start + media::kFileHeaderSize + e.nameSize, stored))
    return {};
  char text[64];
  std::snprintf(text, sizeof text, "damaged header (its CRC is %04x)", stored);
  return text;
}

std::string FormatProblem(const media::ArchiveEntry& e) {
  const bool storedCopy = e.method == media::kMethodStored;
  // With the range 13 to 20, a stored entry of version 15 passes, but a compressed one of version
  // 15 is refused.
  if (e.unpackVersion >= media::kOldestUnpackVersion && e.unpackVersion <= media::kNewestUnpackVersion &&
      (storedCopy || e.unpackVersion == media::kNewestUnpackVersion))
    return {};
  return "unsupported format version " + std::to_string(e.unpackVersion);
}

}  // namespace archive
