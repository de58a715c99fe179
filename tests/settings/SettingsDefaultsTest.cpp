/*
 * Checks how the defaults text is parsed into key and value entries, how those are looked up, and
 * how the embedded copy of the text fills the global settings record. Trouble is reported through
 * message boxes, so most tests hand in a recording sink and compare what it caught, or that it
 * caught nothing. The last two tests work on process-wide state: one loads the built-in resource,
 * the other swaps in an empty resource set, puts the built-in one back and leaves the record at
 * its built-in values.
 */
#include "settings/SettingsDefaults.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Resources.h"
#include "tests/settings/RecordingBoxes.h"

namespace {

using settings::SettingsDefaults;
using testing_boxes::RecordingBoxes;

// Spelled as byte escapes so that the comparison is with the exact Windows-1251 bytes, whatever
// encoding this source is saved in.
const char kBadFormat1251[] =
    "\xED\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xFB\xE9 \xF4\xEE\xF0\xEC\xE0\xF2 \xF4\xE0\xE9\xEB\xE0 def_settings.txt";
const char kNotFound1251[] = "\xCD\xE5 \xED\xE0\xE9\xE4\xE5\xED \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE2 \xF4\xE0\xE9\xEB\xE5 def_settings.txt";

// The returned object keeps a pointer to the sink, and later lookups report there too, so the sink
// must outlive it. The text is often a temporary that is gone before the entries are looked at, so
// the tests count on entries that do not point into it.
SettingsDefaults Parsed(const std::string& text, platform::MessageBoxSink& boxes) {
  SettingsDefaults d;
  d.boxes = &boxes;
  d.Parse({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return d;
}

TEST(SettingsDefaults, LinesNormaliseToKeyAndValue) {
  struct Case {
    const char* text;
    const char* key;
    int32_t value;
  };
  // Spaces inside a value go, so "1 024" is 1024, and anything after the semicolon is dropped.
  // Keys match in any case, but only a lower-case "true" is 1: "TRUE" is read as a number and
  // gives 0. A number stops at the first character that does not fit, and one too large is held at
  // INT32_MAX. The literal split before "00" ends the hex escape, which would otherwise swallow
  // the digits.
  const Case cases[] = {
      {"MusicVolume\t= 70;\r\n", "musicvolume", 70},
      {"MusicVolume = 70; the volume\r\n", "MUSICVOLUME", 70},
      {"MW = 1 024;\r\n", "MW", 1024},
      {"ShowTime = true;\r\n", "showtime", 1},
      {"ShowTime = TRUE;\r\n", "ShowTime", 0},
      {"ShowFPS = false;\r\n", "ShowFPS", 0},
      {"GammControl = 300;\r\n", "GammControl", 300},
      {"FSAA = -4x;\r\n", "FSAA", -4},
      {"FSAA = x4;\r\n", "FSAA", 0},
      {"MH = 99999999999999;\r\n", "MH", INT32_MAX},
      {"\xC0MH\xFF = 6\xE9" "00;\r\n", "MH", 600},  // bytes above 0x7F vanish
      {"MW = 1;\r\nMW = 2;\r\n", "MW", 1},         // the first occurrence wins
  };
  for (const Case& c : cases) {
    RecordingBoxes boxes;
    SettingsDefaults d = Parsed(c.text, boxes);
    bool found = false;
    EXPECT_EQ(d.GetInt(c.key, &found), c.value) << c.text;
    EXPECT_TRUE(found) << c.text;
    EXPECT_TRUE(boxes.boxes.empty()) << c.text;
  }
}

TEST(SettingsDefaults, CommentsBlankLinesAndLoneLineFeeds) {
  RecordingBoxes boxes;
  // The last line has no line end and still counts as an entry; the second semicolon on the line
  // before it is just part of the dropped tail.
  SettingsDefaults d = Parsed("; heading\r\n\r\n   \r\nA = 1; tail ; more\r\nB = 2;", boxes);
  ASSERT_EQ(d.count(), 2u);
  EXPECT_EQ(d.entry(0).key, "A");
  EXPECT_EQ(d.entry(1).value, "2");
  // LF-only line ends make one line: only the first setting survives, nothing after a leading comment.
  EXPECT_EQ(Parsed("A = 1;\nB = 2;\n", boxes).count(), 1u);
  EXPECT_EQ(Parsed("; c\nA = 1;\n", boxes).count(), 0u);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(SettingsDefaults, ALineWithoutEqualsIsReportedAndKeptAsItsOwnValue) {
  RecordingBoxes boxes;
  SettingsDefaults d = Parsed("ShowFPS\r\n", boxes);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, kBadFormat1251);
  EXPECT_EQ(boxes.boxes[0].caption, "");
  EXPECT_EQ(boxes.boxes[0].page, platform::CodePage::Windows1251);
  ASSERT_EQ(d.count(), 1u);
  EXPECT_EQ(d.entry(0).value, "ShowFPS");
  EXPECT_EQ(d.GetInt("showfps"), 0);
}

TEST(SettingsDefaults, AMissingKeyShowsItsLowerCaseNameAndStopsNothing) {
  RecordingBoxes boxes;
  SettingsDefaults d = Parsed("A = 1;\r\n", boxes);
  // Starts as true so that the false below proves the lookup wrote to it.
  bool found = true;
  EXPECT_EQ(d.GetInt("MusicVolume", &found), 0);
  EXPECT_FALSE(found);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, kNotFound1251);
  EXPECT_EQ(boxes.boxes[0].caption, "musicvolume");
}

// The keys run from K0 to K149, so K99 is the last one kept; the lookup with a small k finds it as
// well.
TEST(SettingsDefaults, MoreThanOneHundredEntriesKeepTheFirstHundred) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + ";\r\n";
  SettingsDefaults d = Parsed(text, platform::SystemMessageBoxes());
  EXPECT_EQ(d.count(), 100u);
  EXPECT_EQ(d.GetInt("k99"), 99);
}

TEST(DefaultSettingsResource, HoldsTheShippedDefaultsByteForByte) {
  RecordingBoxes boxes;
  const auto bytes = platform::FindResource("CustomData", 512);
  ASSERT_FALSE(bytes.empty());
  const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // CR LF throughout, and no lone line feed.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << i;
    }
  }
  // Searching backwards from position 0 can match only at the start, so this is a "begins with"
  // test.
  EXPECT_EQ(text.rfind("; \xCE\xE1\xF9\xE8\xE5 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB", 0), 0u);  // "Общие параметры"
  // Loading parses the resource into the shared entries, and applying then copies them by name
  // into the record, so the order matters.
  settings::LoadDefaultSettings(boxes);
  settings::ApplyNamedDefaults(boxes);
  EXPECT_TRUE(boxes.boxes.empty());
  const settings::SaverSettings& s = settings::DefaultSettings;
  EXPECT_EQ(s.ShowFPS, 0);
  EXPECT_EQ(s.ExitOnMouseMove, 0);
  EXPECT_EQ(s.ShowTime, 1);
  EXPECT_EQ(s.Music, 1);
  EXPECT_EQ(s.SFX, 1);
  EXPECT_EQ(s.MusicVolume, 70);
  EXPECT_EQ(s.Width, 800);
  EXPECT_EQ(s.Height, 600);
  EXPECT_EQ(s.BitCount, 32);
  EXPECT_EQ(s.FSAA, 0);
  EXPECT_EQ(s.UseDesktopSettings, 1);
  EXPECT_EQ(s.DigClock_24H, 1);
  EXPECT_EQ(s.GammControl, 100);
  EXPECT_TRUE(settings::UseMoreGrassDefault);
  EXPECT_EQ(settings::WebSiteUrl.rfind("http://", 0), 0u);
  // Fifteen entries, one for each of the fifteen keys the next test expects to be reported.
  EXPECT_EQ(settings::Defaults().count(), 15u);
}

