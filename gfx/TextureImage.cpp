/*
 * Turns the bytes of an image file into a finished mip chain and puts that chain into a texture,
 * in two stages. PrepareTextureImage takes no device, only size limits such as DeviceTextureLimits
 * reports; it decodes, scales, halves and, for block formats, compresses, leaving all levels in
 * one byte array located by offset and size. CreateTextureFromImage then makes the texture and
 * uploads those levels in order. On the way it may expand DXT1 blocks back to texels, within
 * budgets kept in the device core that successive textures share.
 */
#include "gfx/TextureImage.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "gfx/GlDeviceImpl.h"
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
    // The source is tightly packed, but the texture's rows lie Pitch bytes apart, which may be
    // more than the pixels take.
    auto* row = static_cast<uint8_t*>(locked.pBits) + size_t(locked.Pitch) * y;
    const uint8_t* src = bgra + size_t(y) * w * 4;
    for (uint32_t x = 0; x < w; ++x, src += 4) {
      const uint32_t b = src[0], g = src[1], r = src[2], a = src[3];
      switch (format) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8: std::memcpy(row + x * 4, src, 4); break;
        case Format::R5G6B5: {
          // Keeps the top bits of each channel: r 64, g 128, b 255 give 8, 32 and 31, packed as
          // 0x441F.
          const uint16_t v = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
          std::memcpy(row + x * 2, &v, 2);
          break;
        }
        case Format::A4R4G4B4: {
          const uint16_t v = uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
          std::memcpy(row + x * 2, &v, 2);
          break;
        }
        // The level is still locked here, so it is unlocked before the error goes back.
        default:
          texture->UnlockRect(level);
          return D3DERR_INVALIDCALL;
      }
    }
  }
  return texture->UnlockRect(level);
}

// Levels this large are compressed in bands on threads of their own: a 2048 x 2048 sky face would
// otherwise keep one loader thread busy long after the others are done.
constexpr size_t kBandedPixels = 512 * 1024;

// Returns only when every band is done, so both buffers need to last no longer than the call.
// Small levels, or a single available processor, take the one-pass route.
void EncodeLevel(DxtKind kind, const uint8_t* bgra, uint32_t width, uint32_t height, uint8_t* out) {
  const uint32_t blockRows = (height + 3) / 4;
  const uint32_t bands = size_t(width) * height < kBandedPixels ? 1 : std::min(blockRows, uint32_t(LoaderThreads()));
  if (bands <= 1) {
    EncodeDxt(kind, bgra, width, height, out);
    return;
  }
  // Bands of whole block rows: only the last one meets the image's edge, so the blocks are the
  // same as one pass would make.
  const uint32_t rowsPerBand = (blockRows + bands - 1) / bands;
  // The size of a strip four pixels high, that is one row of blocks, which places each band's
  // output.
  const size_t blockRowBytes = DxtLevelBytes(kind, width, 4);
  std::vector<std::thread> helpers;
  // Starts at the second band; the calling thread does the first. With 512 block rows and 6 bands,
  // rowsPerBand is 86, helpers start at 86, 172, 258, 344 and 430, and the last has 82 rows.
  for (uint32_t first = rowsPerBand; first < blockRows; first += rowsPerBand) {
    const uint32_t top = first * 4, rows = std::min(rowsPerBand * 4, height - top);
    helpers.emplace_back(EncodeDxt, kind, bgra + size_t(top) * width * 4, width, rows, out + first * blockRowBytes);
  }
  EncodeDxt(kind, bgra, width, std::min(rowsPerBand * 4, height), out);
  // The helpers still use the caller's buffers, and destroying an unjoined std::thread would end
  // the program.
  for (std::thread& t : helpers) t.join();
}

// DXT2 and DXT4 share the block layouts of DXT3 and DXT5 and differ only in premultiplied alpha.
// Uncompressed formats fall through to Dxt5, a value that is unused while compressed is false.
DxtKind BlocksOf(Format format) {
  if (format == Format::DXT1) return DxtKind::Dxt1;
  if (format == Format::DXT2 || format == Format::DXT3) return DxtKind::Dxt3;
  return DxtKind::Dxt5;
}

size_t DecodedBytes(const TextureImage& image) {
  size_t bytes = 0;
  for (uint32_t l = 0; l < image.levels; ++l) bytes += size_t(image.level[l].width) * image.level[l].height * 4;
  return bytes;
}

