#include "gfx/GlTexture.h"

#include <algorithm>
#include <cstring>

#include "gfx/GlDeviceImpl.h"
#include "gfx/GlSurface.h"
#include "gfx/ImageResample.h"

namespace gfx {
namespace {

constexpr GLenum kDxt1 = 0x83F1;  // COMPRESSED_RGBA_S3TC_DXT1
constexpr GLenum kDxt3 = 0x83F2;
constexpr GLenum kDxt5 = 0x83F3;

}  // namespace

// Maps a format to its GL storage, the layout its pixels are transferred in, and a swizzle where
// the channels differ. An internal format of 0 means unsupported, and Create refuses it.
GlTextureFormat GlFormatOf(Format format, bool renderTarget, const GlFunctions& gl) {
  GlTextureFormat f;
  auto set = [&f](GLenum internal, GLenum upload, GLenum type, uint32_t bpp) {
    f.internalFormat = internal;
    f.uploadFormat = upload;
    f.uploadType = type;
    f.bytesPerPixel = bpp;
  };
  switch (format) {
    // Read as bytes, BGRA is how a 32-bit 0xAARRGGBB value lies in little-endian memory, so pixels
    // need no reordering.
    case Format::A8R8G8B8: set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4); break;
    // Formats without alpha are backed by RGB storage, so blending reads destination alpha as one.
    case Format::X8R8G8B8: set(GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4); break;
    case Format::R8G8B8: set(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3); break;
    case Format::R5G6B5:
      // 16-bit colour is not a guaranteed render format of GL 3.3; a target stores 8 bits a channel.
      if (renderTarget) set(GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4);
      else set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2);
      break;
    // The REV types put the first component in the lowest bits: blue in bits 0 to 4, green in 5 to
    // 9, red in 10 to 14. Thus 0x7C00 is pure red.
    case Format::X1R5G5B5: set(GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2); break;
    case Format::A1R5G5B5: set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2); break;
    case Format::A4R4G4B4: set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2); break;
    case Format::X4R4G4B4: set(GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2); break;
    case Format::L8:
      set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
      // One stored channel is spread at sampling time: a byte of 255 reads as (1, 1, 1, 1) and a
      // byte of 0 as (0, 0, 0, 1).
      f.swizzle = {GL_RED, GL_RED, GL_RED, GL_ONE};
      break;
    case Format::A8:
      set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
      f.swizzle = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
      break;
    case Format::A8L8:
      set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2);
      f.swizzle = {GL_RED, GL_RED, GL_RED, GL_GREEN};
      break;
    case Format::DXT1:
      // A pixel size of 0 marks a compressed format: LockRect refuses it and UploadCompressedLevel
      // requires it.
      if (gl.hasS3tc && !renderTarget) set(kDxt1, 0, 0, 0);
      break;
    case Format::DXT2: case Format::DXT3:
      if (gl.hasS3tc && !renderTarget) set(kDxt3, 0, 0, 0);
      break;
    case Format::DXT4: case Format::DXT5:
      if (gl.hasS3tc && !renderTarget) set(kDxt5, 0, 0, 0);
      break;
    default: break;
  }
  // A target needs a plain pixel layout, so compressed and unknown formats are turned into the
  // unsupported result here.
  if (renderTarget && f.bytesPerPixel == 0) f.internalFormat = 0;
  return f;
}

size_t DefaultDecodedTextureBytes(const GlFunctions& gl) {
  // llvmpipe decodes every DXT1 texel it fetches: a terrain fragment costs about 20 ns of its
  // threads with the layers in blocks and 13 ns with them decoded. At 64 KB a texture held decoded
  // costs nothing that shows: the terrain's black base layer, sampled under every blended triangle,
  // is 22 KB decoded.
  constexpr size_t kSmallTexture = 64 * 1024;
  return std::strstr(gl.renderer, "llvmpipe") != nullptr ? kSmallTexture : 0;
}

size_t DefaultSampledOftenBytes(const GlFunctions& gl) {
  // The terrain's four 512 x 512 layers are 5.6 MB decoded and cut the terrain pass's rasteriser
  // time by about a third; the whole budget stays inside the resident-memory goal the saver keeps.
  constexpr size_t kSampledOften = 6 * 1024 * 1024;
  return DefaultDecodedTextureBytes(gl) > 0 ? kSampledOften : 0;
}

GlTexture::GlTexture(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                     Format format, Pool pool)
    : device_(device), width_(width), height_(height), levels_(levels), usage_(usage), format_(format),
      pool_(pool) {
  // Keeps the device, and with it the context that owns the GL name, alive until the destructor
  // has run.
  device_->AddRef();
}

// The order matters: the level surfaces and the GL name go while the device is still held, and the
// device reference is given back last because that may end the device.
GlTexture::~GlTexture() {
  for (GlSurface* level : levelSurfaces_)
    if (level != nullptr) level->DestroyLevel();
  // Bindings are stored as Texture pointers and compared by address, so the cast passes the same
  // address they hold.
  PipelineForget(*device_, static_cast<Texture*>(this));
  if (name_) {
    device_->MakeCurrent();
    device_->core.gl.DeleteTextures(1, &name_);
  }
  device_->Release();
}

