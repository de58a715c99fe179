#include "media/ResourceBlob.h"

#include <limits>

#include "platform/Resources.h"

namespace media {

void LoadResourceBlob(const platform::ResourceSet& resources, ResourceBlob* blob, int resourceId) {
  *blob = ResourceBlob{};
  const std::span<const uint8_t> bytes = resources.Find("MediaData", resourceId);
  // Sizes are 32-bit throughout the archive format; a larger resource cannot be an archive of ours.
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return;
  blob->data = bytes.data();
  blob->size = uint32_t(bytes.size());
}

}  // namespace media
