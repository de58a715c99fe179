#include "media/ArchiveReader.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "media/Crc32.h"

namespace media {

namespace {

// The most bytes one bit of a compressed stream can stand for: a one-bit code repeating the longest match.
constexpr uint64_t kMaxExpansionPerBit = 260;

}  // namespace

const char* UnpackResultText(UnpackResult result) {
  switch (result) {
    case UnpackResult::Ok: return "ok";
    case UnpackResult::BadVersion: return "unsupported unpack version";
    case UnpackResult::Encrypted: return "encrypted";
    case UnpackResult::Truncated: return "packed data missing or truncated";
    case UnpackResult::WrongSize: return "wrong unpacked size";
    case UnpackResult::CrcMismatch: return "CRC mismatch";
  }
  return "?";
}

bool ArchiveReader::Open() {
  if (!walk_.ReadArchiveHeader()) return false;
  // Zeroed once here, so even a first entry that claims to continue an earlier one reads a defined window.
  window_.reset(static_cast<uint8_t*>(std::calloc(RarDecoder::kWindowSize, 1)));
  decoder_.reset(new (std::nothrow) RarDecoder);
  return window_ != nullptr && decoder_ != nullptr;
}

bool ArchiveReader::Plausible(const ArchiveEntry& entry) {
  if (!entry.dataInBlob) return false;
  if (entry.method == kMethodStored) return entry.unpackedSize <= entry.packedSize;
  return entry.unpackedSize <= uint64_t(entry.packedSize) * 8 * kMaxExpansionPerBit;
}

UnpackResult ArchiveReader::Unpack(const ArchiveEntry& entry, uint8_t* out, uint32_t* written) {
  if (entry.unpackVersion < kOldestUnpackVersion || entry.unpackVersion > kNewestUnpackVersion)
    return UnpackResult::BadVersion;
  if (entry.IsEncrypted()) return UnpackResult::Encrypted;
  if (!Plausible(entry)) return UnpackResult::Truncated;
  const uint8_t* data = blob_.data + entry.dataStart;
  if (entry.method == kMethodStored) {
    // A stored entry never enters the window: the next solid entry continues the one before it.
    if (out == nullptr) return UnpackResult::Ok;
    const uint32_t n = std::min(entry.unpackedSize, entry.packedSize);
    if (n > 0) std::memcpy(out, data, n);
    *written = n;
  } else {
    decoder_->Decompress(window_.get(), std::span<const uint8_t>(data, entry.packedSize), entry.unpackedSize,
                         entry.IsSolid(), out, written);
    if (out == nullptr) return UnpackResult::Ok;
  }
  if (*written != entry.unpackedSize) return UnpackResult::WrongSize;
  if (Crc32(out, entry.unpackedSize) != entry.fileCrc) return UnpackResult::CrcMismatch;
  return UnpackResult::Ok;
}

}  // namespace media
