// Any bytes as the interface's text resource: the table keeps at most its capacity of lines, every
// lookup gives a line of the table (or nothing), and the About text splits into its seven lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/LocalizationTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static settings::LocalizationTable table;  // 200 lines of storage, reused as the program's one table is
  table.Parse({data, size});
  if (table.count() > settings::LocalizationTable::kCapacity) __builtin_trap();
  for (const char* key : {"screensaver_configuration", "about_window_text", "ok", "none", "samples", "about", ""}) {
    const std::string text = table.Lookup(key);
    if (text.size() > size) __builtin_trap();
    if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) __builtin_trap();
    const auto lines = settings::SplitAboutText(text);
    size_t kept = 0;
    for (const std::string& line : lines) kept += line.size();
    if (kept > text.size() || kept + 6 < text.size()) __builtin_trap();
  }
  return 0;
}
