/*
 * Tests the step that takes the settings switches out of a command line, keeps them as overrides
 * and lays them over a settings record. Whole records are compared with built-in ones, so a switch
 * that touches a second field fails too. The arguments that are not settings come back for the
 * platform's own command-line parser, and the last test runs both steps on the commands listed in
 * xscreensaver's description of the saver.
 */
#include "settings/SettingsOverrides.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CommandLine.h"

namespace {

using settings::SaverSettings;
using settings::SettingsOverrides;

// Puts the program name in front, as in a real argument list, so the returned rest holds at least
// that one entry. The list is taken by value, which leaves the caller's case unchanged.
SaverSettings Applied(std::vector<const char*> argv, std::string* error = nullptr, std::vector<const char*>* rest = nullptr) {
  argv.insert(argv.begin(), "glenmoor");
  SettingsOverrides o;
  std::string e;
  std::vector<const char*> left = settings::TakeSettingsSwitches(int(argv.size()), argv.data(), &o, &e);
  if (error != nullptr) *error = e;
  if (rest != nullptr) *rest = left;
  SaverSettings s;  // the built-in values: ShowFPS 0, ExitOnMouseMove 1, Music 1, SFX 1, volume 100, ...
  o.ApplyTo(s);
  return s;
}

TEST(SettingsOverrides, EachSwitchSetsItsFieldAndLeavesTheOthers) {
  struct Case {
    std::vector<const char*> argv;
    SaverSettings want;
  };
  // Builds the expected record from the built-in values plus one change, so each case states only
  // what differs.
  auto with = [](auto change) {
    SaverSettings s;
    change(s);
    return s;
  };
  // The later of two opposite switches wins, so "--no-music --music" ends at the built-in 1.
  // Values are taken as a separate word or after an equals sign. Volume 100 equals the built-in
  // value, so that case shows only that the upper limit is accepted and consumed.
  const Case cases[] = {
      {{"--no-music"}, with([](SaverSettings& s) { s.Music = 0; })},
      {{"--no-music", "--music"}, with([](SaverSettings&) {})},
      {{"--no-sfx"}, with([](SaverSettings& s) { s.SFX = 0; })},
      {{"--volume", "5"}, with([](SaverSettings& s) { s.MusicVolume = 5; })},
      {{"--volume=100"}, with([](SaverSettings& s) { s.MusicVolume = 100; })},
      {{"--fps"}, with([](SaverSettings& s) { s.ShowFPS = 1; })},
      {{"--clock", "12"}, with([](SaverSettings& s) { s.DigClock_24H = 0; })},
      {{"--clock", "24"}, with([](SaverSettings& s) { s.DigClock_24H = 1; })},
      {{"--clock=off"}, with([](SaverSettings& s) { s.ShowTime = 0; })},
      {{"--gamma", "200"}, with([](SaverSettings& s) { s.GammControl = 200; })},
      {{"--gamma", "10"}, with([](SaverSettings& s) { s.GammControl = 10; })},
      {{"--no-exit-on-mouse-move"}, with([](SaverSettings& s) { s.ExitOnMouseMove = 0; })},
      {{"--max-fps", "0"}, with([](SaverSettings& s) { s.FrameRateCap = 0; })},
      {{"--max-fps", "24"}, with([](SaverSettings& s) { s.FrameRateCap = 24; })},
  };
  for (const Case& c : cases) {
    std::string error;
    std::vector<const char*> rest;
    EXPECT_EQ(Applied(c.argv, &error, &rest), c.want) << c.argv[0];
    EXPECT_EQ(error, "") << c.argv[0];
    // Only the program name may remain; a value left behind by its switch would make this 2.
    EXPECT_EQ(rest.size(), 1u) << c.argv[0];
  }
}

TEST(SettingsOverrides, GrassIsTheScenesAndOtherArgumentsStayInOrder) {
  const char* argv[] = {"glenmoor", "--root", "--no-more-grass", "-window-id", "0x20", "--render", "d"};
  SettingsOverrides o;
  std::string error;
  const std::vector<const char*> rest = settings::TakeSettingsSwitches(7, argv, &o, &error);
  // Reading an empty optional is undefined, so the test has to stop here if the switch was not
  // taken.
  ASSERT_TRUE(o.moreGrass.has_value());
  EXPECT_FALSE(*o.moreGrass);
  EXPECT_EQ(rest, (std::vector<const char*>{"glenmoor", "--root", "-window-id", "0x20", "--render", "d"}));
  SaverSettings s;
  o.ApplyTo(s);
  // The grass choice has no field in the record, so applying it changes nothing there and the
  // scene must read it from the overrides.
  EXPECT_EQ(s, SaverSettings{});
}

TEST(SettingsOverrides, MalformedValuesSayWhichSwitchAndChangeNothing) {
  // The numbers lie just outside the accepted ranges: volume 1 to 100, gamma 10 to 200, frame cap
  // 0 to 1000. The rest are trailing text, an empty or absent value, a choice in the wrong case,
  // and a number too long for 64 bits.
  const std::vector<std::vector<const char*>> cases = {
      {"--volume", "0"}, {"--volume", "101"}, {"--volume", "5x"}, {"--volume"},      {"--gamma", "9"},
      {"--gamma", "201"}, {"--gamma", ""},    {"--clock", "13"},  {"--clock", "OFF"}, {"--clock"},
      {"--max-fps", "-1"}, {"--max-fps", "1001"}, {"--max-fps", "99999999999999999999"},
  };
  for (const auto& argv : cases) {
    std::string error;
    const SaverSettings s = Applied(argv, &error);
    EXPECT_NE(error.find(argv[0]), std::string::npos) << argv[0] << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(s, SaverSettings{}) << argv[0];
  }
}

// The switches xscreensaver's settings window passes, as its description of the saver names them: each
// with its lowest, highest and default value, and every choice of every list.
TEST(SettingsOverrides, EverySwitchOfTheLockersSettingsDescriptionIsTaken) {
  std::ifstream in(GLENMOOR_XSCREENSAVER_XML);
  ASSERT_TRUE(in) << GLENMOOR_XSCREENSAVER_XML;
  std::stringstream text;
  text << in.rdbuf();
  const std::string xml = text.str();
  std::vector<std::string> commands;
  const std::regex setOrUnset(R"re(arg-(?:set|unset)="([^"]*)")re");
  for (std::sregex_iterator it(xml.begin(), xml.end(), setOrUnset), end; it != end; ++it) commands.push_back((*it)[1]);
  // Matches only when arg, low, high and default come in this order within one tag; an element
  // written in another order is missed, and the count of 3 below catches that.
  const std::regex number(R"re(<number[^>]*\barg="([^"]*)"[^>]*\blow="([^"]*)"[^>]*\bhigh="([^"]*)"[^>]*\bdefault="([^"]*)")re");
  int numbers = 0;
  for (std::sregex_iterator it(xml.begin(), xml.end(), number), end; it != end; ++it, ++numbers) {
    // Groups 2 to 4 are the low, high and default values. Each replaces the percent sign in the
    // command, so "--name %" with a low of 1 becomes "--name 1".
    for (int k = 2; k <= 4; ++k) commands.push_back(std::regex_replace((*it)[1].str(), std::regex("%"), (*it)[k].str()));
  }
  EXPECT_EQ(numbers, 3);
  // Three numbers give nine commands, so at least five more must come from the set and unset
  // attributes; this keeps the loop from passing on an empty list.
  ASSERT_GE(commands.size(), 14u);
  for (const std::string& command : commands) {
    std::vector<std::string> words;
    std::istringstream split(command);
    for (std::string w; split >> w;) words.push_back(w);
    std::vector<const char*> argv = {"glenmoor", "--root"};
    // These pointers refer to the strings in words, so they are taken only after that list has
    // stopped growing and could no longer move them.
    for (const std::string& w : words) argv.push_back(w.c_str());
    SettingsOverrides o;
    std::string error;
    const std::vector<const char*> rest = settings::TakeSettingsSwitches(int(argv.size()), argv.data(), &o, &error);
    EXPECT_EQ(error, "") << command;
    platform::LongOptions options;
    // Getting back just the program name and --root shows that no part of a settings switch
    // reached the second parser.
    EXPECT_EQ(platform::BuildCommandLine(int(rest.size()), rest.data(), &options), "glenmoor --root") << command;
    EXPECT_EQ(options.error, "") << command;
  }
}

}  // namespace
