// The clock's time of day: the system's in the zone TZ names, the stepped clock's moving with its steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/Clock.h"

namespace {

// Seconds since midnight, so that times can be compared and subtracted as one number: 13:05:09
// gives 46800 + 300 + 9 = 47109.
int Seconds(platform::TimeOfDay t) { return t.hour * 3600 + t.minute * 60 + t.second; }

class ZoneGuard {
 public:
  ZoneGuard() {
    // Copied, because a later setenv may invalidate the pointer. An empty optional means TZ was
    // not set, so the destructor removes it again.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  ~ZoneGuard() {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(Clock, SystemTimeOfDayFollowsTz) {
  ZoneGuard guard;
  platform::SystemClock clock;
  platform::TimeOfDay utc, india;
  std::tm expected{};
  // Both readings within one second of the wall clock, or the comparison means nothing.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::time_t before = std::time(nullptr);
    setenv("TZ", "UTC0", 1);
    tzset();
    utc = clock.LocalTime();
    // POSIX counts offsets westward, so -5:30 means five and a half hours ahead of UTC.
    setenv("TZ", "IST-5:30", 1);
    tzset();
    india = clock.LocalTime();
    if (std::time(nullptr) != before) continue;
    gmtime_r(&before, &expected);
    break;
  }
  EXPECT_EQ(utc.hour, expected.tm_hour);
  EXPECT_EQ(utc.minute, expected.tm_min);
  EXPECT_EQ(utc.second, expected.tm_sec);
  // Adding a day before the modulo handles midnight: 20:00 UTC is 01:30 in India, and 5400 - 72000
  // + 86400 = 19800 seconds, which is 5:30.
  EXPECT_EQ((Seconds(india) - Seconds(utc) + 86400) % 86400, 5 * 3600 + 30 * 60);
}

TEST(Clock, SteppedTimeOfDayMovesWithWholeSeconds) {
  struct Case {
    platform::TimeOfDay start;
    uint32_t advancedMs;
    platform::TimeOfDay shown;
  };
  const Case cases[] = {
      {{13, 5, 9}, 0, {13, 5, 9}},
      {{13, 5, 9}, 999, {13, 5, 9}},
      {{13, 5, 9}, 1000, {13, 5, 10}},
      {{13, 5, 9}, 3600 * 1000 + 51 * 1000, {14, 6, 0}},
      {{23, 59, 59}, 1000, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    platform::SteppedClock clock(5000, c.start);
    // For the fourth case 3651 seconds are added to 47109, giving 50760, or 14:06:00.
    clock.Advance(c.advancedMs);
    const platform::TimeOfDay t = clock.LocalTime();
    EXPECT_EQ(Seconds(t), Seconds(c.shown)) << c.advancedMs << " ms after " << Seconds(c.start) << " s";
  }
}

}  // namespace
