// Bitmap: a BMP file's picture as RGB rows, top row first, for windows that show a fixed picture.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * 3 bytes per row
};

// False (and an empty bitmap) when the bytes are no BMP SDL can read.
bool DecodeBitmap(std::span<const uint8_t> bmp, Bitmap* out);

}  // namespace platform
