/*
 * Parses small texts built in memory and checks what each key finds, then loads the program's own
 * texts once. A line starting with '#' names a key, and the line after it is that key's text.
 * Lookup answers with an empty string both for an unknown key and for an empty text, so callers
 * can't tell the two apart. The last test differs from the others in that Load fills shared state,
 * which the titles and about lines are then read from.
 */
#include "settings/LocalizationTable.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Resources.h"

namespace {

// The size is passed along with the bytes, so NULs inside the text reach the parser. Callers often
// pass a temporary string that is gone before the first lookup, so the table must keep its own
// copy of the lines.
settings::LocalizationTable Table(const std::string& text) {
  settings::LocalizationTable t;
  t.Parse({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return t;
}

TEST(LocalizationTable, KeysMatchInAnyCaseWithinTwoCharactersOfLength) {
  // The two extra characters leave room for a '#' at each end. For "graphics", 8 characters long,
  // "#graphics" has 9 and matches, while "#graphics_x#" has 12 and does not.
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
  // Eight parts for seven lines: splitting stops after the sixth '%', and the last line keeps the
  // rest, separator included.
  const auto many = settings::SplitAboutText("1%2%3%4%5%6%7%8");
  EXPECT_EQ(many[6], "7%8");
}

TEST(LocalizationTable, TheTableKeepsItsFirst200LinesAndDropsTheRest) {
  // Filler lines, then a key and its text around the end of the table's capacity.
  auto lines = [](size_t filler, const std::string& tail) {
    // Filler lines start with dashes, so they use up capacity without ever being taken for keys.
    std::string text;
    for (size_t i = 0; i < filler; ++i) text += "-- " + std::to_string(i) + " --\n";
    return text + tail;
  };
  struct Case {
    const char* what;
    std::string text;
    size_t count;
    const char* key;
    const char* found;
  };
  // Lines are counted whether they are keys, texts or filler: 198 + 2 just fits into 200, while
  // with 199 the key takes the last place and its text is lost. The case with NULs gives its
  // length of 10 explicitly, because a string built from the bare literal would end at the first
  // NUL.
  const Case cases[] = {
      {"key and text as lines 199 and 200", lines(198, "#k#\nK\n"), 200, "k", "K"},
      {"key as line 200, its text dropped", lines(199, "#k#\nK\n"), 200, "k", ""},
      {"key past the capacity", lines(200, "#k#\nK\n#j#\nJ"), 200, "k", ""},
      {"many lines, no line feed at the end", lines(5000, "#k#\nK"), 200, "k", ""},
      {"short table, last line without line feed", lines(3, "#k#\nK"), 5, "k", "K"},
      {"carriage returns and NULs are dropped", std::string("#k#\r\nK\0x\r\n", 10), 2, "k", "Kx"},
  };
  for (const Case& c : cases) {
    const settings::LocalizationTable t = Table(c.text);
    EXPECT_EQ(t.count(), c.count) << c.what;
    EXPECT_EQ(t.Lookup(c.key), c.found) << c.what;
  }
}

TEST(LocalizationTable, ALongLineIsKeptWhole) {
  const std::string text(100000, 'x');
  const settings::LocalizationTable t = Table("#long#\n" + text + "\n#next#\nN\n");
  // The key after the long line must be found too, which shows that the long line was neither cut
  // nor split into several.
  EXPECT_EQ(t.Lookup("long"), text);
  EXPECT_EQ(t.Lookup("next"), "N");
}

TEST(LocalizationTable, TheProgramsTextsAreFound) {
  // Has to come first: the checks below read what this call stores.
  settings::LocalizationTable::Load(platform::BuiltInResources());
  EXPECT_FALSE(settings::ConfigurationTitle.empty());
  EXPECT_FALSE(settings::LocalizationTable::Text("OK").empty());
  EXPECT_FALSE(settings::AboutLines[0].empty());
}

}  // namespace
