// Any bytes as an archive: every entry is walked and unpacked, and lookups by name run over the same
// blob, as the loaders and the archive tool do.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/ArchiveReader.h"
#include "media/MediaArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  media::ResourceBlob blob{data, uint32_t(size), 0};
  media::ArchiveReader reader(blob);
  std::string firstName;
  if (reader.Open()) {
    media::ArchiveEntry e;
    while (reader.Next(&e) == media::WalkResult::Entry) {
      if (firstName.empty()) firstName = std::string(e.name);
      uint8_t* out = nullptr;
      uint32_t written = 0;
      if (media::ArchiveReader::Plausible(e)) out = static_cast<uint8_t*>(std::malloc(e.unpackedSize + 1));
      reader.Unpack(e, out, out ? &written : nullptr);
      if (out != nullptr && written > e.unpackedSize) std::abort();
      std::free(out);
    }
  }
  for (const char* path : {firstName.c_str(), "Data/Cam_Tracks.evd", "missing"}) {
    media::ResourceBlob lookup{data, uint32_t(size), 0};
    uint8_t* out = nullptr;
    uint32_t outSize = 7;
    const int ok = media::ExtractEntry(&out, &outSize, path, &lookup, "pw");
    if (!ok && (out != nullptr || outSize != 0)) std::abort();
    if (lookup.offset > size) std::abort();
    std::free(out);
  }
  return 0;
}
