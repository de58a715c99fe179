// SettingsOverrides: settings given as switches for one run, laid over what the registry holds.
//
// The screen lockers' settings windows describe a saver's options as command-line switches
// (--music/--no-music, --volume N, --clock 24|12|off, ...). TakeSettingsSwitches takes those out of
// argv and leaves the rest for the run-mode parser; ApplyTo lays them over a settings record after the
// registry was read. Nothing here writes the registry: a switch lasts for its run only.
// Every switch and its value range is listed once, in kSettingsSwitches, which the usage text and
// the tests read too.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "settings/SaverSettings.h"

namespace settings {

struct SettingsOverrides {
  std::optional<int32_t> music, sfx, musicVolume, showFps, showTime, clock24, gamma, exitOnMouseMove;
  std::optional<int32_t> frameRateCap;  // frames per second; 0 = the display's refresh
  std::optional<bool> moreGrass;        // the scene's own setting, applied by the scene

  void ApplyTo(SaverSettings& s) const;
};

struct SettingsSwitch {
  const char* name;      // "--music", or "--volume" for a switch with a value
  const char* argument;  // "N", "24|12|off", or nullptr for a plain switch
  const char* help;      // one line for the usage text
};

// Every switch TakeSettingsSwitches understands (the --no- forms of the on/off ones included).
std::span<const SettingsSwitch> SettingsSwitches();

// Removes the settings switches from argv (argv[0] stays first) and fills *overrides. On a malformed
// value *error says which switch and why, in one line, and the rest of argv is still returned.
std::vector<const char*> TakeSettingsSwitches(int argc, const char* const* argv, SettingsOverrides* overrides,
                                              std::string* error);

}  // namespace settings
