// ArchiveReader: walks an archive and unpacks its entries one after another, through one window and one
// decoder, so solid entries continue where the previous entry stopped.
//
// Open, then Next / Unpack in archive order. Unpack must see every entry of a solid archive up to the one
// wanted (with out null for the ones passed over); in a non-solid archive any entry may be unpacked alone.
// The reader owns the 1 MiB window and the decoder for its lifetime; out buffers belong to the caller.
// It allocates only in Open and never writes outside the caller's buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "media/ArchiveWalk.h"
#include "media/RarDecoder.h"
#include "media/ResourceBlob.h"

namespace media {

enum class UnpackResult {
  Ok,
  BadVersion,   // an unpack version other than 13 to 20
  Encrypted,    // enciphered entries are not supported
  Truncated,    // the blob does not hold the packed data the header claims, or no stream that short
                // could produce the unpacked size
  WrongSize,    // the stream ended short of, or ran past, the unpacked size
  CrcMismatch,
};

const char* UnpackResultText(UnpackResult result);

class ArchiveReader {
 public:
  explicit ArchiveReader(ResourceBlob& blob, OldSubBlocks oldSubBlocks = OldSubBlocks::EndTheWalk)
      : blob_(blob), walk_(blob, oldSubBlocks) {}

  // Reads the archive header and sets up the window. False when the blob is no archive or memory for the
  // window cannot be had.
  bool Open();
  bool solid() const { return walk_.solid(); }
  uint16_t archiveFlags() const { return walk_.archiveFlags(); }

  WalkResult Next(ArchiveEntry* entry) { return walk_.Next(entry); }

  // Whether the blob could hold an entry of this packed size that unpacks to its unpacked size; checked
  // before a caller allocates the unpacked size.
  static bool Plausible(const ArchiveEntry& entry);

  // Unpacks entry. With out (room for entry.unpackedSize bytes) the bytes are written there, *written
  // counts them and the CRC is checked; without it the entry only moves the window along.
  UnpackResult Unpack(const ArchiveEntry& entry, uint8_t* out, uint32_t* written);

 private:
  struct FreeWindow {
    void operator()(uint8_t* p) const { std::free(p); }
  };

  ResourceBlob& blob_;
  ArchiveWalk walk_;
  std::unique_ptr<uint8_t, FreeWindow> window_;
  std::unique_ptr<RarDecoder> decoder_;
};

}  // namespace media
