// Any bytes as a registry file: parsing never fails, what we write back reads back the same, and an
// edit of our key always reads back with the value set, and changes nothing when made a second time.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/RegistryText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::RegistryDocument doc = platform::RegistryDocument::Parse(text);
  const std::string once = doc.Serialize();
  const std::string twice = platform::RegistryDocument::Parse(once).Serialize();
  if (once != twice) std::abort();

  constexpr std::string_view kSection = "HKEY_CURRENT_USER\\Software\\Fuzz";
  const std::vector<platform::RegistryValue> change = {{"Width", platform::kRegDword, {0x00, 0x04, 0x00, 0x00}}};
  const std::string edited = platform::EditRegistryText(text, kSection, change);
  platform::RegistryDocument after = platform::RegistryDocument::Parse(edited);
  const platform::RegistrySection* section = after.Find(kSection);
  if (section == nullptr) std::abort();
  bool found = false;
  for (const platform::RegistryValue& v : section->values) {
    if (platform::RegistryNamesEqual(v.name, "Width")) found = v.type == change[0].type && v.data == change[0].data;
  }
  if (!found) std::abort();
  if (platform::EditRegistryText(edited, kSection, change) != edited) std::abort();
  return 0;
}