// Arguments and format are checked before anything is allocated, so those failures leave nothing
// to undo. On every failure the caller's pointer is null.
HResult GlTexture::Create(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels,
                          uint32_t usage, Format format, Pool pool, GlTexture** out) {
  *out = nullptr;
  const GlFunctions& gl = device->core.gl;
  const bool target = usage & Usage::RenderTarget;
  if (width == 0 || height == 0) return D3DERR_INVALIDCALL;
  if (width > uint32_t(gl.maxTextureSize) || height > uint32_t(gl.maxTextureSize))
    return D3DERR_INVALIDCALL;
  if (target && pool != Pool::Default) return D3DERR_INVALIDCALL;
  const GlTextureFormat glFormat = GlFormatOf(format, target, gl);
  if (glFormat.internalFormat == 0) return D3DERR_INVALIDCALL;
  const uint32_t full = FullMipCount(width, height);
  // Zero asks for the full chain, and a larger count than the chain has is cut down to it. A 4x4
  // texture has three levels (4, 2, 1), so asking for 10 gives 3.
  levels = levels == 0 ? full : std::min(levels, full);

  auto* t = new GlTexture(device, width, height, levels, usage, format, pool);
  t->gl_ = glFormat;
  device->MakeCurrent();
  // Errors left by earlier calls would be taken for this creation's (a bounded drain: a lost context
  // may report forever).
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
  gl.GenTextures(1, &t->name_);
  gl.BindTexture(GL_TEXTURE_2D, t->name_);
  // Without these a texture with fewer levels than a full chain is incomplete under mip filters.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // The index is inclusive: three levels give a maximum level of 2.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, glFormat.swizzle[0]);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, glFormat.swizzle[1]);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, glFormat.swizzle[2]);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, glFormat.swizzle[3]);
  // Storage for every level up front; compressed formats take uncompressed data for the driver to
  // compress, so every format can be allocated the same way.
  for (uint32_t l = 0; l < levels; ++l) {
    gl.TexImage2D(GL_TEXTURE_2D, GLint(l), GLint(glFormat.internalFormat), GLsizei(t->LevelWidth(l)),
                  GLsizei(t->LevelHeight(l)), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  }
  gl.BindTexture(GL_TEXTURE_2D, 0);
  const GLenum error = gl.GetError();
  if (error != GL_NO_ERROR) {
    // Releasing the half-made texture runs the destructor, which deletes the GL name and returns
    // the device reference.
    t->Release();
    return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
  }
  *out = t;
  return S_OK;
}

HResult GlTexture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) {
  if (!desc || level >= levels_) return D3DERR_INVALIDCALL;
  *desc = SurfaceDesc{};
  desc->Format = format_;
  desc->Type = ResourceType::Surface;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Width = LevelWidth(level);
  desc->Height = LevelHeight(level);
  // For example, a 64x32 level at 2 bytes per pixel reports 4096.
  desc->Size = gl_.bytesPerPixel * desc->Width * desc->Height;
  return S_OK;
}

// The surface for a level is made on first request and kept for later ones. Its AddRef goes to the
// texture, so the caller's reference holds the texture, and the surface itself lasts until the
// texture's destructor ends it.
HResult GlTexture::GetSurfaceLevel(uint32_t level, Surface** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  SurfaceDesc desc;
  if (Failed(GetLevelDesc(level, &desc)) || level >= levelSurfaces_.size()) return D3DERR_INVALIDCALL;
  GlSurface*& made = levelSurfaces_[level];
  if (made == nullptr) made = new GlSurface(device_, GlSurface::Kind::TextureLevel, desc, this, level, 0);
  made->AddRef();
  *surface = made;
  return S_OK;
}

