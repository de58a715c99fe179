/*
 * Checks how BuildCommandLine splits an argument array into two results: a single command line
 * string and a LongOptions record. Recognised double-dash options go into the record together with
 * their values and vanish from the string, while other arguments are joined with spaces. Problems
 * with an option are reported through the record's error text, so each call here starts with a
 * fresh record.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BuildCommandLine, JoinsArgumentsAndQuotesAProgramPathWithSpaces) {
  struct Case {
    std::vector<const char*> argv;
    const char* line;
  };
  // An option is removed with its value in either spelling, "--render out" or "--frames=3",
  // leaving only /c:2048. The unrecognised --root stays in the line and is no error. Quotes are
  // added only when the program path contains a space.
  const Case cases[] = {
      {{"/usr/bin/glenmoor"}, "/usr/bin/glenmoor"},
      {{"/usr/bin/glenmoor", "/s"}, "/usr/bin/glenmoor /s"},
      {{"/opt/my saver/glenmoor", "/p", "77"}, "\"/opt/my saver/glenmoor\" /p 77"},
      {{"glenmoor", "-window-id", "0x400007"}, "glenmoor -window-id 0x400007"},
      {{"glenmoor", "--render", "out", "/c:2048", "--frames=3"}, "glenmoor /c:2048"},
      {{"glenmoor", "--root"}, "glenmoor --root"},
      // A quote in the path would end the quoted path early: the path is skipped whole all the same.
      {{"/opt/a\"-p b/glenmoor", "/s"}, "\"/opt/a'-p b/glenmoor\" /s"},
      {{"/opt/a\"b", "/s"}, "/opt/a'b /s"},
  };
  for (const Case& c : cases) {
    platform::LongOptions o;
    EXPECT_EQ(platform::BuildCommandLine(int(c.argv.size()), c.argv.data(), &o), c.line) << c.line;
    EXPECT_TRUE(o.error.empty()) << c.line << ": " << o.error;
  }
}

TEST(BuildCommandLine, TakesOutOurOptionsWithTheirValues) {
  const char* argv[] = {"glenmoor", "--render", "/tmp/f", "--frames", "12", "--size=320x240",
                        "--seed", "7", "--step-ms", "40", "--bench=15"};
  platform::LongOptions o;
  // The count of 11 covers separate values too, and all of them are consumed, so only the program
  // name remains.
  EXPECT_EQ(platform::BuildCommandLine(11, argv, &o), "glenmoor");
  EXPECT_EQ(o.renderDir, "/tmp/f");
  EXPECT_EQ(o.frames, 12);
  EXPECT_EQ(o.width, 320);
  EXPECT_EQ(o.height, 240);
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.stepMs, 40);
  EXPECT_EQ(o.benchSeconds, 15);
}

TEST(BuildCommandLine, MalformedOptionsAreReportedNotGuessed) {
  const std::vector<std::vector<const char*>> cases = {
      {"glenmoor", "--frames", "0"},     {"glenmoor", "--frames", "x"},   {"glenmoor", "--size", "320"},
      {"glenmoor", "--size", "9x99999"}, {"glenmoor", "--step-ms", "-1"}, {"glenmoor", "--render"},
      {"glenmoor", "--frames", "99999999999999999999"},
      // The next option is no folder name.
      {"glenmoor", "--render", "--frames", "1"},
      {"glenmoor", "--bench", "0"}, {"glenmoor", "--bench"},
  };
  for (const auto& argv : cases) {
    platform::LongOptions o;
    platform::BuildCommandLine(int(argv.size()), argv.data(), &o);
    // Only the presence of an error is checked, not its wording.
    EXPECT_FALSE(o.error.empty()) << argv[1] << " " << (argv.size() > 2 ? argv[2] : "");
  }
}

}  // namespace
