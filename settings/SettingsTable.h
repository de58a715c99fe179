// SettingsTable: every field of SaverSettings with its registry value, its key in the defaults
// text and how it is stored, in one row each; the defaults text, the registry read and the registry
// write all walk it, so a new setting is its member in SaverSettings plus one row here.
//
// Rows are in the order the values are written (which is the order a new registry file lists them).
// The defaults text is asked in an order of its own (the not-found boxes appear in it), so each row
// with a defaults key carries its turn. Both orders are part of what users see; keep them.
//
// Encodings:
// - Flag: the registry holds 2 for on and 1 for off, and only those two numbers are read. From the
//   defaults text a flag keeps the integer as written (5 is on), except in a byte field, where it is
//   stored as value != 0 so that 256 cannot read as off.
// - Number: the registry holds the field's value (a byte field zero-extended) and a value of 0
//   reads as absent. A byte field keeps the low 8 bits of whatever it is given.
// - HandSet: a number read from the registry like Number but never written, and not in the
//   defaults text: only a person editing the file sets it, and the dialog's OK leaves it alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/SaverSettings.h"

namespace settings {

enum class Encoding { Flag, Number, HandSet };

struct SettingRow {
  constexpr SettingRow(int32_t SaverSettings::*member, std::string_view registryName, std::string_view defaultsKey,
                       Encoding encoding, int defaultsTurn)
      : wide(member), registryName(registryName), defaultsKey(defaultsKey), encoding(encoding),
        defaultsTurn(defaultsTurn) {}
  constexpr SettingRow(uint8_t SaverSettings::*member, std::string_view registryName, std::string_view defaultsKey,
                       Encoding encoding, int defaultsTurn)
      : narrow(member), registryName(registryName), defaultsKey(defaultsKey), encoding(encoding),
        defaultsTurn(defaultsTurn) {}

  // Exactly one of the two is set.
  int32_t SaverSettings::*wide = nullptr;
  uint8_t SaverSettings::*narrow = nullptr;
  std::string_view registryName;
  std::string_view defaultsKey;  // empty: the defaults text does not hold it
  Encoding encoding;
  int defaultsTurn;  // 0 is asked first; -1 without a defaults key

  int32_t Get(const SaverSettings& s) const { return wide != nullptr ? s.*wide : int32_t(s.*narrow); }
  // Stores the low bits of `bits` that the field holds (all 32 of them, or 8).
  void Set(SaverSettings& s, uint32_t bits) const {
    if (wide != nullptr) s.*wide = int32_t(bits);
    else s.*narrow = uint8_t(bits);
  }
  bool written() const { return encoding != Encoding::HandSet; }
};

inline constexpr std::array<SettingRow, 14> kSettingsTable = {{
    // member                            registry              defaults text   encoding       turn
    {&SaverSettings::ShowFPS,            "ShowFPS",            "ShowFPS",         Encoding::Flag,    10},
    {&SaverSettings::DigClock_24H,       "DigClock_24H",       "DigClock_24H",    Encoding::Flag,    0},
    {&SaverSettings::ShowTime,           "ShowTime",           "ShowTime",        Encoding::Flag,    11},
    {&SaverSettings::ExitOnMouseMove,    "ExitOnMouseMove",    "ExitOnMouseMove", Encoding::Flag,    1},
    {&SaverSettings::SFX,                "SFX",                "SFX",             Encoding::Flag,    8},
    {&SaverSettings::Music,              "Music",              "Music",           Encoding::Flag,    7},
    {&SaverSettings::UseDesktopSettings, "UseDesktopSettings", "UseDktpSet",      Encoding::Flag,    12},
    {&SaverSettings::GammControl,        "GmCntrl",            "GammControl",     Encoding::Number,  3},
    {&SaverSettings::Height,             "Height",             "MH",              Encoding::Number,  5},
    {&SaverSettings::Width,              "Width",              "MW",              Encoding::Number,  6},
    {&SaverSettings::BitCount,           "BitCount",           "MBitCount",       Encoding::Number,  4},
    {&SaverSettings::FSAA,               "FSAA",               "FSAA",            Encoding::Number,  2},
    {&SaverSettings::MusicVolume,        "MusicVolume",        "MusicVolume",     Encoding::Number,  9},
    {&SaverSettings::FrameRateCap,       "FrameRateCap",       "",                Encoding::HandSet, -1},
}};

namespace settings_table_detail {

// Every row with a defaults key has a turn of its own, the turns run 0..n-1 without a gap, and a
// row without a key has none.
constexpr bool TurnsArePermutation() {
  size_t keyed = 0;
  for (const SettingRow& row : kSettingsTable) {
    if (row.defaultsKey.empty() != (row.defaultsTurn < 0)) return false;
    if (!row.defaultsKey.empty()) ++keyed;
  }
  for (size_t turn = 0; turn < keyed; ++turn) {
    size_t holders = 0;
    for (const SettingRow& row : kSettingsTable) holders += row.defaultsTurn == int(turn) ? 1 : 0;
    if (holders != 1) return false;
  }
  return true;
}

}  // namespace settings_table_detail

static_assert(settings_table_detail::TurnsArePermutation(), "defaults turns must be 0..n-1, one row each");

}  // namespace settings
