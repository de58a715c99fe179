/*
 * Builds test images and encodes them as complete files in memory. The pixels passed in are BGRA,
 * top row first and without row padding, and must cover w * h * 4 bytes. TGA and BMP are written
 * byte by byte, headers included, whereas JPEG goes through libjpeg.
 */
#include "ImageFiles.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace gfx::testing {
namespace {

// Low byte first, as TGA and BMP headers require: 60000 is written as 60 EA. Bits above the
// sixteenth are dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

std::vector<uint8_t> Pattern(uint32_t w, uint32_t h) {
  std::vector<uint8_t> p(size_t(w) * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* q = &p[(size_t(y) * w + x) * 4];
      // The values wrap at 256, and neighbours in a row always differ in blue. The pattern
      // therefore has no runs of its own; a caller that wants run packets has to add some.
      q[0] = uint8_t(x * 37 + 11);
      q[1] = uint8_t(y * 53 + 7);
      q[2] = uint8_t((x + y) * 17);
      q[3] = uint8_t(255 - x * 9 - y * 3);
    }
  return p;
}

std::vector<uint8_t> MakeTga(uint32_t w, uint32_t h, int bits, bool rle, bool topFirst,
                             const std::vector<uint8_t>& bgra) {
  std::vector<uint8_t> f = {0, 0, uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(f, w);
  Put16(f, h);
  f.push_back(uint8_t(bits));
  // The low bits give the number of alpha bits per pixel, and 0x20 marks the top row as first in
  // the file.
  f.push_back(uint8_t((bits == 32 ? 8 : 0) | (topFirst ? 0x20 : 0)));
  const int bpp = bits / 8;
  // Listing the pixels in file order first lets the packet code ignore row direction. Packets may
  // therefore continue from one row into the next.
  std::vector<const uint8_t*> order;
  for (uint32_t r = 0; r < h; ++r) {
    const uint32_t row = topFirst ? r : h - 1 - r;
    for (uint32_t x = 0; x < w; ++x) order.push_back(&bgra[(size_t(row) * w + x) * 4]);
  }
  size_t i = 0;
  while (i < order.size()) {
    if (!rle) {
      f.insert(f.end(), order[i], order[i] + bpp);
      ++i;
      continue;
    }
    // Runs of equal pixels as run packets, everything else as raw packets of up to 128.
    size_t run = 1;
    while (i + run < order.size() && run < 128 && std::equal(order[i], order[i] + bpp, order[i + run])) ++run;
    if (run > 1) {
      // The high bit marks a run and the other seven hold the length less one, so six equal pixels
      // give 0x85 and the limit of 128 just fits.
      f.push_back(uint8_t(0x80 | (run - 1)));
      f.insert(f.end(), order[i], order[i] + bpp);
      i += run;
    } else {
      // A raw packet stops before a pixel that equals its successor, leaving that pair to start a
      // run packet. Eight distinct pixels followed by six equal ones give a raw header of 7, then
      // 0x85.
      size_t n = 1;
      while (i + n < order.size() && n < 128 &&
             !(i + n + 1 < order.size() && std::equal(order[i + n], order[i + n] + bpp, order[i + n + 1])))
        ++n;
      f.push_back(uint8_t(n - 1));
      for (size_t k = 0; k < n; ++k) f.insert(f.end(), order[i + k], order[i + k] + bpp);
      i += n;
    }
  }
  return f;
}

std::vector<uint8_t> MakeBmp(uint32_t w, uint32_t h, int bits, bool topFirst,
                             const std::vector<uint8_t>& bgra) {
  const uint32_t bpp = uint32_t(bits) / 8;
  // BMP rows are padded to a multiple of four bytes: 7 pixels of 3 bytes make 21, rounded up to
  // 24.
  const uint32_t pitch = (w * bpp + 3) & ~3u;
  std::vector<uint8_t> f = {'B', 'M'};
  // The pixels start at 54, after a 14-byte file header and a 40-byte info header.
  Put32(f, 54 + pitch * h);
  Put32(f, 0);
  Put32(f, 54);
  Put32(f, 40);
  Put32(f, w);
  // A negative height is how BMP says that the top row comes first.
  Put32(f, topFirst ? uint32_t(-int32_t(h)) : h);
  Put16(f, 1);
  Put16(f, uint32_t(bits));
  Put32(f, 0);
  Put32(f, pitch * h);
  Put32(f, 2835);
  Put32(f, 2835);
  Put32(f, 0);
  Put32(f, 0);
  for (uint32_t r = 0; r < h; ++r) {
    const uint32_t row = topFirst ? r : h - 1 - r;
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = &bgra[(size_t(row) * w + x) * 4];
      f.insert(f.end(), p, p + bpp);
    }
    for (uint32_t k = w * bpp; k < pitch; ++k) f.push_back(0);
  }
  return f;
}

std::vector<uint8_t> MakeJpeg(uint32_t w, uint32_t h, const std::vector<uint8_t>& bgra, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The standard handler ends the process on a fatal libjpeg error, so there is no failure for the
  // caller to check.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null pointer and zero size libjpeg allocates the buffer itself and leaves it to the
  // caller, hence the free at the end.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 4;
  c.in_color_space = JCS_EXT_BGRA;
  // The defaults depend on the input colour space, so that is set before, and the quality after,
  // as it would be overwritten otherwise.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < h) {
    JSAMPROW row = const_cast<uint8_t*>(&bgra[size_t(c.next_scanline) * w * 4]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // The copy has to wait for jpeg_finish_compress, which flushes the last bytes and sets the final
  // pointer and size.
  std::vector<uint8_t> f(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return f;
}

}  // namespace gfx::testing
