#include "app/OverlayText.h"

#include <charconv>
#include <cstddef>

namespace app {

namespace {

int8_t GlyphOf(char c) { return c < '0' ? kGlyphDot : int8_t(c - '0'); }

// Two digits of a clock field. The platform gives 0..23 and 0..59 (60 in a leap second); anything
// else is kept to two digits rather than drawn with glyphs that do not exist.
void TwoDigits(int value, int8_t* out) {
  const int v = value < 0 ? 0 : value % 100;
  out[0] = int8_t(v / 10);
  out[1] = int8_t(v % 10);
}

}  // namespace

GlyphLine ClockLine(platform::TimeOfDay time, bool twentyFourHour) {
  GlyphLine line;
  int8_t* g = line.glyphs.data();
  TwoDigits(time.hour, g);
  g[2] = kGlyphColon;
  TwoDigits(time.minute, g + 3);
  g[5] = kGlyphColon;
  TwoDigits(time.second, g + 6);
  line.count = 8;
  if (twentyFourHour) return line;
  const int hour = time.hour;
  const int shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
  TwoDigits(shown, g);
  if (g[0] == 0) g[0] = kNoGlyph;
  g[8] = hour >= 12 ? kGlyphP : kGlyphA;
  g[9] = kGlyphM;
  line.count = 10;
  return line;
}

GlyphLine CounterLine(int value) {
  GlyphLine line;
  char text[12];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  for (const char* c = text; c < r.ptr; ++c) line.glyphs[size_t(line.count++)] = GlyphOf(*c);
  return line;
}

}  // namespace app
