/*
 * Checks how an argument vector, together with the locker's environment variable, becomes either a
 * run mode with its window ids or a one-line refusal. Each test is a table of cases handed to a
 * shared checker, which passes the variable as a plain parameter, so the process environment plays
 * no part. The tables cover preview windows, then locker windows, then the remaining options.
 */
#include "app/StartArguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using app::RunMode;

// The defaults describe a plain start, and refusal rows leave them out because Check compares
// these fields only when the arguments are taken.
struct Case {
  std::vector<const char*> argv;
  const char* lockerVariable;  // XSCREENSAVER_WINDOW, null when unset
  const char* error;           // how the one line of a refusal begins; null when the arguments are taken
  RunMode mode = RunMode::Config;
  uint64_t previewWindow = 0;
  uint64_t lockerWindow = 0;
  // True when the run came from -root or from the variable alone, even if the variable held no
  // usable id; false for -window-id.
  bool lockerRoot = false;
};

void Check(const Case& c) {
  std::string shown;
  for (const char* a : c.argv) shown += std::string(a) + " ";
  if (c.lockerVariable != nullptr) shown += std::string("[XSCREENSAVER_WINDOW=") + c.lockerVariable + "]";
  // The vector holds just the listed strings with no null pointer after them, so the parser has to
  // stop at the count. For the empty row the count is 0 and data() may be null.
  const app::StartArguments a = app::ParseStartArguments(int(c.argv.size()), c.argv.data(), c.lockerVariable);
  if (c.error == nullptr) {
    EXPECT_EQ(a.error, "") << shown;
    EXPECT_EQ(a.mode, c.mode) << shown;
    EXPECT_EQ(a.previewWindow, c.previewWindow) << shown;
    EXPECT_EQ(a.lockerWindow, c.lockerWindow) << shown;
    EXPECT_EQ(a.lockerRoot, c.lockerRoot) << shown;
  } else {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and rows may give just the opening words of a message.
    EXPECT_EQ(a.error.rfind(c.error, 0), 0u) << shown << "gave '" << a.error << "'";
    // Line breaks in a refused argument must not reach the message: "1\n2" is echoed as '1?2'.
    EXPECT_EQ(a.error.find_first_of("\r\n"), std::string::npos) << shown;
  }
}

// The largest id taken is 0x1FFFFFFF, which is 536870911; one more is refused. Preview numbers are
// decimal only, so "0x10" is refused too.
TEST(StartArguments, PreviewWindowNumbersAreXResourceIds) {
  const Case cases[] = {
      {{"glenmoor", "/p", "77"}, nullptr, nullptr, RunMode::Preview, 77, 0, false},
      {{"glenmoor", "-P77"}, nullptr, nullptr, RunMode::Preview, 77, 0, false},
      {{"glenmoor", "/p:12"}, nullptr, nullptr, RunMode::Preview, 12, 0, false},
      {{"glenmoor", "/p", "536870911"}, nullptr, nullptr, RunMode::Preview, 0x1FFFFFFF, 0, false},
      {{"glenmoor", "/p", "536870912"}, nullptr, "/p needs the number of the window to preview in, not '536870912'"},
      {{"glenmoor", "/p", "4294967303"}, nullptr, "/p needs the number"},  // X would cut it to window 7
      {{"glenmoor", "/p", "99999999999999999999999"}, nullptr, "/p needs the number"},
      {{"glenmoor", "/p", "0"}, nullptr, "/p needs the number of the window to preview in, not '0'"},
      {{"glenmoor", "/p", "0x10"}, nullptr, "/p needs the number"},
      {{"glenmoor", "/p"}, nullptr, "/p needs the number of the window to preview in"},
      {{"glenmoor", "/p", "1\n2"}, nullptr, "/p needs the number of the window to preview in, not '1?2'"},
      {{"glenmoor", "--render", "out", "/p"}, nullptr, nullptr, RunMode::Config, 0, 0, false},  // headless
  };
  for (const Case& c : cases) Check(c);
}

