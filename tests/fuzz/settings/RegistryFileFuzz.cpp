// Any bytes as a registry file: parsing never fails, and what we write back reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::RegistryDocument doc = platform::RegistryDocument::Parse(text);
  const std::string once = doc.Serialize();
  const std::string twice = platform::RegistryDocument::Parse(once).Serialize();
  if (once != twice) std::abort();
  return 0;
}
