// Clock: the program's sense of time: a 32-bit millisecond counter, a sleep, the local time of day, and
// the CPU time the process has spent.
//
// The system clock is monotonic and wraps after 49.7 days like the counter it stands in for; its time
// of day is the local one, in the zone TZ names (read once, at the first reading). A stepped clock is
// the seam for headless rendering and tests: its time moves only when told (Advance), its time of day
// is the one it was given plus the whole seconds advanced since, and its Sleep returns at once, so a
// run with a fixed frame step gives the same frames every time.
#pragma once

#include <cstdint>

namespace platform {

struct TimeOfDay {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t TimeGetTime() = 0;  // milliseconds since an arbitrary start
  virtual void Sleep(uint32_t ms) = 0;
  virtual TimeOfDay LocalTime() = 0;
  // Whether time passes while Sleep sleeps: a loop must not wait for a moment that such a clock
  // would never reach.
  virtual bool SleepPassesTime() const { return true; }
  // Milliseconds of CPU time the whole process has used, every thread counted (a graphics driver's
  // own threads too); 0 from a clock that does not count it.
  virtual double ProcessCpuMs() { return 0; }

  // What the scene seeds its random numbers from: the wall clock's seconds, or a seed fixed for
  // reproducible runs.
  uint32_t SeedTime() const;
  void SetSeed(uint32_t seed) {
    seed_ = seed;
    seedGiven_ = true;
  }

 private:
  uint32_t seed_ = 0;
  bool seedGiven_ = false;
};

class SystemClock final : public Clock {
 public:
  uint32_t TimeGetTime() override;
  void Sleep(uint32_t ms) override;
  TimeOfDay LocalTime() override;
  double ProcessCpuMs() override;
};

class SteppedClock final : public Clock {
 public:
  explicit SteppedClock(uint32_t start = 0, TimeOfDay timeOfDay = {12, 0, 0})
      : now_(start), start_(start), timeOfDay_(timeOfDay) {}
  uint32_t TimeGetTime() override { return now_; }
  void Sleep(uint32_t) override {}
  TimeOfDay LocalTime() override;
  bool SleepPassesTime() const override { return false; }
  void Advance(uint32_t ms) { now_ += ms; }

 private:
  uint32_t now_;
  uint32_t start_;
  TimeOfDay timeOfDay_;
};

// The process's system clock (stateless; shared by whoever has no clock of their own).
Clock& DefaultClock();

}  // namespace platform
