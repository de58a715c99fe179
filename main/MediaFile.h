// MediaFile: a world archive from disk that stands in for the built-in one ("MediaData" 453) for a run.
//
// Load reads the file whole and tries it as the saver would use it: the archive header, every entry's
// header, and every entry unpacked with its checksum. Only a file that passes is installed, as a
// resource set that answers for the world archive and hands every other lookup to the set it was made
// over (the built-in one), so a damaged file is refused before any window opens instead of showing a
// broken world.
// The bytes live as long as the object; main keeps it for the whole run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Resources.h"

namespace glenmoor {

class MediaFile final : public platform::ResourceSet {
 public:
  static constexpr int kWorldArchive = 453;

  // `others` answers every lookup but the world archive's; it must outlive this object.
  explicit MediaFile(const platform::ResourceSet& others) : others_(others) {}

  // False with *error (the reason, without the file's name) when the file is not a readable archive.
  bool Load(const std::string& path, std::string* error);
  std::span<const uint8_t> Find(std::string_view type, int id) const override;

 private:
  const platform::ResourceSet& others_;
  std::vector<uint8_t> bytes_;
};

}  // namespace glenmoor
