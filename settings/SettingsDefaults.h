// SettingsDefaults: the factory defaults resource ("CustomData" 512, def_settings.txt) parsed into an
// ordered key/value table, and its conversion into DefaultSettings.
//
// Call order (by the application object's constructor, before any window exists):
// LoadDefaultSettings, ApplyNamedDefaults, then the caller copies DefaultSettings. A line without "="
// and a key the table lacks are reported with a message box (no owner, Windows-1251 texts) to the
// table's sink and never stop anything; a key the table lacks keeps its built-in value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/MessageBox.h"
#include "settings/SaverSettings.h"

namespace settings {

class SettingsDefaults {
 public:
  static constexpr size_t kCapacity = 100;

  struct Entry {
    std::string key;
    std::string value;
  };

  // Parses the resource text; entries past the capacity are dropped.
  void Parse(std::span<const uint8_t> text);
  // The value of the first entry whose key equals `key` ignoring the case of A-Z; when none does, the
  // not-found box is shown and the result is null.
  const std::string* Find(std::string_view key) const;
  // "true" 1, "false" 0 (lower case only), else the leading decimal integer (0 without digits).
  // `found` tells whether the key was there.
  int32_t GetInt(std::string_view key, bool* found = nullptr) const;

  size_t count() const { return count_; }
  const Entry& entry(size_t i) const { return entries_[i]; }

  // Where the format and not-found boxes go.
  platform::MessageBoxSink* boxes = &platform::SystemMessageBoxes();

 private:
  std::array<Entry, kCapacity> entries_{};
  size_t count_ = 0;
};

// The defaults table of the process (filled by LoadDefaultSettings).
SettingsDefaults& Defaults();

// Parses resource "CustomData" 512 into Defaults() and takes WebSiteUrl from it. Both report to
// `boxes` for the length of the call.
void LoadDefaultSettings(platform::MessageBoxSink& boxes);
// Fills DefaultSettings and UseMoreGrassDefault from Defaults().
void ApplyNamedDefaults(platform::MessageBoxSink& boxes);

// The value text rules of GetInt, on their own.
int32_t ValueToInt(std::string_view value);

}  // namespace settings
