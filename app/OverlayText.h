// OverlayText: which glyph goes at which position of the clock and of the frame-rate counter.
//
// The overlay draws characters as pictures: glyph c - '0' for a character c, so the digits are
// glyphs 0-9 and the colon (which follows '9') is glyph 10. The 12-hour clock is two positions
// longer than the 24-hour one (A or P, then M) and leaves an hour's tens digit of 0 empty. Plain
// values on the stack: nothing here allocates, so the frame loop may call it every frame.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Clock.h"

namespace app {

constexpr int8_t kNoGlyph = -1;
constexpr int8_t kGlyphColon = 10, kGlyphDot = 11, kGlyphA = 12, kGlyphM = 13, kGlyphP = 14;

// Glyph indexes by position; kNoGlyph where a position is left empty.
struct GlyphLine {
  std::array<int8_t, 12> glyphs{};
  int count = 0;
};

// The clock's positions for a time of day: 8 in 24-hour form, 10 in 12-hour form.
GlyphLine ClockLine(platform::TimeOfDay time, bool twentyFourHour);

// The counter's positions: the number in decimal, any character below '0' (the minus sign) as the dot.
GlyphLine CounterLine(int value);

}  // namespace app
