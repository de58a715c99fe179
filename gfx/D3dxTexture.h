// D3dxTexture: textures made from image files held in memory, and empty or render-target textures.
//
// CreateTextureFromFileInMemoryEx decodes a JPEG, TGA or BMP file image (gfx/ImageDecode.h), scales it
// to the requested size, builds the mip chain (each level the 2 x 2 average of the one above) and
// fills a new texture of the requested format; DXT formats are compressed here (gfx/DxtEncode.h),
// not by the driver. gfx/TextureImage.h splits it into the part any thread may run and the part
// that needs the device. The file's bytes are outside input: a damaged file is kInvalidData, never
// a crash.
//
// Arguments follow the helper library the scene was written against: 0 or kDefault for the size
// means the file's size, for the mip count a full chain; Format::Unknown means the file's own
// (A8R8G8B8 with alpha, X8R8G8B8 without). Allocates only while it runs; never keeps state.
#pragma once

#include <cstdint>

#include "gfx/Device.h"

namespace gfx {

constexpr uint32_t kDefault = 0xFFFFFFFFu;
// The file is not an image we can read.
constexpr HResult kInvalidData = int32_t(0x88760B59u);

namespace ImageFilter {
constexpr uint32_t None = 1, Point = 2, Linear = 3, Triangle = 4, Box = 5;
constexpr uint32_t Dither = 8u << 16;
}  // namespace ImageFilter

enum class ImageFileFormat : uint32_t { Bmp = 0, Jpg = 1, Tga = 2 };

struct ImageInfo {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t Depth = 1;
  uint32_t MipLevels = 1;
  gfx::Format Format = gfx::Format::Unknown;
  gfx::ResourceType ResourceType = gfx::ResourceType::Texture;
  gfx::ImageFileFormat ImageFileFormat = gfx::ImageFileFormat::Bmp;
};

// An empty texture (render targets with Usage::RenderTarget in the default pool). mipLevels 0 = a
// full chain.
HResult CreateTexture(Device* device, uint32_t width, uint32_t height, uint32_t mipLevels,
                      uint32_t usage, Format format, Pool pool, Texture** texture);

// colorKey 0 = none; otherwise pixels of exactly that ARGB colour (alpha included) become
// transparent black. palette is not used (no palettised formats); info, when given, describes the
// file.
HResult CreateTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size,
                                        uint32_t width, uint32_t height, uint32_t mipLevels,
                                        uint32_t usage, Format format, Pool pool, uint32_t filter,
                                        uint32_t mipFilter, Color colorKey, ImageInfo* info,
                                        void* palette, Texture** texture);

}  // namespace gfx
