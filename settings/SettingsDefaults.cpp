/*
 * Turns the raw bytes of the defaults resource into a table of key/value strings, and that table
 * into the values of DefaultSettings, UseMoreGrassDefault and WebSiteUrl. One table serves the
 * whole process: LoadDefaultSettings fills it and has to run before ApplyNamedDefaults, which only
 * looks keys up. Each of the two lends its caller's message box sink to the table while it runs. A
 * failed lookup shows a box, so the order of lookups is something the user sees.
 */
#include "settings/SettingsDefaults.h"

#include <cstdint>

#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "settings/SettingsTable.h"

namespace settings {

SaverSettings DefaultSettings;
bool UseMoreGrassDefault = true;
std::string WebSiteUrl;

namespace {

// "неправильный формат файла def_settings.txt" and "Не найден параметр в файле def_settings.txt",
// in Windows-1251.
constexpr char kBadFormat[] =
    "\xED\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xFB\xE9 \xF4\xEE\xF0\xEC\xE0\xF2 \xF4\xE0\xE9\xEB\xE0 "
    "def_settings.txt";
constexpr char kNotFound[] =
    "\xCD\xE5 \xED\xE0\xE9\xE4\xE5\xED \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE2 \xF4\xE0\xE9\xEB\xE5 "
    "def_settings.txt";

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

// The process table reports to a caller's sink only while that caller runs, so it never keeps a
// pointer to a sink that is gone.
class ReportingTo {
 public:
  // before_ is initialised before the body replaces the sink, so the destructor can put the
  // earlier one back.
  ReportingTo(SettingsDefaults& table, platform::MessageBoxSink& boxes) : table_(table), before_(table.boxes) {
    table_.boxes = &boxes;
  }
  ~ReportingTo() { table_.boxes = before_; }
  ReportingTo(const ReportingTo&) = delete;
  ReportingTo& operator=(const ReportingTo&) = delete;

 private:
  SettingsDefaults& table_;
  platform::MessageBoxSink* before_;
};

}  // namespace

void SettingsDefaults::Parse(std::span<const uint8_t> text) {
  count_ = 0;
  size_t cursor = 0;
  std::string line;
  while (cursor < text.size()) {
    line.clear();
    while (cursor < text.size() && text[cursor] != '\r') line.push_back(char(text[cursor++]));
    // A line ends at CR, and an LF right after it is taken too. An LF on its own does not end a
    // line; it is dropped below with the other control bytes.
    if (cursor < text.size() && text[cursor] == '\r') ++cursor;
    if (cursor < text.size() && text[cursor] == '\n') ++cursor;
    // Every byte that reads as 32 or less when signed goes: blanks, controls and all of 0x80..0xFF.
    std::string normal;
    for (char c : line) {
      if (int8_t(c) > 32) normal.push_back(c);
    }
    // The comment is cut after the blanks are gone: "MW = 800 ; width" becomes "MW=800;width" and
    // then "MW=800". A line that holds only a comment ends up empty and is skipped without a box.
    const size_t semicolon = normal.find(';');
    if (semicolon != std::string::npos) normal.resize(semicolon);
    if (normal.empty()) continue;
    Entry entry;
    const size_t equals = normal.find('=');
    if (equals == std::string::npos) {
      platform::ShowMessageBox(*boxes, 0, kBadFormat, "", platform::MessageBoxFlags::Ok, platform::CodePage::Windows1251);
      entry = {normal, normal};
    } else {
      // Only the first '=' splits, so "a=b=c" gives the key "a" and the value "b=c".
      entry = {normal.substr(0, equals), normal.substr(equals + 1)};
    }
    if (count_ < kCapacity) entries_[count_++] = std::move(entry);
  }
}

const std::string* SettingsDefaults::Find(std::string_view key) const {
  const std::string wanted = Lower(key);
  for (size_t i = 0; i < count_; ++i) {
    // The pointer leads into the table, so it must not be kept across another Parse.
    if (Lower(entries_[i].key) == wanted) return &entries_[i].value;
  }
  platform::ShowMessageBox(*boxes, 0, kNotFound, wanted, platform::MessageBoxFlags::Ok, platform::CodePage::Windows1251);
  return nullptr;
}

int32_t ValueToInt(std::string_view value) {
  if (value == "true") return 1;
  if (value == "false") return 0;
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  // Accumulated wide and clamped, so an absurdly long number cannot overflow.
  int64_t v = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    v = v * 10 + (value[i] - '0');
    // The limit is one above INT32_MAX so that "-2147483648" still comes out exact; without a
    // minus sign the same digits are cut to 2147483647 below.
    if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return int32_t(v);
}

int32_t SettingsDefaults::GetInt(std::string_view key, bool* found) const {
  const std::string* value = Find(key);
  // A missing key and a value of "0" both return 0; only this flag tells them apart.
  if (found != nullptr) *found = value != nullptr;
  return value != nullptr ? ValueToInt(*value) : 0;
}

SettingsDefaults& Defaults() {
  static SettingsDefaults table;
  return table;
}

void LoadDefaultSettings(platform::MessageBoxSink& boxes) {
  const ReportingTo reporting(Defaults(), boxes);
  Defaults().Parse(platform::FindResource("CustomData", 512));
  const std::string* url = Defaults().Find("main_web_site_url");
  WebSiteUrl = url != nullptr ? *url : std::string();
}

void ApplyNamedDefaults(platform::MessageBoxSink& boxes) {
  const ReportingTo reporting(Defaults(), boxes);
  const SettingsDefaults& d = Defaults();
  bool found = false;
  const int32_t grass = d.GetInt("UseMoreGrass", &found);
  if (found) UseMoreGrassDefault = grass != 0;
  // The record's keys in their turns (the order the not-found boxes appear in); a missing key keeps
  // its value.
  for (int turn = 0;; ++turn) {
    // The scan ends at the first turn that no row holds. With turns 0 to 12 in the table that is
    // turn 13, and the row with turn -1 is never asked for. A gap in the turns would end it early,
    // which the table's static_assert rules out.
    const SettingRow* row = nullptr;
    for (const SettingRow& r : kSettingsTable) {
      if (r.defaultsTurn == turn) row = &r;
    }
    if (row == nullptr) break;
    const int32_t v = d.GetInt(row->defaultsKey, &found);
    if (!found) continue;
    // DigClock_24H is the one row this applies to. GammControl is a byte too but a Number, so 300
    // would be stored as 44.
    const bool byteFlag = row->narrow != nullptr && row->encoding == Encoding::Flag;
    row->Set(DefaultSettings, byteFlag ? uint32_t(v != 0) : uint32_t(v));
  }
}

}  // namespace settings
