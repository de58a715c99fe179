// RegistrySettings: the user's settings over the registry store, one value per row of SettingsTable.h.
//
// Key "Software\Bracken Studio\Glenmoor 3D Screensaver" of the current user, DWORD values. Flags are
// stored as 2 (on) and 1 (off) and read only from those two numbers; numbers replace a field only
// when nonzero. Anything else (a missing value, another size, a damaged file) leaves the field as it
// was, so the defaults show through. Reading never writes: a missing key reads as an empty one.
// Nothing here ever shows a message: a write that was refused says why in its result, for the caller
// to show (the file is then left exactly as it was).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/RegistryStore.h"
#include "settings/SaverSettings.h"

namespace settings {

constexpr std::string_view kSettingsKey = "Software\\Bracken Studio\\Glenmoor 3D Screensaver";

void ReadSettingsFromRegistry(SaverSettings& s, const std::string& registryFile);
platform::RegistryStatus WriteSettingsToRegistry(const SaverSettings& s, const std::string& registryFile);

// The two encodings, for the settings a derived saver keeps of its own.
void ReadFlag(const platform::RegistryKey& key, std::string_view name, bool* field);
void ReadFlag(const platform::RegistryKey& key, std::string_view name, int32_t* field);
void ReadFlag(const platform::RegistryKey& key, std::string_view name, uint8_t* field);
// Returns the raw value (0 when absent or not exactly 4 bytes long or shorter bytes filled).
uint32_t ReadDword(const platform::RegistryKey& key, std::string_view name);
void WriteFlag(platform::RegistryKey& key, std::string_view name, bool on);

}  // namespace settings
