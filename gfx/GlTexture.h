// GlTexture: a 2D texture of the GL device, with its mip levels, and the formats it can take.
//
// Rows are stored top first, so (u, v) = (0, 0) is the image's top-left corner as in Direct3D.
// Uncompressed levels lock through a CPU copy of the level that Unlock uploads; DXT textures do not
// lock (the driver compresses what UploadLevel gives it, or takes blocks made on the CPU through
// UploadCompressedLevel). A DXT texture may instead be held decoded (HoldDecoded): its levels are
// 32-bit texels that the creator decoded from its blocks exactly as the driver would sample them, so
// it draws the same and looks the same to callers (format, no locks) but samples faster on a
// software rasteriser, at eight times the memory of DXT1 blocks. Render-target textures are colour
// attachments of the device's render framebuffer. Every texture holds a reference to its device.
//
// Sampling state (addressing, filters) is not the texture's: the device's per-stage sampler objects
// carry it, as Direct3D keeps it per stage.
#pragma once

#include <GL/glcorearb.h>

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/DxtEncode.h"
#include "gfx/Resource.h"

namespace gfx {

class GlDevice;
struct GlFunctions;

// How a Direct3D format lives in GL; internalFormat 0 when the format cannot be a texture here.
struct GlTextureFormat {
  GLenum internalFormat = 0;
  GLenum uploadFormat = 0;  // of the bytes a lock hands out
  GLenum uploadType = 0;
  uint32_t bytesPerPixel = 0;  // 0 for compressed formats
  std::array<GLint, 4> swizzle{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};
GlTextureFormat GlFormatOf(Format format, bool renderTarget, const GlFunctions& gl);

// The largest texture, in bytes of 32-bit texels with its mip levels, that a device on this driver
// holds decoded (GlDeviceCore::decodedTextureBytes): 0 unless the driver is the software rasteriser
// whose sampling of DXT1 blocks DecodeDxt1AsSampled reproduces.
size_t DefaultDecodedTextureBytes(const GlFunctions& gl);
// What a device on this driver spends, in bytes of 32-bit texels, on holding decoded the larger DXT1
// textures their creators mark as sampled often (GlDeviceCore::sampledOftenBytes): 0 where
// DefaultDecodedTextureBytes is 0.
size_t DefaultSampledOftenBytes(const GlFunctions& gl);

class GlSurface;

class GlTexture final : public RefCounted<Texture> {
 public:
  // Use GlTexture::Create.
  GlTexture(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
            Format format, Pool pool);
  static HResult Create(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels,
                        uint32_t usage, Format format, Pool pool, GlTexture** texture);

  uint32_t GetLevelCount() override { return levels_; }
  HResult GetLevelDesc(uint32_t level, SurfaceDesc* desc) override;
  HResult GetSurfaceLevel(uint32_t level, Surface** surface) override;
  HResult LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) override;
  HResult UnlockRect(uint32_t level) override;

  // Replaces a level from 32-bit pixels (B, G, R, A bytes, rows top first, tightly packed) in any of
  // the texture's formats, compressed ones included.
  HResult UploadLevel(uint32_t level, const uint8_t* bgra);
  // Replaces a level of a DXT texture with blocks already made (size bytes). The blocks may be of
  // another kind than the texture's format (DXT1 for an opaque DXT5 texture), as long as every
  // level is given the same kind.
  HResult UploadCompressedLevel(uint32_t level, DxtKind blocks, const uint8_t* data, size_t size);
  // From here on the levels of this DXT texture are held as 32-bit texels: UploadLevel takes them as
  // they are (B, G, R, A) and UploadCompressedLevel is refused. Call before any level is given; false
  // (and nothing changed) for a texture that is not DXT or is a render target.
  bool HoldDecoded();
  bool holdsDecoded() const { return decoded_; }

  GLuint name() const { return name_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  Format format() const { return format_; }
  uint32_t usage() const { return usage_; }
  GlDevice* device() const { return device_; }

 private:
  ~GlTexture() override;
  uint32_t LevelWidth(uint32_t level) const { return width_ >> level ? width_ >> level : 1; }
  uint32_t LevelHeight(uint32_t level) const { return height_ >> level ? height_ >> level : 1; }

  GlDevice* device_;
  uint32_t width_, height_, levels_, usage_;
  Format format_;
  Pool pool_;
  GlTextureFormat gl_;
  GLuint name_ = 0;
  bool decoded_ = false;
  int lockedLevel_ = -1;
  Rect lockedRect_;
  std::vector<uint8_t> lockBytes_;  // the locked rectangle, tightly packed
  std::array<GlSurface*, 16> levelSurfaces_{};  // made on first request, kept for the texture's life
};

}  // namespace gfx
