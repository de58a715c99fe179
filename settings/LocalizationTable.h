// LocalizationTable: every text of the user interface, from resource "CustomData" 489.
//
// The resource is a list of lines; a text is the line after its key line "#key#". Load reads it once,
// at the very start of the framework's start-up, and fills the two texts kept for the whole run:
// the configuration dialog's caption (which a second start also looks for, to refuse running beside an
// open dialog) and the seven lines of the About text. Texts are Windows-1252 bytes, unchanged.
// A missing resource leaves the table empty; a key no line matches gives an empty text; lines past
// the table's capacity are dropped, so a key line there is never found.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/Resources.h"

namespace settings {

extern std::string ConfigurationTitle;
extern std::array<std::string, 7> AboutLines;

class LocalizationTable {
 public:
  static constexpr size_t kCapacity = 200;

  // Reads resource "CustomData" 489 of resources into the process's table and fills the two globals
  // above.
  static void Load(const platform::ResourceSet& resources);
  // The text of a key (any letter case), from the process's table.
  static std::string Text(std::string_view key);

  // The same on a table of one's own (tests).
  void Parse(std::span<const uint8_t> bytes);
  std::string Lookup(std::string_view key) const;
  size_t count() const { return count_; }

 private:
  std::array<std::string, kCapacity> lines_{};
  size_t count_ = 0;
};

// Splits the About text at each "%" into seven lines; a "%" past the sixth is kept as text.
std::array<std::string, 7> SplitAboutText(std::string_view text);

}  // namespace settings
