/*
 * Feeds whole command lines, program name first, to one application object and compares the mode
 * returned and the window number left in parentWindow.
 */
#include <gtest/gtest.h>

#include "tests/app/AppFixture.h"

namespace {

using app::RunMode;

TEST(ParseCommandLine, SwitchesAndWindowNumbers) {
  struct Case {
    const char* line;
    RunMode mode;
    uintptr_t window;
  };
  // The first switch decides, so "/s /p 5" is Full with window 0. Its number may come after other
  // words: "/p abc 31" gives 31. A quoted program path is passed over, and an unclosed quote takes
  // in the rest of the line. A number too large stops at UINTPTR_MAX.
  const Case cases[] = {
      {"", RunMode::Config, 0},
      {"glenmoor", RunMode::Config, 0},
      {"glenmoor ", RunMode::Config, 0},
      {"glenmoor /s", RunMode::Full, 0},
      {"glenmoor /S", RunMode::Full, 0},
      {"glenmoor -x", RunMode::Full, 0},
      {"glenmoor /", RunMode::Full, 0},
      {"glenmoor /c", RunMode::Config, 0},
      {"glenmoor /c:2048", RunMode::Config, 2048},
      {"glenmoor /a 4242", RunMode::PasswordChange, 4242},
      {"glenmoor -P 77", RunMode::Preview, 77},
      {"glenmoor /p", RunMode::Preview, 0},
      {"glenmoor /t 55", RunMode::Test, 0},
      {"glenmoor /s /p 5", RunMode::Full, 0},
      {"glenmoor nothing /P:12 more 9", RunMode::Preview, 12},
      {"glenmoor /p abc 31", RunMode::Preview, 31},
      {"glenmoor /p 99999999999999999999999", RunMode::Preview, UINTPTR_MAX},
      {"\"/opt/my saver/-p\" /s", RunMode::Full, 0},
      {"\"/opt/my saver/-p\"", RunMode::Config, 0},
      {"\"/opt/unterminated -p 4", RunMode::Config, 0},
      {"/usr/bin/glenmoor -window-id 0x400007", RunMode::Full, 0},
      {"/usr/bin/glenmoor -root", RunMode::Full, 0},
      {"/usr/bin/glenmoor --root", RunMode::Full, 0},
  };
  apptest::RecordingBoxes boxes;
  app::ScreenSaverApp app(boxes);
  for (const Case& c : cases) {
    // A leftover 123 would reveal a parse that did not reset the number.
    app.parentWindow = 123;
    EXPECT_EQ(app.ParseCommandLine(c.line), c.mode) << c.line;
    EXPECT_EQ(app.parentWindow, c.window) << c.line;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
