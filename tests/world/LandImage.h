// Builds Land images for the terrain tests: a regular grid laid out as the world files lay it out.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace testing_world {

// Both nx and nz must be at least 2, because the spacing divides by nx - 1 and nz - 1. The names
// are written as a count and null-terminated strings, and the grid as 16-byte records of layer, x,
// y and z.
inline std::vector<uint8_t> LandImage(const std::vector<std::string>& names, float sizeX, float sizeZ,
                                      int nx, int nz, const std::function<int(int, int)>& layer,
                                      const std::function<float(int, int)>& height) {
  std::vector<uint8_t> out;
  auto put = [&](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  int32_t count = int32_t(names.size());
  put(&count, 4);
  for (const std::string& n : names) put(n.c_str(), n.size() + 1);
  put(&sizeX, 4);
  put(&sizeZ, 4);
  put(&nx, 4);
  put(&nz, 4);
  float dx = sizeX / float(nx - 1), dz = sizeZ / float(nz - 1);
  for (int r = 0; r < nz; ++r) {
    for (int c = 0; c < nx; ++c) {
      int32_t l = layer(c, r);
      // The grid is centred on the origin, with rows running from +z to -z. For sizeX 100 and nx
      // 5, dx is 25 and x takes -50, -25, 0, 25, 50.
      float x = -sizeX / 2 + float(c) * dx, y = height(c, r), z = sizeZ / 2 - float(r) * dz;
      put(&l, 4), put(&x, 4), put(&y, 4), put(&z, 4);
    }
  }
  return out;
}

}  // namespace testing_world
