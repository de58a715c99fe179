// PngReader: reads a PNG file into RGBA (8 bits a channel, top row first), for golden images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4

  const uint8_t* Pixel(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Any PNG colour type is converted to RGBA. False with *error on failure.
bool ReadPng(const std::string& path, Image* image, std::string* error);

}  // namespace testsupport
