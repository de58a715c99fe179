/*
 * Keeps the user interface texts in one process-wide table. Load parses the resource bytes into
 * it, then looks up the two texts that live as globals, and Text answers later queries from the
 * same table, so Load has to run before either is used. Parse and Lookup agree on lower case,
 * which makes keys match in any letter case.
 */
#include "settings/LocalizationTable.h"

#include <cstdint>

#include "platform/Resources.h"

namespace settings {

std::string ConfigurationTitle;
std::array<std::string, 7> AboutLines;

namespace {

LocalizationTable& ProcessTable() {
  static LocalizationTable table;
  return table;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

// Replaces the previous contents by resetting the count; older strings beyond it are never
// consulted. A last line without a newline is still stored, and a final newline adds no empty
// line.
void LocalizationTable::Parse(std::span<const uint8_t> bytes) {
  count_ = 0;
  size_t cursor = 0;
  while (cursor < bytes.size()) {
    std::string line;
    while (cursor < bytes.size()) {
      const char c = char(bytes[cursor++]);
      if (c == '\n') break;
      if (c != '\r' && c != '\0') line.push_back(c);
    }
    // A key line is kept in lower case between its first and last characters.
    if (!line.empty() && line[0] == '#') {
      for (size_t i = 1; i + 1 < line.size(); ++i) line[i] = Lower(line[i]);
    }
    if (count_ < kCapacity) lines_[count_++] = std::move(line);
  }
}

std::string LocalizationTable::Lookup(std::string_view key) const {
  std::string wanted(key);
  for (char& c : wanted) c = Lower(c);
  // The last line cannot be a key: no text follows it.
  for (size_t i = 0; i + 1 < count_; ++i) {
    const std::string& line = lines_[i];
    if (line.empty() || line[0] != '#') continue;
    if (line.compare(1, wanted.size(), wanted) != 0 || line.size() - 1 < wanted.size()) continue;
    // The prefix matched, so this counts the leading '#' plus whatever follows the key. For key
    // "ok", "#ok#" gives 4 - 2 = 2 and matches, while "#okay#" gives 4 and does not.
    const size_t difference = line.size() - wanted.size();
    if (difference <= 2) return lines_[i + 1];
  }
  return {};
}

std::array<std::string, 7> SplitAboutText(std::string_view text) {
  std::array<std::string, 7> lines;
  size_t current = 0;
  for (char c : text) {
    if (c == '%' && current + 1 < lines.size()) {
      ++current;
    } else {
      lines[current].push_back(c);
    }
  }
  return lines;
}

void LocalizationTable::Load(const platform::ResourceSet& resources) {
  LocalizationTable& table = ProcessTable();
  table.Parse(resources.Find("CustomData", 489));
  ConfigurationTitle = table.Lookup("screensaver_configuration");
  AboutLines = SplitAboutText(table.Lookup("about_window_text"));
}

std::string LocalizationTable::Text(std::string_view key) { return ProcessTable().Lookup(key); }

}  // namespace settings
