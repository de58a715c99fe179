// FramePasses: the named passes of a scene frame, and the observer that hears each one end.
//
// The scene tells its observer after every pass of RenderFrame and DrawWorld, in drawing order; a
// measurement finishes the device there and reads its clocks. Nothing observes a normal run (the
// observer is null and costs one test per pass). The snapshot at a cut is told as one pass of its
// own (Capture), not as the passes inside it.
#pragma once

#include <array>

namespace scene {

enum class FramePass {
  Sky,
  Sun,
  Terrain,
  Shadow,
  Objects,
  River,
  Smoke,
  Grass,
  SunMask,
  Shafts,
  Transition,
  Overlays,
  Present,
  Capture,
  Count
};

constexpr int kFramePassCount = int(FramePass::Count);

constexpr std::array<const char*, kFramePassCount> kFramePassNames = {
    "sky",    "sun",     "terrain", "shadow",     "objects",  "river",   "smoke",
    "grass",  "sun mask", "shafts", "transition", "overlays", "present", "cut capture"};

class FramePassObserver {
 public:
  virtual ~FramePassObserver() = default;
  virtual void PassDone(FramePass pass) = 0;
};

}  // namespace scene
