// TextureImage: the half of making a texture from a file image that needs no device: decoded,
// scaled to the size asked, its mip chain built and, for the DXT formats, compressed.
//
// PrepareTextureImage is a pure function of its arguments (no GL, no device, no shared state), so
// loaders run it on worker threads; CreateTextureFromImage, on the device's thread, makes the
// texture and uploads the prepared levels. The two in a row are CreateTextureFromFileInMemoryEx.
// The file's bytes are outside input: a damaged file is kInvalidData, never a crash.
//
// An opaque image asked for in DXT2 to DXT5 is kept as DXT1 blocks of the same colours: the texture
// still reports the format asked, samples the same texels, and takes half the memory. DXT1 blocks of
// a texture no larger than the GL device holds decoded (GlDeviceCore::decodedTextureBytes), or of
// one its creator marks as sampled often while the device's budget for those lasts
// (GlDeviceCore::sampledOftenBytes), are decoded here, exactly as the driver samples them, and
// uploaded as 32-bit texels instead.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/D3dxTexture.h"
#include "gfx/DxtEncode.h"

namespace gfx {

struct TextureImage {
  struct Level {
    uint32_t width = 0, height = 0;
    size_t offset = 0, size = 0;  // into bytes
  };
  uint32_t width = 0, height = 0, levels = 0;
  Format format = Format::Unknown;  // of the texture to make
  bool compressed = false;          // levels hold DXT blocks of kind `blocks`, else 32-bit B, G, R, A pixels
  DxtKind blocks = DxtKind::Dxt1;
  ImageInfo info;                   // the file's own description
  std::vector<uint8_t> bytes;       // every level, largest first
  std::array<Level, 16> level{};
};

// Arguments as CreateTextureFromFileInMemoryEx's; maxWidth and maxHeight are the largest texture
// the device takes (a larger file is scaled down to them).
HResult PrepareTextureImage(std::span<const uint8_t> file, uint32_t width, uint32_t height,
                            uint32_t mipLevels, Format format, Color colorKey, uint32_t maxWidth,
                            uint32_t maxHeight, TextureImage* image);

// Threads worth giving to image work: one for each processor this process may run on, at most
// kMostLoaderThreads (more only wait on each other for memory).
constexpr int kMostLoaderThreads = 8;
int LoaderThreads();

// The largest texture the device takes, as PrepareTextureImage wants it (2048 when it does not say).
void DeviceTextureLimits(Device* device, uint32_t* maxWidth, uint32_t* maxHeight);

// sampledOften: the texture is drawn over much of every frame, so it is worth memory to sample it
// fast (the device decides how much).
HResult CreateTextureFromImage(Device* device, const TextureImage& image, uint32_t usage, Pool pool,
                               Texture** texture, bool sampledOften = false);

}  // namespace gfx
