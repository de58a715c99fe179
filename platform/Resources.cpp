/*
 * Finds embedded bytes by searching a table in order, the first match winning, and passes
 * process-wide lookups on to the set handed in last. Spans point straight into the table's bytes.
 */
#include "platform/Resources.h"

#include <strings.h>

#include <string>

namespace platform {

namespace {
// Borrowed, not owned. It is a plain pointer without a lock, so set it before other threads look
// anything up.
const ResourceSet* handed = nullptr;
}

std::span<const uint8_t> EmbeddedResourceSet::Find(std::string_view type, int id) const {
  // Resource types compare without regard to case, as the resource compiler treats them.
  const std::string wanted(type);
  for (const EmbeddedResource& r : table_) {
    if (r.type != nullptr && r.id == id && strcasecmp(r.type, wanted.c_str()) == 0)
      return {reinterpret_cast<const uint8_t*>(r.begin), size_t(r.end - r.begin)};
  }
  return {};
}

const ResourceSet& NoResources() {
  static const EmbeddedResourceSet none{std::span<const EmbeddedResource>{}};
  return none;
}

void SetResourceSet(const ResourceSet* set) { handed = set; }

std::span<const uint8_t> FindResource(std::string_view type, int id) {
  return handed != nullptr ? handed->Find(type, id) : std::span<const uint8_t>{};
}

}  // namespace platform
