/*
 * Sorts command-line arguments into settings switches and everything else, and copies the values
 * given into a settings record. TakeSettingsSwitches walks argv once, stores each recognised value
 * in an optional field and hands the other arguments back in their order. ApplyTo then writes just
 * the fields that were filled, so a setting without a switch keeps what the record held. moreGrass
 * is not copied, as the record has no field for it.
 */
#include "settings/SettingsOverrides.h"

#include "platform/CommandLine.h"

#include <string_view>

namespace settings {

namespace {

// The parser does not read this list; it spells out names and ranges itself. A new switch needs a
// row here and a branch in TakeSettingsSwitches.
constexpr SettingsSwitch kSwitches[] = {
    {"--music", nullptr, "play the music"},
    {"--no-music", nullptr, "no music"},
    {"--sfx", nullptr, "play the effect sounds"},
    {"--no-sfx", nullptr, "no effect sounds"},
    {"--volume", "N", "master volume in percent, 1 to 100"},
    {"--fps", nullptr, "show the frame rate"},
    {"--no-fps", nullptr, "hide the frame rate"},
    {"--clock", "24|12|off", "the clock in 24-hour or 12-hour style, or none"},
    {"--gamma", "N", "gamma in percent, 10 to 200"},
    {"--more-grass", nullptr, "dense grass"},
    {"--no-more-grass", nullptr, "sparse grass"},
    {"--exit-on-mouse-move", nullptr, "moving the mouse ends the saver"},
    {"--no-exit-on-mouse-move", nullptr, "moving the mouse does not end the saver"},
    {"--max-fps", "N", "at most N frames a second, 0 for the display's rate"},
};

bool ParseNumber(const char* text, long min, long max, int32_t* out) {
  long v = 0;
  if (!platform::ParseDecimal(text, min, max, &v)) return false;
  *out = int32_t(v);
  return true;
}

}  // namespace

std::span<const SettingsSwitch> SettingsSwitches() { return kSwitches; }

// Each test asks whether a value was given, not what it is, so the 0 left by --no-music is written
// as well.
void SettingsOverrides::ApplyTo(SaverSettings& s) const {
  if (music) s.Music = *music;
  if (sfx) s.SFX = *sfx;
  if (musicVolume) s.MusicVolume = *musicVolume;
  if (showFps) s.ShowFPS = *showFps;
  if (showTime) s.ShowTime = *showTime;
  if (clock24) s.DigClock_24H = uint8_t(*clock24);
  // The parser admits 10 to 200, which fits the byte.
  if (gamma) s.GammControl = uint8_t(*gamma);
  if (exitOnMouseMove) s.ExitOnMouseMove = *exitOnMouseMove;
  if (frameRateCap) s.FrameRateCap = *frameRateCap;
}

std::vector<const char*> TakeSettingsSwitches(int argc, const char* const* argv, SettingsOverrides* overrides,
                                              std::string* error) {
  SettingsOverrides& o = *overrides;
  std::vector<const char*> rest;
  // The result holds argv's own pointers, not copies, so it lasts only as long as argv's strings
  // do.
  if (argc > 0) rest.push_back(argv[0]);
  auto fail = [&](std::string why) {
    // The first failure is the one kept, so the caller has to pass in an empty string.
    if (error->empty()) *error = std::move(why);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    // "--name VALUE" or "--name=VALUE"; a separate value is consumed.
    const char* value = nullptr;
    auto withValue = [&](std::string_view name) {
      if (arg == name) {
        // Advancing i keeps the value out of the returned arguments. Whatever comes next is taken,
        // even if it looks like a switch; at the end of argv the value stays null.
        value = i + 1 < argc ? argv[++i] : nullptr;
        return true;
      }
      // Asking for '=' right after the name keeps "--volumes" from passing as "--volume".
      if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = argv[i] + name.size() + 1;
        return true;
      }
      return false;
    };
    auto shown = [&] { return std::string(value != nullptr ? value : ""); };
    if (arg == "--music" || arg == "--no-music") {
      o.music = arg == "--music";
    } else if (arg == "--sfx" || arg == "--no-sfx") {
      o.sfx = arg == "--sfx";
    } else if (arg == "--fps" || arg == "--no-fps") {
      o.showFps = arg == "--fps";
    } else if (arg == "--more-grass" || arg == "--no-more-grass") {
      o.moreGrass = arg == "--more-grass";
    } else if (arg == "--exit-on-mouse-move" || arg == "--no-exit-on-mouse-move") {
      o.exitOnMouseMove = arg == "--exit-on-mouse-move";
    } else if (withValue("--volume")) {
      int32_t v = 0;
      // A rejected value leaves the field as it was, so an earlier valid --volume still holds. Of
      // several valid ones the last wins.
      if (ParseNumber(value, 1, 100, &v)) o.musicVolume = v;
      else fail("--volume needs a percentage from 1 to 100, not '" + shown() + "'");
    } else if (withValue("--gamma")) {
      int32_t v = 0;
      if (ParseNumber(value, 10, 200, &v)) o.gamma = v;
      else fail("--gamma needs a percentage from 10 to 200, not '" + shown() + "'");
    } else if (withValue("--max-fps")) {
      int32_t v = 0;
      if (ParseNumber(value, 0, 1000, &v)) o.frameRateCap = v;
      else fail("--max-fps needs frames per second from 0 to 1000, not '" + shown() + "'");
    } else if (withValue("--clock")) {
      const std::string_view v = value != nullptr ? value : "";
      if (v == "24" || v == "12") {
        o.showTime = 1;
        o.clock24 = v == "24" ? 1 : 0;
      } else if (v == "off") {
        // clock24 is left alone, so "off" does not change the clock style in the record.
        o.showTime = 0;
      } else {
        fail("--clock needs 24, 12 or off, not '" + shown() + "'");
      }
    } else {
      rest.push_back(argv[i]);
    }
  }
  return rest;
}

}  // namespace settings
