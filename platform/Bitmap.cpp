/*
 * Checks a BMP's header by hand, lets SDL decode the bytes, and copies the result into tightly
 * packed 24-bit RGB rows. DecodeBitmap calls BitmapHeaderFits before SDL, so dimensions beyond the
 * limits never reach SDL's allocation.
 */
#include "platform/Bitmap.h"

#include <SDL.h>

#include <cstring>

namespace platform {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // the oldest header: 16-bit dimensions
constexpr uint32_t kInfoHeaderSize = 40;  // every later header begins with these 40 bytes
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRunLength8 = 1;
constexpr uint32_t kRunLength4 = 2;
constexpr uint32_t kBitFields = 3;

// Little-endian reads without a bounds check, so callers must know the bytes exist: 0x36 0x04
// reads as 0x0436, or 1078.
uint32_t U16(std::span<const uint8_t> b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }
uint32_t U32(std::span<const uint8_t> b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// True when the header describes a picture within the limits whose stored rows lie in the bytes.
bool BitmapHeaderFits(std::span<const uint8_t> bmp) {
  // At least 26 bytes are needed, which covers the reads up to the core header's end and keeps the
  // subtraction below from wrapping.
  if (bmp.size() < kFileHeaderSize + kCoreHeaderSize || bmp.size() > kMaxBitmapBytes) return false;
  if (bmp[0] != 'B' || bmp[1] != 'M') return false;
  const uint32_t pixelOffset = U32(bmp, 10);
  const uint32_t headerSize = U32(bmp, 14);
  if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) return false;
  // Past this test a header of 40 bytes or more lies wholly in the data, so the fields up to
  // offset 33 can be read.
  if (headerSize > bmp.size() - kFileHeaderSize) return false;
  int64_t width = 0, height = 0;
  uint32_t bitCount = 0, compression = kUncompressed;
  if (headerSize == kCoreHeaderSize) {
    width = int16_t(U16(bmp, 18));
    height = int16_t(U16(bmp, 20));
    bitCount = U16(bmp, 24);
  } else {
    width = int32_t(U32(bmp, 18));
    height = int32_t(U32(bmp, 22));
    bitCount = U16(bmp, 28);
    compression = U32(bmp, 30);
  }
  // A negative height stores the rows top first.
  if (height < 0) height = -height;
  if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return false;
  if (pixelOffset < kFileHeaderSize + headerSize || pixelOffset > bmp.size()) return false;
  // Run-length rows have no fixed size, so the row check below cannot apply to them.
  if (compression == kRunLength8 || compression == kRunLength4) return true;
  if (compression != kUncompressed && compression != kBitFields) return false;
  // Rows are padded to whole 32-bit words.
  const uint64_t rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
  return rowBytes * uint64_t(height) <= bmp.size() - pixelOffset;
}

}  // namespace

bool DecodeBitmap(std::span<const uint8_t> bmp, Bitmap* out) {
  *out = {};
  if (!BitmapHeaderFits(bmp)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bmp.data(), int(bmp.size()));
  if (rw == nullptr) return false;
  // The 1 makes SDL close rw, whether or not the load succeeds.
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (loaded == nullptr) return false;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (rgb == nullptr) return false;
  out->width = rgb->w;
  out->height = rgb->h;
  out->rgb.resize(size_t(rgb->w) * size_t(rgb->h) * 3);
  // Copied row by row because SDL's pitch may include padding: a row 5 pixels wide has 15 bytes of
  // colour but can take 16.
  for (int y = 0; y < rgb->h; ++y)
    std::memcpy(out->rgb.data() + size_t(y) * size_t(rgb->w) * 3,
                static_cast<const uint8_t*>(rgb->pixels) + size_t(y) * size_t(rgb->pitch), size_t(rgb->w) * 3);
  SDL_FreeSurface(rgb);
  return true;
}

}  // namespace platform
