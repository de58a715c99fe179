// Any bytes as the default-settings resource: the parser and the lookups never misbehave.
#include <cstdint>
#include <string_view>

#include "platform/MessageBox.h"
#include "settings/SettingsDefaults.h"

namespace {
class Silent final : public platform::MessageBoxSink {
 public:
  int Show(uintptr_t, std::string_view, std::string_view, unsigned, platform::CodePage) override { return 1; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Silent silent;
  settings::SettingsDefaults d;
  d.boxes = &silent;
  d.Parse({data, size});
  for (const char* key : {"MW", "GammControl", "main_web_site_url", "ShowFPS"}) d.GetInt(key);
  return 0;
}
