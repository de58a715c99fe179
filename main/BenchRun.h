// BenchRun: `glenmoor --bench SECONDS`, the real saver headless, measured instead of written out.
//
// It watches the frames of an ordinary headless run. Each scene frame is timed from the start of its
// update to the end of its drawing (the device is finished, so the rasteriser's threads are in the
// wall time, not in the CPU time, which is the main thread's own); after each one, one reference frame
// (a clear and a present, nothing drawn) is timed the same way, so the two share whatever load the
// machine has. Heap allocations are counted over the scene frames, the first frame left out (it
// makes what is made on first use), with the number of frames that allocated at all. After SECONDS of scene frames the saver is asked to close and
// Report() prints the figures, the last line as key=value pairs.
//
// Owns its sample arrays, sized for the whole run before the first frame, so measuring allocates
// nothing inside the frames it measures.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/ScreenSaverApp.h"
#include "platform/Clock.h"

namespace glenmoor {

class BenchRun final : public app::FrameObserver {
 public:
  using Clock = std::chrono::steady_clock;
  // processStart: when main began, the start of "start to the first scene frame".
  // With a stepped clock, each frame advances it by stepMs, as a headless render does.
  BenchRun(int seconds, uint32_t width, uint32_t height, Clock::time_point processStart,
           platform::SteppedClock* clock, uint32_t stepMs);
  void FrameStarting(app::ScreenSaverApp& app) override;
  void FrameDone(app::ScreenSaverApp& app) override;
  // False when the run ended before its first frame.
  bool Report(std::FILE* out) const;

 private:
  struct Sample {
    float wallMs;
    float cpuMs;
  };
  double seconds_;
  uint32_t width_, height_;
  Clock::time_point processStart_;
  platform::SteppedClock* clock_;
  uint32_t stepMs_;
  Clock::time_point frameStart_;
  double frameCpuStart_ = 0;
  uint64_t frameHeapStart_ = 0;
  double firstFrameMs_ = -1;
  long firstFrameRssKb_ = -1;
  double sceneSeconds_ = 0;  // wall time of the run after the first frame, reference frames left out
  Clock::time_point runStart_;
  double referenceSeconds_ = 0;
  uint64_t allocations_ = 0;
  int allocatingFrames_ = 0;
  int lastAllocatingFrame_ = 0;
  std::vector<Sample> scene_, reference_;
};

}  // namespace glenmoor
