// ArchiveAssets: the world readers' view of the world archive (resource 453) and the texture table.
//
// Extract unpacks one entry into the caller's buffer; LoadTexture unpacks an image and hands it to
// the texture table, which reports images it cannot use itself. The unpacked bytes never outlive
// the call that needed them.
#pragma once

#include "media/ResourceBlob.h"
#include "world/WorldAssets.h"

namespace scene {

class ArchiveAssets final : public world::WorldAssets {
 public:
  explicit ArchiveAssets(media::ResourceBlob* blob) : blob_(blob) {}
  bool Extract(std::string_view path, std::vector<uint8_t>* bytes) override;
  int LoadTexture(std::string_view folder, std::string_view name) override;

 private:
  media::ResourceBlob* blob_;
};

}  // namespace scene
