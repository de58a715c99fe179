// SaverSettings: the user's settings record, plain data copied as a whole, and the factory defaults.
//
// DefaultSettings is filled once, when the application object is constructed (DefaultSettings.h),
// and never changed afterwards; the application's own `settings` starts as a copy of it. The
// built-in values below hold only until then, and stay for a key the defaults resource lacks.
// Each field has its row in SettingsTable.h, which says how the defaults text and the registry hold it.
#pragma once

#include <cstdint>
#include <string>

namespace settings {

struct SaverSettings {
  int32_t ShowFPS = 0;
  int32_t ExitOnMouseMove = 1;
  int32_t ShowTime = 1;
  int32_t Music = 1;
  int32_t SFX = 1;
  int32_t MusicVolume = 100;
  int32_t Width = 800;
  int32_t Height = 600;
  int32_t BitCount = 32;
  int32_t FSAA = 0;
  int32_t UseDesktopSettings = 1;
  uint8_t DigClock_24H = 0;
  uint8_t GammControl = 100;
  // At most this many frames a second; 0 leaves the pace to the display.
  int32_t FrameRateCap = 0;

  bool operator==(const SaverSettings&) const = default;
};

extern SaverSettings DefaultSettings;
extern bool UseMoreGrassDefault;
// The address the configuration dialog's web-site button opens (bytes as the resource holds them).
extern std::string WebSiteUrl;

}  // namespace settings
