// The glyph of every position of the clock and of the frame-rate counter.
#include <gtest/gtest.h>

#include <string>

#include "app/OverlayText.h"

namespace {

// A line spelled with its characters: ' ' for an empty position, '.' for the dot glyph.
std::string Spell(const app::GlyphLine& line) {
  static const char kShown[] = "0123456789:.AMP";
  std::string text;
  for (int i = 0; i < line.count; ++i) {
    const int g = line.glyphs[size_t(i)];
    text += g == app::kNoGlyph ? ' ' : kShown[g];
  }
  return text;
}

TEST(OverlayText, ClockInBothForms) {
  struct Case {
    platform::TimeOfDay time;
    bool twentyFourHour;
    const char* shown;
  };
  const Case cases[] = {
      {{13, 5, 9}, false, " 1:05:09PM"},
      {{0, 0, 0}, false, "12:00:00AM"},
      {{12, 0, 0}, false, "12:00:00PM"},
      {{1, 2, 3}, false, " 1:02:03AM"},
      {{11, 59, 59}, false, "11:59:59AM"},
      {{23, 59, 59}, false, "11:59:59PM"},
      {{22, 30, 0}, false, "10:30:00PM"},
      {{13, 5, 9}, true, "13:05:09"},
      {{0, 0, 0}, true, "00:00:00"},
      {{23, 59, 60}, true, "23:59:60"},  // a leap second
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Spell(app::ClockLine(c.time, c.twentyFourHour)), c.shown)
        << c.time.hour << ":" << c.time.minute << ":" << c.time.second << (c.twentyFourHour ? " 24h" : " 12h");
  }
}

TEST(OverlayText, CounterIsTheDecimalNumber) {
  struct Case {
    int value;
    const char* shown;
  };
  const Case cases[] = {{0, "0"}, {7, "7"}, {123, "123"}, {499, "499"}, {-5, ".5"}, {2147483647, "2147483647"}};
  for (const Case& c : cases) EXPECT_EQ(Spell(app::CounterLine(c.value)), c.shown) << c.value;
}

}  // namespace
