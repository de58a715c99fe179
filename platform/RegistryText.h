// RegistryText: the text form of the per-user registry, as a registry editor exports it.
//
// A "Windows Registry Editor Version 5.00" header, "[HKEY_CURRENT_USER\...]" sections and value lines
// such as "Name"=dword:0000000a, hex:01,02, hex(7):..., "text" or @=...; hex data may run over several
// lines, each but the last ending in a backslash. Keys and value names compare without regard to
// letter case; when a value is given twice, the later line counts. A line that cannot be read is
// ignored, never fatal.
//
// Two ways to use it: Parse reads every section (reading never fails), and EditRegistryText changes
// some values of one section in place, leaving every other byte of the text as it was: other
// sections, comments, blank lines, lines it cannot read and the file's line endings.
// Pure functions over strings: no files, no allocation beyond the results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

struct RegistryValue {
  std::string name;
  uint32_t type = kRegNone;
  std::vector<uint8_t> data;
};

struct RegistrySection {
  std::string path;  // "HKEY_CURRENT_USER\Software\..."
  std::vector<RegistryValue> values;
};

// The parsed file. Parsing never fails: what cannot be read is left out.
struct RegistryDocument {
  std::vector<RegistrySection> sections;

  static RegistryDocument Parse(std::string_view text);
  std::string Serialize() const;
  RegistrySection* Find(std::string_view path);
};

// `text` with each of `changes` set in section `sectionPath`: a value's last line in the section is
// replaced, a new value goes after the section's last value, a missing section is added at the end.
// Empty text becomes a whole new file with the header.
std::string EditRegistryText(std::string_view text, std::string_view sectionPath,
                             const std::vector<RegistryValue>& changes);

bool RegistryNamesEqual(std::string_view a, std::string_view b);

}  // namespace platform
