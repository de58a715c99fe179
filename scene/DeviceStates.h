// DeviceStates: a device's render states and its two texture stages' states, taken at one moment
// and put back later, so that a pass moved later in the frame is drawn under exactly the states it
// saw in its old place.
//
// Capture reads every state through the device's getters; Restore sets only the states that differ
// from what the device holds now. Fixed storage: nothing is allocated.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/Device.h"

namespace scene {

struct DeviceStates {
  static constexpr uint32_t kStages = 2;
  std::array<uint32_t, gfx::kRenderStateCount> render{};
  std::array<std::array<uint32_t, gfx::kTextureStageStateCount>, kStages> stages{};

  void Capture(gfx::Device* device) {
    for (uint32_t s = 0; s < gfx::kRenderStateCount; ++s) device->GetRenderState(gfx::RenderState(s), &render[s]);
    for (uint32_t t = 0; t < kStages; ++t)
      for (uint32_t s = 0; s < gfx::kTextureStageStateCount; ++s)
        device->GetTextureStageState(t, gfx::TextureStageState(s), &stages[t][s]);
  }

  void Restore(gfx::Device* device) const {
    DeviceStates now;
    now.Capture(device);
    for (uint32_t s = 0; s < gfx::kRenderStateCount; ++s)
      if (now.render[s] != render[s]) device->SetRenderState(gfx::RenderState(s), render[s]);
    for (uint32_t t = 0; t < kStages; ++t)
      for (uint32_t s = 0; s < gfx::kTextureStageStateCount; ++s)
        if (now.stages[t][s] != stages[t][s]) device->SetTextureStageState(t, gfx::TextureStageState(s), stages[t][s]);
  }
};

}  // namespace scene
