/*
 * Passes device attachment and release on to the texture table and the buffer pool, which keep
 * their own device state separately.
 */
#include "media/DeviceResources.h"

namespace media {

void DeviceResources::AttachDevice(gfx::Direct3D* direct3D, gfx::Device* device, gfx::Format adapterFormat,
                                   uintptr_t window) {
  textures.SetTextureDevice(direct3D, device, adapterFormat, window);
  buffers.SetBufferDevice(device, window);
}

void DeviceResources::ReleaseAll() {
  textures.ReleaseTextures();
  buffers.ReleaseBuffers();
}

}  // namespace media
