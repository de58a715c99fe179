/*
 * Fills in defaults for the helper-style texture calls and passes the work on. An empty texture
 * goes straight to the device; a file image is first prepared in memory within the device's size
 * limits, then uploaded.
 */
#include "gfx/D3dxTexture.h"

#include <span>

#include "gfx/TextureImage.h"

namespace gfx {

HResult CreateTexture(Device* device, uint32_t width, uint32_t height, uint32_t mipLevels,
                      uint32_t usage, Format format, Pool pool, Texture** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (mipLevels == kDefault) mipLevels = 0;
  // Without a file to take a size from, 0 and kDefault both become 256 here.
  if (width == 0 || width == kDefault) width = 256;
  if (height == 0 || height == kDefault) height = 256;
  return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

// The unnamed parameters, both filters and the palette, have no effect.
HResult CreateTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size,
                                        uint32_t width, uint32_t height, uint32_t mipLevels,
                                        uint32_t usage, Format format, Pool pool, uint32_t,
                                        uint32_t, Color colorKey, ImageInfo* info, void*,
                                        Texture** texture) {
  if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  uint32_t maxWidth = 0, maxHeight = 0;
  DeviceTextureLimits(device, &maxWidth, &maxHeight);
  TextureImage image;
  const HResult hr = PrepareTextureImage(std::span(static_cast<const uint8_t*>(data), size), width, height,
                                         mipLevels, format, colorKey, maxWidth, maxHeight, &image);
  if (Failed(hr)) return hr;
  // Filled once the image is prepared, so it is set even if creating the texture then fails.
  if (info) *info = image.info;
  return CreateTextureFromImage(device, image, usage, pool, texture);
}

}  // namespace gfx
