// ArtFiles: small, independent readers for the generated files, so the tests check the bytes the
// program will read rather than trusting the generator's own writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arttest {

std::string WorldDir();  // the build's world/ folder
std::vector<uint8_t> ReadBytes(const std::string& path);

struct Picture {
  int width = 0, height = 0;
  int bits = 0;             // bits per pixel in the file
  bool progressive = false; // JPEG only
  std::vector<uint8_t> rgba;  // top row first
  bool ok = false;

  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
  // Bilinear sample at texture coordinates (u, v), clamped at the edges (texel centres at (i + 0.5) / n).
  void Sample(double u, double v, double out[4]) const;
};

Picture ReadJpeg(const std::string& path);
Picture ReadTga(const std::string& path);  // uncompressed true-colour, 24 or 32 bits
Picture ReadBmp(const std::string& path);  // 24-bit BI_RGB or 32-bit BI_BITFIELDS
Picture ReadPicture(const std::string& path);  // by extension

struct Sound {
  int channels = 0;
  long rate = 0;
  std::vector<float> samples;  // interleaved
  bool ok = false;
  long frames() const { return channels ? long(samples.size()) / channels : 0; }
};

Sound ReadVorbis(const std::string& path);

}  // namespace arttest