// Out-of-range ids are refused, not cut down: 0x100000007 would be 7 in 32 bits, and
// 18446744073709551617 would be 1 in 64. An id given by switch wins over the variable, 5 over 9. A
// bad id in the variable is no error: -root still runs with window 0, and without a switch the
// start stays Config.
TEST(StartArguments, LockerWindowIdsAreHexWith0xOrDecimalAndInRange) {
  const Case cases[] = {
      {{"glenmoor", "-window-id", "0x400007"}, nullptr, nullptr, RunMode::Full, 0, 0x400007, false},
      {{"glenmoor", "-window-id", "4194311"}, nullptr, nullptr, RunMode::Full, 0, 0x400007, false},
      {{"glenmoor", "--window-id", "0X1fffffff"}, nullptr, nullptr, RunMode::Full, 0, 0x1FFFFFFF, false},
      {{"glenmoor", "-window-id", "010"}, nullptr, nullptr, RunMode::Full, 0, 10, false},  // decimal, not octal
      {{"glenmoor", "-window-id", "0x5"}, "0x9", nullptr, RunMode::Full, 0, 5, false},
      {{"glenmoor", "-window-id", "0x20000000"}, nullptr, "-window-id needs an X11 window id"},
      {{"glenmoor", "-window-id", "0x100000007"}, nullptr, "-window-id needs an X11 window id"},
      {{"glenmoor", "-window-id", "18446744073709551617"}, nullptr, "-window-id needs an X11 window id"},
      {{"glenmoor", "-window-id", "-1"}, nullptr, "-window-id needs an X11 window id"},
      {{"glenmoor", "-window-id", " 5"}, nullptr, "-window-id needs an X11 window id"},
      {{"glenmoor", "-window-id", "0x"}, nullptr, "-window-id needs an X11 window id"},
      {{"glenmoor", "-window-id", "0"}, nullptr, "-window-id needs an X11 window id"},
      {{"glenmoor", "-window-id"}, nullptr, "-window-id needs an X11 window id (decimal, or hex with 0x)"},
      {{"glenmoor", "-root"}, "0x400007", nullptr, RunMode::Full, 0, 0x400007, true},
      {{"glenmoor", "-root"}, "0x20000000", nullptr, RunMode::Full, 0, 0, true},
      {{"glenmoor", "-root"}, "12abc", nullptr, RunMode::Full, 0, 0, true},
      // A locker that names its window but passes no switch: a full-screen run in that window.
      {{"glenmoor"}, "0x400007", nullptr, RunMode::Full, 0, 0x400007, true},
      {{"glenmoor"}, "garbage", nullptr, RunMode::Config, 0, 0, false},
  };
  for (const Case& c : cases) Check(c);
}

// Numbers past a limit or too long for an integer are refused, not clamped, whether joined by '='
// or given separately. Option names must match in full, so "--sizes" is not read as "--size".
TEST(StartArguments, OtherArgumentsAreTakenOrRefusedInOneLine) {
  const Case cases[] = {
      {{}, nullptr, nullptr, RunMode::Config, 0, 0, false},
      {{"glenmoor"}, nullptr, nullptr, RunMode::Config, 0, 0, false},
      {{"glenmoor", "/s", "--max-fps", "0"}, nullptr, nullptr, RunMode::Full, 0, 0, false},
      {{"glenmoor", "/s", "--max-fps", "1001"}, nullptr, "--max-fps needs frames per second from 0 to 1000"},
      {{"glenmoor", "/s", "--max-fps"}, nullptr, "--max-fps needs frames per second"},
      {{"glenmoor", "/s", "--max-fps=99999999999999999999"}, nullptr, "--max-fps needs frames per second"},
      {{"glenmoor", "--volume", "5\n0"}, nullptr, "--volume needs a percentage from 1 to 100, not '5?0'"},
      {{"glenmoor", "--size", "99999999999999999999x2", "--render", "o"}, nullptr, "--size needs WIDTHxHEIGHT"},
      {{"glenmoor", "--sizes"}, nullptr, "unrecognized option '--sizes'"},
      // A double quote in the program path does not end the path early: the "-p" in it is no switch.
      {{"/opt/a\"-p b/glenmoor", "/"}, nullptr, nullptr, RunMode::Full, 0, 0, false},
      {{"/opt/a\"-p b/glenmoor", "/p", "5"}, nullptr, nullptr, RunMode::Preview, 5, 0, false},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