// The texels of every level of DXT1 blocks, as the GL device samples them, when the device holds a
// texture of their size decoded, or one sampled often while its budget for those lasts; empty when
// it does not, or when a block decodes differently on different processors. (The device is the texture's: the one the caller has may wrap it.)
std::vector<uint8_t> TexelsToHold(const GlDevice& device, const TextureImage& image, bool sampledOften) {
  if (!image.compressed || image.blocks != DxtKind::Dxt1) return {};
  const size_t bytes = DecodedBytes(image);
  const GlDeviceCore& core = device.core;
  // A small texture is admitted whatever the shared budget holds; a larger one must be sampled
  // often and fit in what is left of it.
  const bool small = bytes <= core.decodedTextureBytes;
  if (!small && !(sampledOften && core.sampledOftenHeld + bytes <= core.sampledOftenBytes)) return {};
  std::vector<uint8_t> texels(bytes);
  size_t at = 0;
  for (uint32_t l = 0; l < image.levels; ++l) {
    const TextureImage::Level& level = image.level[l];
    // One refused level drops the whole chain, so a texture is never part decoded and part
    // compressed.
    if (!DecodeDxt1AsSampled(image.bytes.data() + level.offset, level.width, level.height, texels.data() + at))
      return {};
    at += size_t(level.width) * level.height * 4;
  }
  return texels;
}

}  // namespace

// Counts the processors this thread may run on, not those of the machine. A failed query counts as
// one, so the result is at least 1.
int LoaderThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int available = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return std::clamp(available, 1, kMostLoaderThreads);
}

void DeviceTextureLimits(Device* device, uint32_t* maxWidth, uint32_t* maxHeight) {
  Caps caps;
  const bool haveCaps = device != nullptr && Succeeded(device->GetDeviceCaps(&caps));
  *maxWidth = haveCaps && caps.MaxTextureWidth ? caps.MaxTextureWidth : 2048;
  *maxHeight = haveCaps && caps.MaxTextureHeight ? caps.MaxTextureHeight : *maxWidth;
}

HResult PrepareTextureImage(std::span<const uint8_t> file, uint32_t width, uint32_t height,
                            uint32_t mipLevels, Format format, Color colorKey, uint32_t maxWidth,
                            uint32_t maxHeight, TextureImage* image) {
  *image = TextureImage{};
  DecodedImage decoded;
  if (DecodeImage(file, decoded) != ImageResult::Ok) return kInvalidData;
  ImageInfo& info = image->info;
  info.Width = decoded.width;
  info.Height = decoded.height;
  info.Depth = 1;
  info.MipLevels = 1;
  info.Format = decoded.hasAlpha ? Format::A8R8G8B8
                                 : (decoded.type == ImageFileType::Jpeg ? Format::X8R8G8B8 : Format::R8G8B8);
  info.ResourceType = ResourceType::Texture;
  info.ImageFileFormat = decoded.type == ImageFileType::Jpeg ? ImageFileFormat::Jpg
                         : decoded.type == ImageFileType::Tga ? ImageFileFormat::Tga
                                                              : ImageFileFormat::Bmp;

  // A file larger than the device takes is scaled down to what it takes.
  if (width == 0 || width == kDefault) width = decoded.width;
  if (height == 0 || height == kDefault) height = decoded.height;
  // Each side is limited by itself: 4096 x 1024 under a limit of 2048 becomes 2048 x 1024.
  width = std::min(width, maxWidth);
  height = std::min(height, maxHeight);
  if (format == Format::Unknown) format = decoded.hasAlpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
  if (mipLevels == kDefault) mipLevels = 0;
  const uint32_t full = FullMipCount(width, height);
  // Zero asks for the full chain. For 256 x 64 that is 9 levels, so a request for 12 gives 9 and
  // one for 3 gives 3, within the level array's capacity.
  const uint32_t levels = std::min<uint32_t>(mipLevels == 0 ? full : std::min(mipLevels, full),
                                             uint32_t(image->level.size()));

  // A key of 0 turns this off. The match is exact, alpha included, and must precede scaling, which
  // would blend key pixels with their neighbours, and the opacity test, which has to see the
  // cleared pixels.
  if (colorKey != 0) {
    for (size_t i = 0; i < decoded.pixels.size(); i += 4) {
      uint8_t* p = &decoded.pixels[i];
      if (ColorArgb(p[3], p[2], p[1], p[0]) == colorKey) std::memset(p, 0, 4);
    }
  }

  image->width = width;
  image->height = height;
  image->levels = levels;
  image->format = format;
  image->compressed = IsCompressedFormat(format);
  image->blocks = BlocksOf(format);
  // Alpha that is 255 everywhere stays so in every level, and DXT1's four-colour blocks hold it.
  if (image->compressed && image->blocks != DxtKind::Dxt1 &&
      AllOpaque(decoded.pixels.data(), size_t(decoded.width) * decoded.height))
    image->blocks = DxtKind::Dxt1;

  // Lays the levels end to end: 8 x 2 uncompressed gives sizes 64, 16, 8 and 4 at offsets 0, 64,
  // 80 and 88. The block kind must be settled by now, as DXT1 blocks take half the bytes of the
  // others.
  size_t total = 0;
  for (uint32_t l = 0, w = width, h = height; l < levels; ++l, w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
    TextureImage::Level& level = image->level[l];
    level.width = w;
    level.height = h;
    level.offset = total;
    level.size = image->compressed ? DxtLevelBytes(image->blocks, w, h) : size_t(w) * h * 4;
    total += level.size;
  }
  image->bytes.resize(total);

  // The level being made, as 32-bit pixels; uncompressed levels are made in place.
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> next;
  uint8_t* current = image->compressed ? nullptr : image->bytes.data();
  if (width != decoded.width || height != decoded.height) {
    if (image->compressed) {
      pixels.resize(size_t(width) * height * 4);
      current = pixels.data();
    }
    ResampleImage(decoded.pixels.data(), decoded.width, decoded.height, current, width, height);
  } else if (image->compressed) {
    pixels = std::move(decoded.pixels);
    current = pixels.data();
  } else {
    std::memcpy(current, decoded.pixels.data(), decoded.pixels.size());
  }
  decoded.pixels = {};
  for (uint32_t l = 0; l < levels; ++l) {
    const TextureImage::Level& level = image->level[l];
    // Each level is compressed from plain pixels, never from decoded blocks, so compression loss
    // does not build up down the chain.
    if (image->compressed) EncodeLevel(image->blocks, current, level.width, level.height, &image->bytes[level.offset]);
    if (l + 1 == levels) break;
    if (image->compressed) {
      next.resize(size_t(image->level[l + 1].width) * image->level[l + 1].height * 4);
      HalveImage(current, level.width, level.height, next.data());
      // The swap keeps source and destination apart and lets the larger old buffer serve the next
      // round; current must then be pointed at the new pixels.
      pixels.swap(next);
      current = pixels.data();
    } else {
      uint8_t* below = &image->bytes[image->level[l + 1].offset];
      HalveImage(current, level.width, level.height, below);
      current = below;
    }
  }
  return S_OK;
}

