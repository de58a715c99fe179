// ImageWriters: the file formats the program reads, encoded from an Image into bytes.
//
// Every encoder is deterministic (no time stamps, no comments, fixed settings), so a generator that
// runs twice writes the same bytes. JPEG is baseline (the program's decoder needs nothing more);
// TGA is uncompressed true-colour with the origin at the bottom left (the format's default), 32 bits
// with 8 alpha bits or 24 bits; BMP is 24-bit bottom-up; PNG is 8-bit RGBA (previews and docs).
// An encoder that fails returns an empty vector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetkit/Image.h"

namespace assetkit {

std::vector<uint8_t> EncodeJpeg(const Image& image, int quality = 90);
std::vector<uint8_t> EncodeTga32(const Image& image);
std::vector<uint8_t> EncodeTga24(const Image& image);
std::vector<uint8_t> EncodeBmp24(const Image& image);
// 32-bit BMP with an alpha channel (BITMAPV4HEADER, BI_BITFIELDS masks A8R8G8B8), bottom-up.
std::vector<uint8_t> EncodeBmp32(const Image& image);
std::vector<uint8_t> EncodePng(const Image& image);

// Writes bytes to path, creating missing folders first. Leaves an existing identical file untouched
// (so its time stamp does not trigger rebuilds). False when the folder or the file cannot be written.
bool WriteFileMakingDirs(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteFileMakingDirs(const std::string& path, const std::string& bytes);

}  // namespace assetkit
