/*
 * Finds one entry by path in an archive and unpacks it into a new buffer. ExtractEntry walks from
 * the start on each call and stops at the first matching name. It returns 1 with a malloc'd buffer
 * that the caller must free, or 0 with null and size 0.
 */
#include "media/MediaArchive.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "media/ArchiveReader.h"

namespace media {

namespace {

constexpr size_t kPasswordCapacity = 255;

// The copy of the caller's password is wiped however the lookup ends.
class PasswordCopy {
 public:
  explicit PasswordCopy(const char* password) {
    // The zeroed last byte is never written, so a password of 255 or more characters is cut but
    // still terminated.
    if (password != nullptr) std::strncpy(text_, password, kPasswordCapacity);
  }
  // A plain memset just before the object dies could be optimised away.
  ~PasswordCopy() { explicit_bzero(text_, sizeof(text_)); }
  PasswordCopy(const PasswordCopy&) = delete;
  PasswordCopy& operator=(const PasswordCopy&) = delete;

 private:
  char text_[kPasswordCapacity + 1] = {};
};

int Fail(uint8_t** data, uint32_t* size, uint8_t* buffer) {
  // The buffer may still be null here, which free accepts.
  std::free(buffer);
  *data = nullptr;
  *size = 0;
  return 0;
}

}  // namespace

int ExtractEntry(uint8_t** data, uint32_t* size, const char* path, ResourceBlob* blob, const char* password) {
  *data = nullptr;
  *size = 0;
  const PasswordCopy passwordCopy(password);
  if (path == nullptr || blob == nullptr) return 0;
  const std::string_view wanted(path);

  ArchiveReader reader(*blob);
  if (!reader.Open()) return 0;
  // Stays null until the match, so Unpack only moves the window for the entries before it.
  uint8_t* buffer = nullptr;
  for (;;) {
    ArchiveEntry entry;
    if (reader.Next(&entry) != WalkResult::Entry) return Fail(data, size, buffer);
    const bool match = EntryNameMatches(entry.name, wanted);
    if (match) {
      // The header's sizes are checked against the blob before they decide how much to allocate.
      if (!ArchiveReader::Plausible(entry)) return Fail(data, size, buffer);
      buffer = static_cast<uint8_t*>(std::malloc(entry.unpackedSize > 0 ? entry.unpackedSize : 1));
      if (buffer == nullptr) return Fail(data, size, buffer);
      *size = 0;
    }
    // In a solid archive a failure in an earlier entry ends the lookup, since the wanted one
    // builds on it.
    if (match || reader.solid()) {
      if (reader.Unpack(entry, buffer, size) != UnpackResult::Ok) return Fail(data, size, buffer);
    }
    if (match) {
      *data = buffer;
      return 1;
    }
  }
}

}  // namespace media
