#include "app/StartArguments.h"

#include <cstring>

namespace app {

namespace {

// Digits in the given base, nothing else, from 1 to kMaxWindowId.
uint64_t WindowNumber(std::string_view digits, int base) {
  if (digits.empty()) return 0;
  uint64_t v = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return 0;
    v = v * uint64_t(base) + uint64_t(d);
    if (v > kMaxWindowId) return 0;
  }
  return v;
}

// The number typed after a /p switch ("/p 77", "/p:77", "-P77"), as typed.
std::string PreviewNumberText(const std::string& line) {
  // The run mode was read at this switch, so a 'p' follows it.
  const char* at = ScreenSaverApp::FirstSwitch(line.c_str());
  size_t i = size_t(at - line.c_str()) + 2;
  if (i < line.size() && line[i] == ':') ++i;
  while (i < line.size() && line[i] == ' ') ++i;
  return line.substr(i, line.find(' ', i) - i);
}

// What the user typed, on one line of a terminal.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (uint8_t(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

}  // namespace

uint64_t ParseWindowId(const char* text) {
  if (text == nullptr) return 0;
  const std::string_view t = text;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return WindowNumber(t.substr(2), 16);
  // A leading zero is still decimal: lockers that write decimal do not mean octal.
  return WindowNumber(t, 10);
}

StartArguments ParseStartArguments(int argc, const char* const* argv, const char* lockerVariable) {
  StartArguments a;
  std::string switchError;
  a.args = settings::TakeSettingsSwitches(argc, argv, &a.overrides, &switchError);
  // A program started with no arguments at all (argv empty) still has a name to rebuild the line from.
  if (a.args.empty()) a.args.push_back("glenmoor");
  a.line = platform::BuildCommandLine(int(a.args.size()), a.args.data(), &a.options);
  a.program = platform::BuildCommandLine(1, a.args.data(), nullptr);
  a.headless = !a.options.renderDir.empty() || a.options.benchSeconds > 0;
  if (!switchError.empty()) a.options.error = switchError;
  if (!a.options.error.empty()) {
    a.error = OneLine(a.options.error + " (try 'glenmoor --help')");
    return a;
  }
  if (a.headless) return a;
  // A locker that names its window in the environment but passes no switch still means "draw there".
  if (a.line == a.program && ParseWindowId(lockerVariable) != 0) {
    a.args.push_back("-root");
    a.line += " -root";
  }
  uintptr_t number = 0;
  a.mode = ScreenSaverApp::ParseRunMode(a.line.c_str(), &number);
  if (a.mode == RunMode::Preview) {
    const std::string typed = PreviewNumberText(a.line);
    a.previewWindow = typed.find_first_not_of("0123456789") == std::string::npos ? WindowNumber(typed, 10) : 0;
    if (a.previewWindow == 0) {
      a.error = OneLine(typed.empty() ? "/p needs the number of the window to preview in"
                                      : "/p needs the number of the window to preview in, not '" + typed + "'");
      return a;
    }
  }
  bool windowIdGiven = false;
  for (size_t i = 1; i < a.args.size() && !windowIdGiven; ++i) {
    const char* arg = a.args[i];
    if (arg == nullptr) continue;
    if (std::strcmp(arg, "-window-id") == 0 || std::strcmp(arg, "--window-id") == 0) {
      windowIdGiven = true;
      const char* value = i + 1 < a.args.size() ? a.args[i + 1] : nullptr;
      a.lockerWindow = ParseWindowId(value);
      if (a.lockerWindow == 0) {
        a.error = OneLine(std::string(arg) + " needs an X11 window id (decimal, or hex with 0x)" +
                          (value != nullptr ? std::string(", not '") + value + "'" : std::string()));
        return a;
      }
    } else if (std::strcmp(arg, "-root") == 0 || std::strcmp(arg, "--root") == 0) {
      a.lockerRoot = true;
    }
  }
  if (!windowIdGiven) a.lockerWindow = ParseWindowId(lockerVariable);
  return a;
}

}  // namespace app
