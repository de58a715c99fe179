// ArchiveWalk: the block-by-block walk over a RAR 2.0 archive held in a ResourceBlob.
//
// Call ReadArchiveHeader once (marker and main header), then Next until it returns End or Corrupt. Each
// Next leaves blob.offset at the following block. File entries come back as ArchiveEntry records that
// point into the blob; nothing is copied and nothing is allocated. Header CRCs are not checked: a damaged
// entry is caught by the CRC of its unpacked bytes instead.
//
// Every position is checked against the blob before it is read, so a truncated or lying header ends the
// walk; it never reads outside the blob.
#pragma once

#include <cstdint>
#include <string_view>

#include "media/ResourceBlob.h"

namespace media {

constexpr uint8_t kArchiveMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint32_t kMainHeaderSize = 13;
constexpr uint32_t kBaseHeaderSize = 7;
constexpr uint32_t kFileHeaderSize = 32;

constexpr uint8_t kMainBlock = 0x73;
constexpr uint8_t kFileBlock = 0x74;
constexpr uint8_t kOldSubBlock = 0x77;
constexpr uint8_t kEndBlock = 0x7B;

constexpr uint16_t kSolidArchive = 0x0008;       // main header flag
constexpr uint16_t kEncryptedEntry = 0x0004;     // file header flags from here on
constexpr uint16_t kSolidEntry = 0x0010;
constexpr uint16_t kDictionaryMask = 0x00E0;
constexpr uint16_t kDirectoryEntry = 0x00E0;
constexpr uint16_t kLongBlock = 0x8000;          // an added data size follows the base header

constexpr uint8_t kMethodStored = 0x30;
constexpr uint8_t kOldestUnpackVersion = 13;
constexpr uint8_t kNewestUnpackVersion = 20;

struct ArchiveEntry {
  uint32_t blockStart = 0;
  uint16_t flags = 0;
  uint16_t headerSize = 0;
  uint32_t packedSize = 0;
  uint32_t unpackedSize = 0;
  uint8_t hostOs = 0;
  uint32_t fileCrc = 0;
  uint32_t fileTime = 0;
  uint8_t unpackVersion = 0;
  uint8_t method = 0;
  uint16_t nameSize = 0;
  uint32_t attributes = 0;
  // The stored name up to its first NUL (names with a Unicode part carry it after a NUL); it points
  // into the blob.
  std::string_view name;
  // Where the packed data starts and whether the blob holds all of it.
  uint32_t dataStart = 0;
  bool dataInBlob = false;

  bool IsDirectory() const { return (flags & kDictionaryMask) == kDirectoryEntry; }
  bool IsSolid() const { return (flags & kSolidEntry) != 0; }
  bool IsEncrypted() const { return (flags & kEncryptedEntry) != 0; }
};

enum class WalkResult {
  Entry,    // a file entry was read into the record
  End,      // the blob ends: fewer bytes remain than a file header needs
  Corrupt,  // a header that cannot be walked past, or (by the program's rules) an old-style sub-block
};

// What an old-style sub-block (type 0x77) does to the walk. The program's reader ends there; a general
// archiver steps over it, as over any other block, to reach the file entries after it.
enum class OldSubBlocks { EndTheWalk, StepOver };

class ArchiveWalk {
 public:
  explicit ArchiveWalk(ResourceBlob& blob, OldSubBlocks oldSubBlocks = OldSubBlocks::EndTheWalk)
      : blob_(blob), oldSubBlocks_(oldSubBlocks) {}

  // Starts at offset 0: checks the marker and steps over the main header. False when the blob is not an
  // archive or is too short for these.
  bool ReadArchiveHeader();
  uint16_t archiveFlags() const { return archiveFlags_; }
  bool solid() const { return (archiveFlags_ & kSolidArchive) != 0; }

  // The next file entry; blocks of other types are stepped over.
  WalkResult Next(ArchiveEntry* entry);

 private:
  ResourceBlob& blob_;
  OldSubBlocks oldSubBlocks_;
  uint16_t archiveFlags_ = 0;
};

// Whether a requested path names a stored entry: '\' and '/' are both turned into '_' and letters compare
// without regard to ASCII case, so either separator and any case find the entry.
bool EntryNameMatches(std::string_view stored, std::string_view requested);

}  // namespace media
