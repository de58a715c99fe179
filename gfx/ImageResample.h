// ImageResample: size changes of 32-bit images for the texture creator (a file drawn at another size,
// and each level of a mip chain from the one above).
//
// Pixels are 4 bytes per pixel, rows top first, tightly packed; all four channels are treated alike.
// Pure CPU; the destination is the caller's buffer and nothing is allocated.
#pragma once

#include <cstdint>

namespace gfx {

// Area-weighted average when shrinking (each destination pixel averages the source pixels it covers),
// bilinear when growing. dst holds dstWidth * dstHeight * 4 bytes.
void ResampleImage(const uint8_t* src, uint32_t srcWidth, uint32_t srcHeight, uint8_t* dst,
                   uint32_t dstWidth, uint32_t dstHeight);

// The next mip level: each pixel the average of a 2 x 2 block; an odd or one-pixel axis averages what
// exists. The level has max(1, width / 2) x max(1, height / 2) pixels.
void HalveImage(const uint8_t* src, uint32_t width, uint32_t height, uint8_t* dst);

// Levels of a full chain down to 1 x 1.
uint32_t FullMipCount(uint32_t width, uint32_t height);

}  // namespace gfx