HResult CreateTextureFromImage(Device* device, const TextureImage& image, uint32_t usage, Pool pool,
                               Texture** texture, bool sampledOften) {
  if (!device || !texture || image.levels == 0) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  Texture* t = nullptr;
  HResult hr = device->CreateTexture(image.width, image.height, image.levels, usage, image.format, pool, &t);
  if (Failed(hr)) return hr;
  // Null when the device hands out another kind of texture; such a texture can then be filled only
  // through locks, and only with uncompressed levels.
  auto* gl = dynamic_cast<GlTexture*>(t);
  const std::vector<uint8_t> held = gl ? TexelsToHold(*gl->device(), image, sampledOften) : std::vector<uint8_t>{};
  // A null gl always comes with an empty held, so the call is reached only with a GL texture. If
  // HoldDecoded declines, the blocks are uploaded instead.
  if (!held.empty() && gl->HoldDecoded()) {
    GlDeviceCore& core = gl->device()->core;
    // Only textures above the small size are charged to the shared budget that TexelsToHold
    // checks.
    if (held.size() > core.decodedTextureBytes) core.sampledOftenHeld += held.size();
    size_t at = 0;
    for (uint32_t l = 0; l < image.levels && Succeeded(hr); ++l) {
      hr = gl->UploadLevel(l, held.data() + at);
      at += size_t(image.level[l].width) * image.level[l].height * 4;
    }
  } else {
    for (uint32_t l = 0; l < image.levels && Succeeded(hr); ++l) {
      const TextureImage::Level& level = image.level[l];
      const uint8_t* bytes = image.bytes.data() + level.offset;
      // The block kind goes along because an opaque image may hold DXT1 blocks under another DXT
      // format.
      if (image.compressed) hr = gl ? gl->UploadCompressedLevel(l, image.blocks, bytes, level.size) : D3DERR_INVALIDCALL;
      else if (gl) hr = gl->UploadLevel(l, bytes);
      else hr = FillByLock(t, l, image.format, bytes, level.width, level.height);
    }
  }
  // Drops the one reference held here; the caller's pointer is still null.
  if (Failed(hr)) {
    t->Release();
    return hr;
  }
  *texture = t;
  return S_OK;
}

}  // namespace gfx
