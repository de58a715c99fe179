// ShotStats: what a frame shows at a glance, for comparing shots before and after a change of the
// world: how much of it is sky, how much contrast it has and how bright it is.
//
// Sky is told by colour (the sky box's blues and its pale clouds), so the figure also works on
// frames the program wrote itself, where no depth is left to ask.
#pragma once

#include <cstdint>
#include <vector>

namespace shots {

struct FrameStats {
  double skyFraction = 0;  // 0..1
  double contrast = 0;     // standard deviation of grey, 0..255
  double brightness = 0;   // mean grey, 0..255
};

FrameStats MeasureFrame(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);

// Running means over the frames of one shot.
struct ShotSummary {
  int frames = 0;
  FrameStats sum;
  void Add(const FrameStats& f);
  FrameStats Mean() const;
};

}  // namespace shots