// Hands out a tightly packed CPU copy of the rectangle, read back from GL. The flags are ignored.
// A second lock is refused while one is open, whichever level it asks for, because there is one
// copy and one remembered rectangle.
HResult GlTexture::LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t) {
  if (!locked || level >= levels_ || lockedLevel_ >= 0) return D3DERR_INVALIDCALL;
  // Render targets live only on the GPU, and compressed levels have no pixel layout to hand out.
  if (gl_.bytesPerPixel == 0 || (usage_ & Usage::RenderTarget)) return D3DERR_INVALIDCALL;
  Rect r{0, 0, int32_t(LevelWidth(level)), int32_t(LevelHeight(level))};
  if (rect) {
    // Right and bottom are exclusive. Empty, inverted or overhanging rectangles are refused, which
    // keeps the sizes and offsets below in range.
    if (rect->left < 0 || rect->top < 0 || rect->right > r.right || rect->bottom > r.bottom ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    r = *rect;
  }
  const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
  lockBytes_.assign(size_t(w) * h * gl_.bytesPerPixel, 0);
  // A partial lock must keep what it does not write: read the level back into the copy.
  const GlFunctions& gl = device_->core.gl;
  device_->MakeCurrent();
  if (w != LevelWidth(level) || h != LevelHeight(level)) {
    // GetTexImage returns whole levels, so a partial lock reads everything and copies out its
    // rows.
    std::vector<uint8_t> whole(size_t(LevelWidth(level)) * LevelHeight(level) * gl_.bytesPerPixel);
    gl.BindTexture(GL_TEXTURE_2D, name_);
    // Rows are packed without padding, as the buffer is sized. With GL's default alignment of 4, a
    // row of five 3-byte pixels would take 16 bytes instead of 15 and overrun it.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, GLint(level), gl_.uploadFormat, gl_.uploadType, whole.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
    const size_t rowBytes = size_t(w) * gl_.bytesPerPixel;
    for (uint32_t y = 0; y < h; ++y) {
      // With a 64-pixel-wide level at 2 bytes per pixel and a rectangle starting at left 8, top 4,
      // the first row begins at byte (4 * 64 + 8) * 2 = 528.
      const uint8_t* src = whole.data() +
                           (size_t(r.top + int32_t(y)) * LevelWidth(level) + size_t(r.left)) * gl_.bytesPerPixel;
      std::copy(src, src + rowBytes, lockBytes_.begin() + long(y * rowBytes));
    }
  } else {
    gl.BindTexture(GL_TEXTURE_2D, name_);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, GLint(level), gl_.uploadFormat, gl_.uploadType, lockBytes_.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
  }
  lockedLevel_ = int(level);
  lockedRect_ = r;
  // The pitch is that of the locked rectangle, not of the level: 16 pixels at 2 bytes give 32.
  // Callers must step rows by it.
  locked->Pitch = int32_t(w * gl_.bytesPerPixel);
  locked->pBits = lockBytes_.data();
  return S_OK;
}

// Writes the whole locked rectangle back, touched or not; untouched pixels keep their value
// because the copy began as the level's contents.
HResult GlTexture::UnlockRect(uint32_t level) {
  if (lockedLevel_ != int(level)) return D3DERR_INVALIDCALL;
  const GlFunctions& gl = device_->core.gl;
  device_->MakeCurrent();
  gl.BindTexture(GL_TEXTURE_2D, name_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexSubImage2D(GL_TEXTURE_2D, GLint(level), lockedRect_.left, lockedRect_.top,
                   lockedRect_.right - lockedRect_.left, lockedRect_.bottom - lockedRect_.top,
                   gl_.uploadFormat, gl_.uploadType, lockBytes_.data());
  gl.BindTexture(GL_TEXTURE_2D, 0);
  // Opens the texture for the next lock. Freeing the copy makes the pBits pointer given out by
  // LockRect invalid.
  lockedLevel_ = -1;
  lockBytes_.clear();
  lockBytes_.shrink_to_fit();
  return S_OK;
}

// Replaces a whole level from 4-byte BGRA pixels, whatever the texture's own format; GL converts
// them to the internal format. The caller must supply width * height * 4 bytes, so 512 for a 16x8
// level.
HResult GlTexture::UploadLevel(uint32_t level, const uint8_t* bgra) {
  if (level >= levels_ || !bgra) return D3DERR_INVALIDCALL;
  const GlFunctions& gl = device_->core.gl;
  device_->MakeCurrent();
  gl.BindTexture(GL_TEXTURE_2D, name_);
  // Rows of 4-byte pixels are multiples of 4 already, so this alignment adds no padding.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexImage2D(GL_TEXTURE_2D, GLint(level), GLint(gl_.internalFormat), GLsizei(LevelWidth(level)),
                GLsizei(LevelHeight(level)), 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  return gl.GetError() == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : S_OK;
}

bool GlTexture::HoldDecoded() {
  if (gl_.bytesPerPixel != 0 || (usage_ & Usage::RenderTarget)) return false;
  // bytesPerPixel stays 0: the texture still reports no pixel layout and refuses locks.
  decoded_ = true;
  gl_.internalFormat = GL_RGBA8;
  return true;
}

HResult GlTexture::UploadCompressedLevel(uint32_t level, DxtKind blocks, const uint8_t* data, size_t size) {
  if (level >= levels_ || !data || gl_.bytesPerPixel != 0 || decoded_ || (usage_ & Usage::RenderTarget))
    return D3DERR_INVALIDCALL;
  if (size != DxtLevelBytes(blocks, LevelWidth(level), LevelHeight(level))) return D3DERR_INVALIDCALL;
  const GLenum internal = blocks == DxtKind::Dxt1 ? kDxt1 : blocks == DxtKind::Dxt3 ? kDxt3 : kDxt5;
  const GlFunctions& gl = device_->core.gl;
  device_->MakeCurrent();
  gl.BindTexture(GL_TEXTURE_2D, name_);
  gl.CompressedTexImage2D(GL_TEXTURE_2D, GLint(level), internal, GLsizei(LevelWidth(level)),
                          GLsizei(LevelHeight(level)), 0, GLsizei(size), data);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  const GLenum error = gl.GetError();
  if (error == GL_NO_ERROR) return S_OK;
  return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
}

}  // namespace gfx
