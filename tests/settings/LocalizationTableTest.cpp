#include "settings/LocalizationTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

settings::LocalizationTable Table(const std::string& text) {
  settings::LocalizationTable t;
  t.Parse({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return t;
}

TEST(LocalizationTable, KeysMatchInAnyCaseWithinTwoCharactersOfLength) {
  const settings::LocalizationTable t = Table(
      "----- Video -----\r\n#Fullscreen_antialiasing#\r\nVollbild mit Antialias\r\n"
      "#graphics\nGrafik\n#graphics_x#\nfalsch\n#OK#\nOK\n#about_window_text#\na%b\n#empty#\n\n#next#\nN\n#last#");
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"fullscreen_antialiasing", "Vollbild mit Antialias"},
      {"FULLSCREEN_ANTIALIASING", "Vollbild mit Antialias"},
      {"FullScreen_AntiAliasing", "Vollbild mit Antialias"},
      {"graphics", "Grafik"},   // no closing '#': one character longer
      {"graph", ""},            // the line may be at most two longer than the key
      {"ok", "OK"},
      {"about", ""},
      {"about_window_text", "a%b"},
      {"empty", ""},            // an empty text, not the next key's
      {"last", ""},             // a key on the last line has no text
      {"missing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(t.Lookup(c.key), c.text) << c.key;
}

TEST(LocalizationTable, TheAboutTextSplitsIntoSevenLines) {
  const auto few = settings::SplitAboutText("Name%Code%Music");
  EXPECT_EQ(few[0], "Name");
  EXPECT_EQ(few[2], "Music");
  EXPECT_EQ(few[3], "");
  EXPECT_EQ(few[6], "");
  const auto many = settings::SplitAboutText("1%2%3%4%5%6%7%8");
  EXPECT_EQ(many[6], "7%8");
}

TEST(LocalizationTable, TheProgramsTextsAreFound) {
  settings::LocalizationTable::Load();
  EXPECT_FALSE(settings::ConfigurationTitle.empty());
  EXPECT_FALSE(settings::LocalizationTable::Text("OK").empty());
  EXPECT_FALSE(settings::AboutLines[0].empty());
}

}  // namespace
