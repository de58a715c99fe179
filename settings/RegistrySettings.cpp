#include "settings/RegistrySettings.h"

#include "settings/SettingsTable.h"

namespace settings {

uint32_t ReadDword(const platform::RegistryKey& key, std::string_view name) {
  // A 4-byte buffer cleared before each query: a shorter value fills only its own bytes, a longer
  // one is not read at all.
  uint8_t buffer[4] = {0, 0, 0, 0};
  uint32_t size = 4;
  if (key.QueryValue(name, buffer, &size) != platform::kRegSuccess) return 0;
  return uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 | uint32_t(buffer[3]) << 24;
}

namespace {

// 2 is on and 1 is off; any other number says nothing (-1).
int FlagFromDword(uint32_t v) { return v == 2 ? 1 : v == 1 ? 0 : -1; }

template <typename T>
void ReadFlagInto(const platform::RegistryKey& key, std::string_view name, T* field) {
  const int flag = FlagFromDword(ReadDword(key, name));
  if (flag >= 0) *field = T(flag);
}

}  // namespace

void ReadFlag(const platform::RegistryKey& key, std::string_view name, bool* field) {
  ReadFlagInto(key, name, field);
}
void ReadFlag(const platform::RegistryKey& key, std::string_view name, int32_t* field) {
  ReadFlagInto(key, name, field);
}
void ReadFlag(const platform::RegistryKey& key, std::string_view name, uint8_t* field) {
  ReadFlagInto(key, name, field);
}

void WriteFlag(platform::RegistryKey& key, std::string_view name, bool on) { key.SetDword(name, on ? 2 : 1); }

void ReadSettingsFromRegistry(SaverSettings& s, const std::string& registryFile) {
  platform::RegistryKey key;
  if (key.Create(registryFile, kSettingsKey, platform::RegAccess::Read) != platform::kRegSuccess) return;
  // The key is a snapshot and a query changes nothing, so the order of the reads is free.
  for (const SettingRow& row : kSettingsTable) {
    const uint32_t v = ReadDword(key, row.registryName);
    if (row.encoding == Encoding::Flag) {
      const int flag = FlagFromDword(v);
      if (flag >= 0) row.Set(s, uint32_t(flag));
    } else if (v != 0) {
      row.Set(s, v);
    }
  }
  key.Close();
}

platform::RegistryStatus WriteSettingsToRegistry(const SaverSettings& s, const std::string& registryFile) {
  platform::RegistryKey key;
  if (key.Create(registryFile, kSettingsKey, platform::RegAccess::Write) != platform::kRegSuccess) return key.status();
  for (const SettingRow& row : kSettingsTable) {
    if (!row.written()) continue;
    if (row.encoding == Encoding::Flag) WriteFlag(key, row.registryName, row.Get(s) != 0);
    else key.SetDword(row.registryName, uint32_t(row.Get(s)));
  }
  key.Flush();
  platform::RegistryStatus status = key.status();
  key.Close();
  return status;
}

}  // namespace settings
