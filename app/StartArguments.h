// StartArguments: what the program's arguments, and a screen locker's environment, ask of one run.
//
// The entry point hands argv (and XSCREENSAVER_WINDOW) here before anything else is set up and acts on
// the result: the usage or the version when asked, else one line on stderr and exit status 2 when
// `error` is set, else a run. The settings switches and our long options are taken out; what is left
// is the Windows-style command line the saver's own parser reads, and the window a preview or a
// locker names. Window numbers are X resource ids: decimal, or hexadecimal with 0x, from 1 to
// kMaxWindowId. Nothing here touches a display, a file or the process's environment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ScreenSaverApp.h"
#include "platform/CommandLine.h"
#include "settings/SettingsOverrides.h"

namespace app {

// X hands out resource ids with their top three bits clear; a larger number names no window, and
// Xlib would cut it to 32 bits and reach some other one.
constexpr uint64_t kMaxWindowId = 0x1FFFFFFF;

struct StartArguments {
  settings::SettingsOverrides overrides;
  platform::LongOptions options;
  std::vector<const char*> args;  // argv without the settings switches (our long options still in)
  std::string line;               // the command line rebuilt from args, long options left out
  std::string program;            // the command line of the program path alone
  bool headless = false;          // --render or --bench
  RunMode mode = RunMode::Config; // the run mode `line` asks for (not meaningful when headless)
  uint64_t previewWindow = 0;     // the window of /p N
  uint64_t lockerWindow = 0;      // -window-id ID, else the locker's variable; 0 when neither names one
  bool lockerRoot = false;        // -root or --root: the root window when no window id is named
  std::string error;              // one line, without the program's name, when the arguments are refused
};

// A window id as screen lockers write it: hex after 0x (xscreensaver) or decimal (xsecurelock). 0 when
// the text is no such number from 1 to kMaxWindowId.
uint64_t ParseWindowId(const char* text);

// argv (argv[0] the program) and the value of XSCREENSAVER_WINDOW (null when unset) into a run's
// arguments.
StartArguments ParseStartArguments(int argc, const char* const* argv, const char* lockerVariable);

}  // namespace app
