/*
 * Turns an Image into the bytes of a picture file and puts bytes on disk. The TGA and BMP encoders
 * write their headers field by field through Put16 and Put32, then the pixels from the bottom row
 * up in blue, green, red order. JPEG and PNG are left to libjpeg and libpng, which take rows from
 * the top down and deliver into memory. Encoders do not touch the disk; WriteFileMakingDirs does
 * that, and compares before it writes.
 */
#include "tools/assetkit/ImageWriters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>

namespace assetkit {

namespace {

// Low byte first, as TGA and BMP require, whatever the byte order of the machine. Bits above the
// lowest 16 are dropped, so a TGA side can be at most 65535.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

std::vector<uint8_t> EncodeTga(const Image& image, bool alpha) {
  std::vector<uint8_t> out;
  // 18 is the TGA header size. Four bytes per pixel is exact with alpha and merely generous
  // without it.
  out.reserve(18 + size_t(image.width()) * image.height() * 4);
  out.push_back(0);  // no id field
  out.push_back(0);  // no colour map
  out.push_back(2);  // uncompressed true-colour
  for (int i = 0; i < 5; ++i) out.push_back(0);  // colour map fields: no palette
  Put16(out, 0);  // x origin
  Put16(out, 0);  // y origin
  Put16(out, uint32_t(image.width()));
  Put16(out, uint32_t(image.height()));
  out.push_back(alpha ? 32 : 24);
  // The low four bits of this descriptor give the number of alpha bits. The origin bits stay zero,
  // which is why the loop below starts at the last row.
  out.push_back(alpha ? 0x08 : 0x00);  // alpha bits; origin bottom left
  for (int y = image.height() - 1; y >= 0; --y)
    for (int x = 0; x < image.width(); ++x) {
      const uint8_t* p = image.At(x, y);
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
      if (alpha) out.push_back(p[3]);
    }
  return out;
}

// libpng calls this repeatedly with pieces of the file; the io pointer is the vector that
// EncodePng registered, so the pieces are appended in order.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but the function must exist: given null, libpng falls back on its
// default flush, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

// mgr must remain the first member: libjpeg keeps only a pointer to it, and JpegErrorExit casts
// that pointer back to reach failed.
struct JpegError {
  jpeg_error_mgr mgr;
  bool failed = false;
};

void JpegErrorExit(j_common_ptr cinfo) {
  // Encoding from memory cannot really fail; mark it and let the caller discard the result.
  reinterpret_cast<JpegError*>(cinfo->err)->failed = true;
}

}  // namespace

std::vector<uint8_t> EncodeTga32(const Image& image) { return EncodeTga(image, true); }
std::vector<uint8_t> EncodeTga24(const Image& image) { return EncodeTga(image, false); }

std::vector<uint8_t> EncodeBmp24(const Image& image) {
  // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes, and (15 + 3) & ~3
  // gives 16, so one zero byte follows each row.
  uint32_t rowBytes = (uint32_t(image.width()) * 3 + 3) & ~3u;
  uint32_t dataSize = rowBytes * uint32_t(image.height());
  std::vector<uint8_t> out;
  out.reserve(54 + dataSize);
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header; it is also the offset at which the
  // pixels start.
  Put32(out, 54 + dataSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, uint32_t(image.width()));
  Put32(out, uint32_t(image.height()));  // positive: bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // BI_RGB
  Put32(out, dataSize);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width(); ++x) {
      const uint8_t* p = image.At(x, y);
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
    }
    for (uint32_t pad = uint32_t(image.width()) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> EncodeBmp32(const Image& image) {
  constexpr uint32_t kHeader = 14 + 108;
  uint32_t dataSize = uint32_t(image.width()) * uint32_t(image.height()) * 4;
  std::vector<uint8_t> out;
  out.reserve(kHeader + dataSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, kHeader + dataSize);
  Put32(out, 0);
  Put32(out, kHeader);
  Put32(out, 108);
  Put32(out, uint32_t(image.width()));
  Put32(out, uint32_t(image.height()));
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 3);  // BI_BITFIELDS
  Put32(out, dataSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // Masks for red, green, blue and alpha apply to each pixel read as a little-endian 32-bit value,
  // so they match the byte order blue, green, red, alpha written below.
  Put32(out, 0x00FF0000u);
  Put32(out, 0x0000FF00u);
  Put32(out, 0x000000FFu);
  Put32(out, 0xFF000000u);
  Put32(out, 0x73524742u);  // 'sRGB'
  // These 48 bytes complete the 108 announced above. Rows need no padding in this format, since
  // each pixel takes four bytes.
  for (int i = 0; i < 12; ++i) Put32(out, 0);  // endpoints and gamma, unused with sRGB
  for (int y = image.height() - 1; y >= 0; --y)
    for (int x = 0; x < image.width(); ++x) {
      const uint8_t* p = image.At(x, y);
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
      out.push_back(p[3]);
    }
  return out;
}

std::vector<uint8_t> EncodeJpeg(const Image& image, int quality) {
  jpeg_compress_struct cinfo;
  JpegError err;
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it. jpeg_std_error fills in all the handlers, so error_exit is replaced after it.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(image.width());
  cinfo.image_height = JDIMENSION(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Derives its settings from in_color_space, so that must be set first; quality and
  // optimize_coding come later because this call would reset them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(image.width()) * 3);
  while (!err.failed && cinfo.next_scanline < cinfo.image_height) {
    int y = int(cinfo.next_scanline);
    // Copies the first three of each pixel's four bytes, so alpha is dropped without being blended
    // in.
    for (int x = 0; x < image.width(); ++x) std::memcpy(&row[size_t(x) * 3], image.At(x, y), 3);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  if (!err.failed) jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out;
  // buffer and size hold the final result only after jpeg_finish_compress. libjpeg allocates the
  // buffer with malloc and leaves it to the caller, hence the free below.
  if (!err.failed && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

std::vector<uint8_t> EncodePng(const Image& image) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  std::vector<png_bytep> rows(size_t(image.height()));
  // The rows point straight into the image, with no copy made. The cast is there only because
  // libpng's row type is not const.
  for (int y = 0; y < image.height(); ++y) rows[size_t(y)] = const_cast<png_bytep>(image.At(0, y));
  // libpng reports errors by jumping back here, where the structs are released and any partial
  // output is dropped. rows is built before this point, so the jump does not skip its
  // construction.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool WriteFileMakingDirs(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::path p(path);
  std::error_code ec;
  // A bare file name has no parent, and creating an empty path would be an error. Folders that
  // already exist do not set ec.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  if (ec) return false;
  {
    // This block closes the reader before the same path is opened for truncation. A missing file
    // just fails to open and goes on to the write.
    std::ifstream in(p, std::ios::binary);
    if (in) {
      std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == bytes) return true;
    }
  }
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

bool WriteFileMakingDirs(const std::string& path, const std::string& bytes) {
  return WriteFileMakingDirs(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace assetkit
