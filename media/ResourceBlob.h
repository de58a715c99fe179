// ResourceBlob: the bytes of one "MediaData" resource, mapped in place, and the read position of the
// archive walk over them.
//
// The bytes belong to the executable's image and live as long as the process: a blob is never freed and
// never copied. An empty blob is {nullptr, 0, 0}; every lookup in it fails.
#pragma once

#include <cstdint>

#include "platform/Resources.h"

namespace media {

struct ResourceBlob {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t offset = 0;  // where the last archive walk stopped; every lookup starts again at 0
};

// Fills blob with the "MediaData" resource of that id in resources, or leaves it empty when there is none.
void LoadResourceBlob(const platform::ResourceSet& resources, ResourceBlob* blob, int resourceId);

}  // namespace media
