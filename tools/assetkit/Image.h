// Image: an RGBA picture of 8-bit channels, top row first, the working surface of the asset generators.
//
// Plain data with a few drawing helpers; pixels are stored row by row (width * 4 bytes per row). Colour
// math is done in doubles 0..1 by the callers and stored through Set/Blend, which round and clamp.
// Owns its pixels; never touches files (the writers in ImageWriters.h do).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetkit {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
};

Color Mix(const Color& a, const Color& b, double t);
Color Scale(const Color& c, double k);  // rgb times k, alpha kept

class Image {
 public:
  Image() = default;
  Image(int width, int height, Color fill = {0, 0, 0, 0});

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& pixels() { return pixels_; }

  uint8_t* At(int x, int y) { return &pixels_[(size_t(y) * width_ + x) * 4]; }
  const uint8_t* At(int x, int y) const { return &pixels_[(size_t(y) * width_ + x) * 4]; }
  Color Get(int x, int y) const;
  // Coordinates wrap around the edges (for tiling work).
  Color GetWrapped(int x, int y) const;
  // Bilinear sample at pixel coordinates (centre of texel i at i + 0.5), wrapping.
  Color SampleWrapped(double x, double y) const;
  void Set(int x, int y, const Color& c);
  // Source-over blend of c (with its alpha times coverage) onto the pixel; ignores points outside.
  void Blend(int x, int y, const Color& c, double coverage = 1.0);
  // Same, wrapping coordinates (tiling textures).
  void BlendWrapped(int x, int y, const Color& c, double coverage = 1.0);

  // Antialiased filled disc and a thick line made of discs; wrap = draw across edges as on a torus.
  void FillDisc(double cx, double cy, double radius, const Color& c, bool wrap = false);
  void DrawLine(double x0, double y0, double x1, double y1, double r0, double r1, const Color& c,
                bool wrap = false);

  // Copies the colour of opaque texels into transparent ones (alpha untouched), so that bilinear
  // filtering and mipmaps near an alpha edge see foliage colour, not black.
  void BleedColorIntoTransparent(int passes = 16);
  // Box downscale by an integer factor (for supersampled drawing).
  Image Downscale(int factor) const;
  Image Resized(int width, int height) const;  // bilinear, clamped at the edges

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace assetkit
