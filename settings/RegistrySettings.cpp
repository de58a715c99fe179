#include "settings/RegistrySettings.h"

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

template <typename T>
void ReadFlagInto(const platform::RegistryKey& key, std::string_view name, T* field) {
  const uint32_t v = ReadDword(key, name);
  if (v == 2) *field = T(1);
  if (v == 1) *field = T(0);
}

template <typename T>
void ReadNumber(const platform::RegistryKey& key, std::string_view name, T* field) {
  const uint32_t v = ReadDword(key, name);
  if (v != 0) *field = T(v);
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
  ReadFlag(key, "ShowFPS", &s.ShowFPS);
  ReadFlag(key, "DigClock_24H", &s.DigClock_24H);
  const uint32_t gamma = ReadDword(key, "GmCntrl");
  if (gamma != 0) s.GammControl = uint8_t(gamma & 0xFF);
  ReadFlag(key, "ShowTime", &s.ShowTime);
  ReadFlag(key, "ExitOnMouseMove", &s.ExitOnMouseMove);
  ReadFlag(key, "SFX", &s.SFX);
  ReadFlag(key, "Music", &s.Music);
  ReadNumber(key, "MusicVolume", &s.MusicVolume);
  ReadFlag(key, "UseDesktopSettings", &s.UseDesktopSettings);
  ReadNumber(key, "Height", &s.Height);
  ReadNumber(key, "Width", &s.Width);
  ReadNumber(key, "BitCount", &s.BitCount);
  ReadNumber(key, "FSAA", &s.FSAA);
  ReadNumber(key, "FrameRateCap", &s.FrameRateCap);
  key.Close();
}

platform::RegistryStatus WriteSettingsToRegistry(const SaverSettings& s, const std::string& registryFile) {
  platform::RegistryKey key;
  if (key.Create(registryFile, kSettingsKey, platform::RegAccess::Write) != platform::kRegSuccess) return key.status();
  WriteFlag(key, "ShowFPS", s.ShowFPS != 0);
  WriteFlag(key, "DigClock_24H", s.DigClock_24H != 0);
  WriteFlag(key, "ShowTime", s.ShowTime != 0);
  WriteFlag(key, "ExitOnMouseMove", s.ExitOnMouseMove != 0);
  WriteFlag(key, "SFX", s.SFX != 0);
  WriteFlag(key, "Music", s.Music != 0);
  WriteFlag(key, "UseDesktopSettings", s.UseDesktopSettings != 0);
  key.SetDword("GmCntrl", uint32_t(s.GammControl));
  key.SetDword("Height", uint32_t(s.Height));
  key.SetDword("Width", uint32_t(s.Width));
  key.SetDword("BitCount", uint32_t(s.BitCount));
  key.SetDword("FSAA", uint32_t(s.FSAA));
  key.SetDword("MusicVolume", uint32_t(s.MusicVolume));
  key.Flush();
  platform::RegistryStatus status = key.status();
  key.Close();
  return status;
}

}  // namespace settings
