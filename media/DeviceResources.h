// DeviceResources: the program's one texture table and one buffer pool, the door through which the
// readers and drawers reach them.
//
// The framework owns the one instance and attaches its device to both when it makes the device; it
// hands the instance to whatever makes or draws a texture or a buffer, beside the device. Tests and
// benchmarks make their own over a headless device and attach it the same way. AttachDevice comes
// before the first load; ReleaseAll (or the framework's shutdown, which releases the two in its own
// order) before the device goes. Never released by destruction: a texture needs its device's context.
#pragma once

#include <cstdint>

#include "gfx/Direct3D.h"
#include "media/BufferPool.h"
#include "media/TextureTable.h"

namespace media {

struct DeviceResources {
  // Hands both the device: the table picks its formats from the adapter's, the pool records the
  // device's viewport. `window` owns the table's warning boxes (0 for none).
  void AttachDevice(gfx::Direct3D* direct3D, gfx::Device* device, gfx::Format adapterFormat, uintptr_t window);
  // Drops every texture, then every buffer.
  void ReleaseAll();

  TextureTable textures;
  BufferPool buffers;
};

}  // namespace media
