// Bitmap: a BMP file's picture as RGB rows, top row first, for windows that show a fixed picture.
//
// The header is checked here before SDL's loader sees the bytes: that loader allocates the whole
// surface from the header's dimensions before it reads a row, so a damaged header of a few bytes would
// cost gigabytes. A picture passes when it is at most kMaxBitmapSide pixels on each side and, when it
// is stored uncompressed, every row the header promises lies inside the bytes given. The program's own
// pictures (a preview, a view of the scene, a logo) are a few hundred pixels at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * 3 bytes per row
};

constexpr int kMaxBitmapSide = 4096;
// The largest picture of kMaxBitmapSide squared at 32 bits, with room for the largest header and palette.
constexpr size_t kMaxBitmapBytes = size_t(kMaxBitmapSide) * kMaxBitmapSide * 4 + 64 * 1024;

// False (and an empty bitmap) when the bytes are no BMP within the limits above that SDL can read.
bool DecodeBitmap(std::span<const uint8_t> bmp, Bitmap* out);

}  // namespace platform
