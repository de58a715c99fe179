#include "gfx/DeviceTesting.h"

#include "gfx/GlDeviceImpl.h"

namespace gfx {

void FailNextCreations(Device* device, uint32_t count, HResult result) {
  // GlDevice is the only device there is.
  auto* gl = static_cast<GlDevice*>(device);
  gl->pipe.failCreations = count;
  gl->pipe.failResult = result;
}

}  // namespace gfx
