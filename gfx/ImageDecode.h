// ImageDecode: JPEG, TGA and BMP file images held in memory, decoded to 32-bit pixels.
//
// The texture creator hands in bytes that came from outside (an archive entry, a resource); every size a
// header claims is checked against the bytes actually present and against a pixel budget before
// anything is allocated, so a damaged or hostile file gives a failure code, never a crash or a huge
// allocation. Output pixels are 4 bytes B, G, R, A (an A8R8G8B8 DWORD in memory), rows top first.
//
// Owns nothing beyond the image it fills; no GL, no global state.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace gfx {

enum class ImageFileType { Unknown, Jpeg, Tga, Bmp };

enum class ImageResult {
  Ok,
  Unsupported,  // a kind of file or a variant (bit depth, compression) we do not read
  Corrupt,      // inconsistent or truncated data
  TooLarge,     // dimensions beyond kMaxImageDimension or kMaxImagePixels
};

// Bounds on what a decoder will allocate for: larger than any texture the layer can create.
constexpr uint32_t kMaxImageDimension = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t(4096) * 4096;

struct DecodedImage {
  ImageFileType type = ImageFileType::Unknown;
  uint32_t width = 0;
  uint32_t height = 0;
  bool hasAlpha = false;        // the file carries an alpha channel (32-bit TGA, BMP with an alpha mask)
  std::vector<uint8_t> pixels;  // width * height * 4 bytes, B G R A, top row first
};

// What the first bytes say the file is; Tga when the header is a plausible truecolour TGA.
ImageFileType DetectImageType(std::span<const uint8_t> file);

ImageResult DecodeImage(std::span<const uint8_t> file, DecodedImage& out);
ImageResult DecodeJpeg(std::span<const uint8_t> file, DecodedImage& out);
ImageResult DecodeTga(std::span<const uint8_t> file, DecodedImage& out);
ImageResult DecodeBmp(std::span<const uint8_t> file, DecodedImage& out);

}  // namespace gfx
