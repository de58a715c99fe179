// WorldAssets: the world archive and the texture table as the world readers see them.
//
// The scene implements it over the media archive and the texture loader; tests implement it over a
// table in memory, so a missing or damaged file can be tried without an archive. Paths are archive
// paths (either separator, any letter case).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace world {

class WorldAssets {
 public:
  virtual ~WorldAssets() = default;
  // The unpacked bytes of one entry; false (and no bytes) when the entry is absent or unreadable.
  virtual bool Extract(std::string_view path, std::vector<uint8_t>* bytes) = 0;
  // Extracts folder + name and makes a texture of it; the texture table slot, or -1 when the image
  // is missing or cannot be loaded (the loader reports that itself).
  virtual int LoadTexture(std::string_view folder, std::string_view name) = 0;
  // Says that a texture LoadTexture just gave is drawn over much of every frame, so that it is
  // worth memory to sample it faster; a loader that cannot tell the difference ignores it.
  virtual void SampleOften(int texture) { (void)texture; }
};

}  // namespace world
