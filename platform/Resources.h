// Resources: the bytes the executable carries, found by (type, id) the way the resource script names them.
//
// The build embeds every file the script lists; BuiltInResources() is the table of those bytes, alive for
// the whole process. This library never names that table: the program's entry point (and each test,
// tool and benchmark that stands in for it) hands it to what reads resources (the application object,
// the world archive's blob, the interface's texts) and, for the default settings, the dialogs' pictures
// and the audio library's loader, to this layer with SetResourceSet before they look a resource up, so
// the platform layer links without the generated library. Tests hand in a set of their own, so a missing or damaged
// resource can be tried without rebuilding the program. A lookup never copies and never fails loudly:
// an absent resource is an empty span, and so is every lookup before a set has been handed in.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

struct EmbeddedResource {
  const char* type;
  int id;
  const unsigned char* begin;
  const unsigned char* end;
};

class ResourceSet {
 public:
  virtual ~ResourceSet() = default;
  virtual std::span<const uint8_t> Find(std::string_view type, int id) const = 0;
};

// A set over a fixed table; the table must outlive the set.
class EmbeddedResourceSet final : public ResourceSet {
 public:
  explicit EmbeddedResourceSet(std::span<const EmbeddedResource> table) : table_(table) {}
  std::span<const uint8_t> Find(std::string_view type, int id) const override;

 private:
  std::span<const EmbeddedResource> table_;
};

// The table the build embedded. Defined in the generated glenmoor_resources library, which only entry
// points link: nothing in a library below them calls it.
const ResourceSet& BuiltInResources();

// A set that holds nothing: what reads resources before it has been handed a set of its own.
const ResourceSet& NoResources();

// The set FindResource looks in from now on (nullptr: none). It must outlive the lookups.
void SetResourceSet(const ResourceSet* set);
std::span<const uint8_t> FindResource(std::string_view type, int id);

}  // namespace platform
