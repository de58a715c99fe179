/*
 * Builds the archive by appending little-endian fields to the output vector. Each header is begun
 * with a zero CRC, filled in, and sealed once its last byte is in place. One encoder lives through
 * the loop over the entries, and its state after one entry helps decide whether the next may be
 * solid.
 */
#include "tools/archive/ArchiveWriter.h"

#include <memory>

#include "media/ArchiveWalk.h"
#include "media/Crc32.h"
#include "tools/archive/RarEncoder.h"

namespace archive {

namespace {

constexpr uint8_t kHostWin32 = 2;  // names use '\' between folders
constexpr uint32_t kArchiveAttribute = 0x20;
constexpr uint16_t kDictionary1M = 0x0080;
constexpr uint16_t kEndBlockFlags = 0x4000;
constexpr uint8_t kUnpackVersion = 20;
// The 16-bit header size field counts the fixed part and the name together, so the name gets what
// the fixed part leaves.
constexpr size_t kMaxNameSize = 0xFFFF - media::kFileHeaderSize;

void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A header's CRC field holds the low half of the CRC-32 of everything after the field.
void SealHeader(std::vector<uint8_t>* out, size_t start) {
  // The range runs to the current end of out, so a header must be sealed before anything that
  // follows it is appended.
  const uint32_t crc = media::Crc32(out->data() + start + 2, out->size() - start - 2);
  (*out)[start] = uint8_t(crc);
  (*out)[start + 1] = uint8_t(crc >> 8);
}

}  // namespace

std::string WriteArchive(const std::vector<PackEntry>& entries, const PackOptions& options, std::vector<uint8_t>* out) {
  // These checks come before the first append, so a refusal here leaves out as it was.
  if (options.method < 0 || options.method > 5) return "method must be 0 to 5";
  for (const PackEntry& e : entries) {
    if (e.name.empty()) return "an entry has an empty name";
    if (e.name.size() > kMaxNameSize) return "name too long for the archive format: " + e.name.substr(0, 64) + "...";
    if (e.data.size() > 0xFFFFFFFFu) return "file too large for the archive format: " + e.name;
  }

  out->insert(out->end(), std::begin(media::kArchiveMarker), std::end(media::kArchiveMarker));
  size_t start = out->size();
  Put16(out, 0);
  out->push_back(media::kMainBlock);
  Put16(out, options.solid ? media::kSolidArchive : 0);
  Put16(out, media::kMainHeaderSize);
  Put16(out, 0);
  Put32(out, 0);
  SealHeader(out, start);

  std::unique_ptr<RarEncoder> encoder;
  if (options.method != 0) encoder = std::make_unique<RarEncoder>(options.method);
  std::vector<uint8_t> packed;
  // An entry continues the dictionary of the compressed entry right before it. Empty entries are stored
  // and start the chain afresh: some readers cannot follow a solid stream across an empty entry.
  bool continues = false;
  for (const PackEntry& e : entries) {
    const bool compress = encoder != nullptr && !e.data.empty();
    // With solid set, entries A, empty, B give A a fresh start, then the empty one clears
    // continues, so B starts fresh too; without the empty one B would build on A.
    const bool solidEntry = options.solid && compress && continues;
    packed.clear();
    if (compress) encoder->Encode(e.data.data(), e.data.size(), solidEntry, &packed);
    // Testing compress first also keeps a null encoder, as with method 0, from being used.
    continues = compress && encoder->CanContinue();
    const std::vector<uint8_t>& payload = compress ? packed : e.data;
    // Method 3 is written as kMethodStored + 3, while an empty entry stays at kMethodStored
    // whatever was asked for.
    const uint8_t method = uint8_t(media::kMethodStored + (compress ? options.method : 0));
    if (payload.size() > 0xFFFFFFFFu) return "packed data too large for the archive format: " + e.name;
    start = out->size();
    Put16(out, 0);
    out->push_back(media::kFileBlock);
    Put16(out, media::kLongBlock | kDictionary1M | (solidEntry ? media::kSolidEntry : 0));
    Put16(out, uint32_t(media::kFileHeaderSize + e.name.size()));
    Put32(out, uint32_t(payload.size()));
    Put32(out, uint32_t(e.data.size()));
    out->push_back(kHostWin32);
    Put32(out, media::Crc32(e.data.data(), e.data.size()));
    Put32(out, kFixedFileTime);
    out->push_back(kUnpackVersion);
    out->push_back(method);
    Put16(out, uint32_t(e.name.size()));
    Put32(out, kArchiveAttribute);
    out->insert(out->end(), e.name.begin(), e.name.end());
    SealHeader(out, start);
    out->insert(out->end(), payload.begin(), payload.end());
  }

  start = out->size();
  Put16(out, 0);
  out->push_back(media::kEndBlock);
  Put16(out, kEndBlockFlags);
  Put16(out, media::kBaseHeaderSize);
  SealHeader(out, start);
  return {};
}

}  // namespace archive
