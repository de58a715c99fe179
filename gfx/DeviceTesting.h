// DeviceTesting: what tests may do to a GL device that a program never does.
#pragma once

#include <cstdint>

#include "gfx/Device.h"

namespace gfx {

// The next `count` texture and depth-surface creations of the device fail with `result` (for example
// D3DERR_OUTOFVIDEOMEMORY), so the callers' fallbacks can be tried.
void FailNextCreations(Device* device, uint32_t count, HResult result);

}  // namespace gfx
