#include "platform/Clock.h"

#include <ctime>

namespace platform {

namespace {
uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}
}  // namespace

// Counted from the clock's first reading rather than from boot, so the counter's wrap comes after
// 49.7 days of the program's run rather than of the machine's.
uint32_t SystemClock::TimeGetTime() {
  static const uint64_t start = MonotonicMs();
  return uint32_t(MonotonicMs() - start);
}

void SystemClock::Sleep(uint32_t ms) {
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

TimeOfDay SystemClock::LocalTime() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

double SystemClock::ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

TimeOfDay SteppedClock::LocalTime() {
  if (now_ == start_) return timeOfDay_;
  constexpr uint32_t kDay = 24 * 60 * 60;
  const uint32_t given = uint32_t(timeOfDay_.hour * 3600 + timeOfDay_.minute * 60 + timeOfDay_.second);
  const uint32_t t = (given + (now_ - start_) / 1000) % kDay;
  return {int(t / 3600), int(t / 60 % 60), int(t % 60)};
}

uint32_t Clock::SeedTime() const { return seedGiven_ ? seed_ : uint32_t(time(nullptr)); }

Clock& DefaultClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace platform