TEST(DefaultSettingsResource, AMissingResourceReportsEveryKeyInOrderAndKeepsBuiltInValues) {
  RecordingBoxes boxes;
  const platform::EmbeddedResourceSet empty({});
  platform::SetResourceSet(&empty);
  // An earlier test may have left the shipped values here, such as volume 70, which would hide
  // whether the built-in 100 is kept.
  settings::DefaultSettings = settings::SaverSettings{};
  // Loading has to drop entries left by an earlier load; otherwise the lookups would succeed and
  // no box would appear.
  settings::LoadDefaultSettings(boxes);
  settings::ApplyNamedDefaults(boxes);
  // The set in use is a local object, so the built-in one goes back before the first assertion
  // that could return early and leave a dangling pointer.
  platform::SetResourceSet(&platform::BuiltInResources());
  const char* order[] = {"main_web_site_url", "usemoregrass", "digclock_24h", "exitonmousemove", "fsaa",
                         "gammcontrol", "mbitcount", "mh", "mw", "music", "sfx", "musicvolume", "showfps",
                         "showtime", "usedktpset"};
  ASSERT_EQ(boxes.boxes.size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(boxes.boxes[i].caption, order[i]);
  EXPECT_EQ(settings::DefaultSettings.MusicVolume, 100);
  EXPECT_EQ(settings::DefaultSettings.ExitOnMouseMove, 1);
  // Unlike the record, the address is not kept when its key is missing: it ends up empty even if
  // an earlier test filled it.
  EXPECT_TRUE(settings::WebSiteUrl.empty());
}

}  // namespace
