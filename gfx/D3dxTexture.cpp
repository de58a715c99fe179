#include "gfx/D3dxTexture.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "gfx/GlTexture.h"
#include "gfx/ImageDecode.h"
#include "gfx/ImageResample.h"

namespace gfx {
namespace {

// Fills one level through a lock, for textures that cannot take 32-bit pixels directly.
HResult FillByLock(Texture* texture, uint32_t level, Format format, const uint8_t* bgra, uint32_t w,
                   uint32_t h) {
  LockedRect locked;
  HResult hr = texture->LockRect(level, &locked, nullptr, 0);
  if (Failed(hr)) return hr;
  for (uint32_t y = 0; y < h; ++y) {
    auto* row = static_cast<uint8_t*>(locked.pBits) + size_t(locked.Pitch) * y;
    const uint8_t* src = bgra + size_t(y) * w * 4;
    for (uint32_t x = 0; x < w; ++x, src += 4) {
      const uint32_t b = src[0], g = src[1], r = src[2], a = src[3];
      switch (format) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8: std::memcpy(row + x * 4, src, 4); break;
        case Format::R5G6B5: {
          const uint16_t v = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
          std::memcpy(row + x * 2, &v, 2);
          break;
        }
        case Format::A4R4G4B4: {
          const uint16_t v = uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
          std::memcpy(row + x * 2, &v, 2);
          break;
        }
        default:
          texture->UnlockRect(level);
          return D3DERR_INVALIDCALL;
      }
    }
  }
  return texture->UnlockRect(level);
}

HResult FillLevel(Texture* texture, uint32_t level, Format format, const uint8_t* bgra, uint32_t w,
                  uint32_t h) {
  if (auto* gl = dynamic_cast<GlTexture*>(texture)) return gl->UploadLevel(level, bgra);
  return FillByLock(texture, level, format, bgra, w, h);
}

}  // namespace

HResult CreateTexture(Device* device, uint32_t width, uint32_t height, uint32_t mipLevels,
                      uint32_t usage, Format format, Pool pool, Texture** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (mipLevels == kDefault) mipLevels = 0;
  if (width == 0 || width == kDefault) width = 256;
  if (height == 0 || height == kDefault) height = 256;
  return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

HResult CreateTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size,
                                        uint32_t width, uint32_t height, uint32_t mipLevels,
                                        uint32_t usage, Format format, Pool pool, uint32_t,
                                        uint32_t, Color colorKey, ImageInfo* info, void*,
                                        Texture** texture) {
  if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  DecodedImage image;
  if (DecodeImage(std::span(static_cast<const uint8_t*>(data), size), image) != ImageResult::Ok)
    return kInvalidData;
  if (info) {
    info->Width = image.width;
    info->Height = image.height;
    info->Depth = 1;
    info->MipLevels = 1;
    info->Format = image.hasAlpha ? Format::A8R8G8B8 : (image.type == ImageFileType::Jpeg ? Format::X8R8G8B8 : Format::R8G8B8);
    info->ResourceType = ResourceType::Texture;
    info->ImageFileFormat = image.type == ImageFileType::Jpeg ? ImageFileFormat::Jpg
                            : image.type == ImageFileType::Tga ? ImageFileFormat::Tga
                                                               : ImageFileFormat::Bmp;
  }

  // A file larger than the device takes is scaled down to what it takes.
  Caps caps;
  const bool haveCaps = Succeeded(device->GetDeviceCaps(&caps));
  const uint32_t maxWidth = haveCaps && caps.MaxTextureWidth ? caps.MaxTextureWidth : 2048;
  const uint32_t maxHeight = haveCaps && caps.MaxTextureHeight ? caps.MaxTextureHeight : maxWidth;
  if (width == 0 || width == kDefault) width = image.width;
  if (height == 0 || height == kDefault) height = image.height;
  width = std::min(width, maxWidth);
  height = std::min(height, maxHeight);
  if (format == Format::Unknown) format = image.hasAlpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
  if (mipLevels == kDefault) mipLevels = 0;
  const uint32_t full = FullMipCount(width, height);
  const uint32_t levels = mipLevels == 0 ? full : std::min(mipLevels, full);

  if (colorKey != 0) {
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
      uint8_t* p = &image.pixels[i];
      const Color c = ColorArgb(p[3], p[2], p[1], p[0]);
      if (c == colorKey) std::memset(p, 0, 4);
    }
  }

  Texture* t = nullptr;
  HResult hr = device->CreateTexture(width, height, levels, usage, format, pool, &t);
  if (Failed(hr)) return hr;

  std::vector<uint8_t> level;
  if (width != image.width || height != image.height) {
    level.resize(size_t(width) * height * 4);
    ResampleImage(image.pixels.data(), image.width, image.height, level.data(), width, height);
  } else {
    level = std::move(image.pixels);
  }
  std::vector<uint8_t> next;
  uint32_t w = width, h = height;
  for (uint32_t l = 0; l < levels; ++l) {
    hr = FillLevel(t, l, format, level.data(), w, h);
    if (Failed(hr)) {
      t->Release();
      return hr;
    }
    if (l + 1 == levels) break;
    const uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
    next.resize(size_t(nw) * nh * 4);
    HalveImage(level.data(), w, h, next.data());
    level.swap(next);
    w = nw;
    h = nh;
  }
  *texture = t;
  return S_OK;
}

}  // namespace gfx
