/*
 * Steps through the blocks of an archive in memory and turns file headers into ArchiveEntry
 * records. ReadArchiveHeader sets blob_.offset to the first block, and each Next starts from where
 * that offset was left. The offset is the walk's only position and lives in the caller's blob, so
 * nothing else may move it between calls. It is clamped to the blob's size, which the size checks
 * rely on.
 */
#include "media/ArchiveWalk.h"

#include <cstring>

namespace media {

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would overflow
// an int.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

char MatchKey(char c) {
  if (c == '\\' || c == '/') return '_';
  if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
  return c;
}

}  // namespace

bool ArchiveWalk::ReadArchiveHeader() {
  blob_.offset = 0;
  archiveFlags_ = 0;
  // At least 7 + 13 = 20 bytes, so the fixed fields read below are inside the blob.
  if (blob_.data == nullptr || blob_.size < sizeof(kArchiveMarker) + kMainHeaderSize) return false;
  if (std::memcmp(blob_.data, kArchiveMarker, sizeof(kArchiveMarker)) != 0) return false;
  const uint8_t* main = blob_.data + sizeof(kArchiveMarker);
  archiveFlags_ = U16(main + 3);
  // A main header that claims to be shorter than its fixed part still occupies the fixed part.
  uint64_t next = uint64_t(sizeof(kArchiveMarker)) + kMainHeaderSize;
  const uint16_t headerSize = U16(main + 5);
  // A header size of 20 puts the first block at 7 + 20 = 27; one of 5 still gives 20.
  if (headerSize > kMainHeaderSize) next += headerSize - kMainHeaderSize;
  blob_.offset = next > blob_.size ? blob_.size : uint32_t(next);
  return true;
}

WalkResult ArchiveWalk::Next(ArchiveEntry* entry) {
  for (;;) {
    const uint32_t start = blob_.offset;
    // The subtraction cannot wrap, as the offset never exceeds the size. The 32 bytes it
    // guarantees cover the fixed fields read below, whatever the block type.
    if (blob_.size - start < kFileHeaderSize) return WalkResult::End;
    const uint8_t* h = blob_.data + start;
    const uint8_t type = h[2];
    const uint16_t flags = U16(h + 3);
    const uint16_t headerSize = U16(h + 5);
    // A size of 0 would otherwise leave the walk on the same block for ever.
    if (headerSize < kBaseHeaderSize) return WalkResult::Corrupt;
    // 64-bit sums: a header may claim up to 4 GiB of data, which must not wrap back into the blob.
    uint64_t next = uint64_t(start) + headerSize;
    if (flags & kLongBlock) next += U32(h + 7);
    if (next <= start) return WalkResult::Corrupt;
    if (type == kOldSubBlock && oldSubBlocks_ == OldSubBlocks::EndTheWalk) return WalkResult::Corrupt;
    // Moved before the entry is decoded, so the caller can skip an entry's data by just calling
    // Next again.
    blob_.offset = next > blob_.size ? blob_.size : uint32_t(next);
    if (type != kFileBlock) continue;

    ArchiveEntry e;
    e.blockStart = start;
    e.flags = flags;
    e.headerSize = headerSize;
    e.packedSize = U32(h + 7);
    e.unpackedSize = U32(h + 11);
    e.hostOs = h[15];
    e.fileCrc = U32(h + 16);
    e.fileTime = U32(h + 20);
    e.unpackVersion = h[24];
    e.method = h[25];
    e.nameSize = U16(h + 26);
    e.attributes = U32(h + 28);
    // The name must lie inside both the header and the blob; the packed data follows the header.
    if (uint64_t(kFileHeaderSize) + e.nameSize > headerSize) return WalkResult::Corrupt;
    if (uint64_t(start) + kFileHeaderSize + e.nameSize > blob_.size) return WalkResult::Corrupt;
    const char* name = reinterpret_cast<const char*>(h + kFileHeaderSize);
    const void* nul = std::memchr(name, 0, e.nameSize);
    e.name = std::string_view(name, nul ? size_t(static_cast<const char*>(nul) - name) : e.nameSize);
    const uint64_t dataStart = uint64_t(start) + headerSize;
    e.dataStart = dataStart > blob_.size ? blob_.size : uint32_t(dataStart);
    // Tested on the unclamped 64-bit sum; dataStart may be used for reading only when this is
    // true.
    e.dataInBlob = dataStart + e.packedSize <= blob_.size;
    *entry = e;
    return WalkResult::Entry;
  }
}

// "a/b" and "A\B" both compare as "A_B". A real '_' has the same key as a separator, so "a_b"
// matches them too.
bool EntryNameMatches(std::string_view stored, std::string_view requested) {
  if (stored.size() != requested.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i)
    if (MatchKey(stored[i]) != MatchKey(requested[i])) return false;
  return true;
}

}  // namespace media
