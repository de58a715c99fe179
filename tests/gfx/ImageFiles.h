// Test images written in memory: TGA and BMP built byte by byte, JPEG through libjpeg's encoder.
#pragma once

#include <cstdint>
#include <vector>

namespace gfx::testing {

// pixels: B G R A, rows top first.
std::vector<uint8_t> MakeTga(uint32_t w, uint32_t h, int bits, bool rle, bool topFirst,
                             const std::vector<uint8_t>& bgra);
std::vector<uint8_t> MakeBmp(uint32_t w, uint32_t h, int bits, bool topFirst,
                             const std::vector<uint8_t>& bgra);
std::vector<uint8_t> MakeJpeg(uint32_t w, uint32_t h, const std::vector<uint8_t>& bgra, int quality = 95);
// A small image with a distinct colour per pixel and varying alpha.
std::vector<uint8_t> Pattern(uint32_t w, uint32_t h);

}  // namespace gfx::testing
