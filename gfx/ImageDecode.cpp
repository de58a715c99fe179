/*
 * Recognises an image by its first bytes and unpacks it into one tightly packed B, G, R, A buffer,
 * top row first. DecodeImage picks the decoder from DetectImageType; the decoders can also be
 * called directly, so each checks its own input again. Each one reads the header, passes the
 * dimensions through CheckSize and only then calls Allocate, which sets the size that the pixel
 * loops rely on. JPEG goes through libjpeg, whose errors come back by longjmp; TGA and BMP are
 * read by hand.
 */
#include "gfx/ImageDecode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace gfx {
namespace {

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
  // Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24 would
  // not fit a signed int. Assembling by shifts also makes the result independent of the host's
  // byte order.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The parameters are 64-bit so that the product cannot wrap for 32-bit dimensions. Both limits are
// inclusive: 16384 x 1024 is exactly kMaxImagePixels and passes, 16384 x 1025 is TooLarge.
ImageResult CheckSize(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) return ImageResult::Corrupt;
  if (width > kMaxImageDimension || height > kMaxImageDimension) return ImageResult::TooLarge;
  if (width * height > kMaxImagePixels) return ImageResult::TooLarge;
  return ImageResult::Ok;
}

void Allocate(DecodedImage& out, ImageFileType type, uint32_t width, uint32_t height, bool alpha) {
  out.type = type;
  out.width = width;
  out.height = height;
  out.hasAlpha = alpha;
  out.pixels.assign(size_t(width) * height * 4, 0);
}

// --- TGA --------------------------------------------------------------------------------------------
constexpr size_t kTgaHeaderSize = 18;
constexpr uint8_t kTgaTrueColor = 2;
constexpr uint8_t kTgaTrueColorRle = 10;
constexpr uint8_t kTgaTopOrigin = 0x20;
constexpr uint8_t kTgaRightOrigin = 0x10;

// TGA has no signature at its start, so the header fields have to be believable together: a known
// map type, a truecolour image type, 24 or 32 bits and a size that is not zero.
bool PlausibleTga(std::span<const uint8_t> f) {
  if (f.size() < kTgaHeaderSize) return false;
  const uint8_t mapType = f[1], imageType = f[2], bits = f[16];
  if (mapType > 1) return false;
  if (imageType != kTgaTrueColor && imageType != kTgaTrueColorRle) return false;
  if (bits != 24 && bits != 32) return false;
  return Read16(&f[12]) != 0 && Read16(&f[14]) != 0;
}

// --- BMP --------------------------------------------------------------------------------------------
constexpr size_t kBmpFileHeaderSize = 14;
constexpr uint32_t kBmpInfoHeaderSize = 40;
constexpr uint32_t kBmpRgb = 0;
constexpr uint32_t kBmpBitFields = 3;

// --- JPEG -------------------------------------------------------------------------------------------
struct JpegError {
  // Must stay the first member: libjpeg keeps only a pointer to mgr, and JpegFail casts that
  // pointer back to the whole JpegError to find jump.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr cinfo) {
  // libjpeg requires that error_exit does not return, so control goes back to the setjmp in
  // DecodeJpegInto.
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void JpegQuiet(j_common_ptr, int) {}
void JpegNoMessage(j_common_ptr) {}

// Kept apart from DecodeJpeg so that no object with a destructor lives in the frame longjmp leaves.
ImageResult DecodeJpegInto(jpeg_decompress_struct* cinfo, JpegError* err,
                           std::span<const uint8_t> file, DecodedImage* out) {
  // The error handlers are installed before jpeg_create_decompress because creation itself can
  // already report an error.
  cinfo->err = jpeg_std_error(&err->mgr);
  err->mgr.error_exit = JpegFail;
  err->mgr.emit_message = JpegQuiet;
  err->mgr.output_message = JpegNoMessage;
  // The direct call returns 0 and decoding goes on; a libjpeg error in a later step arrives here
  // with 1. DecodeJpeg has zeroed cinfo, so destroying it also works when creation failed before
  // anything was set up.
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(cinfo);
    return ImageResult::Corrupt;
  }
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, file.data(), static_cast<unsigned long>(file.size()));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(cinfo);
    return ImageResult::Corrupt;
  }
  const ImageResult size = CheckSize(cinfo->image_width, cinfo->image_height);
  if (size != ImageResult::Ok) {
    jpeg_destroy_decompress(cinfo);
    return size;
  }
  // A progressive file keeps a whole coefficient image; bound that too.
  cinfo->mem->max_memory_to_use = 512L * 1024 * 1024;
  // Has to come after jpeg_read_header, which sets the default output colour space, and before
  // jpeg_start_decompress, which fixes it. With this libjpeg-turbo layout the rows land in the
  // output without a conversion pass.
  cinfo->out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(cinfo);
  // The row pitch below assumes four bytes a pixel; any other count would make libjpeg's rows
  // disagree with the buffer.
  if (cinfo->output_components != 4) {
    jpeg_destroy_decompress(cinfo);
    return ImageResult::Unsupported;
  }
  Allocate(*out, ImageFileType::Jpeg, cinfo->output_width, cinfo->output_height, false);
  const size_t pitch = size_t(cinfo->output_width) * 4;
  while (cinfo->output_scanline < cinfo->output_height) {
    // jpeg_read_scanlines advances output_scanline, so the row address is worked out afresh on
    // each pass.
    JSAMPROW row = out->pixels.data() + pitch * cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) break;
  }
  // A file that ends early leaves its last rows as libjpeg pads them (grey); accept like a viewer does.
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return ImageResult::Ok;
}

}  // namespace

ImageFileType DetectImageType(std::span<const uint8_t> f) {
  // The second byte of both signatures, 0xD8 here and 'M' below, is above 1, which PlausibleTga
  // refuses as a map type. No file can therefore match two kinds.
  if (f.size() >= 3 && f[0] == 0xFF && f[1] == 0xD8 && f[2] == 0xFF) return ImageFileType::Jpeg;
  if (f.size() >= 2 && f[0] == 'B' && f[1] == 'M') return ImageFileType::Bmp;
  if (PlausibleTga(f)) return ImageFileType::Tga;
  return ImageFileType::Unknown;
}

ImageResult DecodeImage(std::span<const uint8_t> file, DecodedImage& out) {
  switch (DetectImageType(file)) {
    case ImageFileType::Jpeg: return DecodeJpeg(file, out);
    case ImageFileType::Bmp: return DecodeBmp(file, out);
    case ImageFileType::Tga: return DecodeTga(file, out);
    default: return ImageResult::Unsupported;
  }
}

ImageResult DecodeJpeg(std::span<const uint8_t> file, DecodedImage& out) {
  if (file.size() < 3) return ImageResult::Corrupt;
  jpeg_decompress_struct cinfo;
  JpegError err;
  std::memset(&cinfo, 0, sizeof cinfo);
  const ImageResult r = DecodeJpegInto(&cinfo, &err, file, &out);
  // An error in the middle of the scanlines comes after Allocate has filled out, so the partial
  // image is dropped here.
  if (r != ImageResult::Ok) out = DecodedImage{};
  return r;
}

ImageResult DecodeTga(std::span<const uint8_t> f, DecodedImage& out) {
  if (f.size() < kTgaHeaderSize) return ImageResult::Corrupt;
  const uint8_t idLength = f[0], mapType = f[1], imageType = f[2];
  const uint32_t mapLength = Read16(&f[5]);
  const uint32_t mapEntryBits = f[7];
  const uint32_t width = Read16(&f[12]), height = Read16(&f[14]);
  const uint32_t bits = f[16];
  const uint8_t descriptor = f[17];
  if (mapType > 1 || (imageType != kTgaTrueColor && imageType != kTgaTrueColorRle))
    return ImageResult::Unsupported;
  if (bits != 24 && bits != 32) return ImageResult::Unsupported;
  const ImageResult size = CheckSize(width, height);
  if (size != ImageResult::Ok) return size;

  // A truecolour file may still carry a colour map; it is skipped, never used.
  const uint64_t mapBytes = mapType ? uint64_t(mapLength) * ((mapEntryBits + 7) / 8) : 0;
  const uint64_t start = kTgaHeaderSize + uint64_t(idLength) + mapBytes;
  if (start > f.size()) return ImageResult::Corrupt;
  const uint8_t* p = f.data() + start;
  const uint8_t* end = f.data() + f.size();
  const uint32_t bpp = bits / 8;
  const uint64_t pixels = uint64_t(width) * height;
  const uint64_t available = uint64_t(end - p);
  // Check the claim against the bytes before allocating: raw data needs bpp bytes a pixel, a run packet
  // at best (1 + bpp) bytes for 128 pixels.
  if (imageType == kTgaTrueColor && available < pixels * bpp) return ImageResult::Corrupt;
  // For 64 x 64 pixels at 24 bits, 128 bytes pass (128 * 128 / 4 = 4096 pixels), while 127 bytes
  // give 4064 and are refused.
  if (imageType == kTgaTrueColorRle && available * 128 / (1 + bpp) < pixels)
    return ImageResult::Corrupt;

  Allocate(out, ImageFileType::Tga, width, height, bits == 32);
  const bool topFirst = descriptor & kTgaTopOrigin;
  const bool rightFirst = descriptor & kTgaRightOrigin;
  // Takes the pixel's index in file order and applies both origin flags, so the loops below can
  // simply count upwards. In a 4 x 3 image stored bottom row first, index 1 is row 0, column 1 of
  // the file and goes to row 2, at byte (2 * 4 + 1) * 4 = 36.
  auto put = [&](uint64_t i, const uint8_t* px) {
    uint32_t row = uint32_t(i / width), col = uint32_t(i % width);
    if (!topFirst) row = height - 1 - row;
    if (rightFirst) col = width - 1 - col;
    uint8_t* d = &out.pixels[(size_t(row) * width + col) * 4];
    d[0] = px[0];
    d[1] = px[1];
    d[2] = px[2];
    d[3] = bpp == 4 ? px[3] : 0xFF;
  };
  if (imageType == kTgaTrueColor) {
    for (uint64_t i = 0; i < pixels; ++i, p += bpp) put(i, p);
    return ImageResult::Ok;
  }
  uint64_t i = 0;
  while (i < pixels) {
    if (p >= end) {
      out = DecodedImage{};
      return ImageResult::Corrupt;
    }
    const uint8_t packet = *p++;
    // The low seven bits hold the count less one, so a packet covers 1 to 128 pixels; 0x83 means
    // one pixel value repeated four times.
    const uint64_t run = (packet & 0x7F) + 1u;
    // A packet may not run past the image: real writers never do, and it would write out of bounds.
    if (i + run > pixels) {
      out = DecodedImage{};
      return ImageResult::Corrupt;
    }
    if (packet & 0x80) {
      if (uint64_t(end - p) < bpp) {
        out = DecodedImage{};
        return ImageResult::Corrupt;
      }
      // p stays on the single stored pixel for the whole run and moves past it once afterwards;
      // the other branch reads a new pixel each time.
      for (uint64_t k = 0; k < run; ++k) put(i + k, p);
      p += bpp;
    } else {
      if (uint64_t(end - p) < run * bpp) {
        out = DecodedImage{};
        return ImageResult::Corrupt;
      }
      for (uint64_t k = 0; k < run; ++k, p += bpp) put(i + k, p);
    }
    i += run;
  }
  return ImageResult::Ok;
}

ImageResult DecodeBmp(std::span<const uint8_t> f, DecodedImage& out) {
  if (f.size() < kBmpFileHeaderSize + kBmpInfoHeaderSize || f[0] != 'B' || f[1] != 'M')
    return ImageResult::Corrupt;
  const uint32_t dataOffset = Read32(&f[10]);
  const uint8_t* info = &f[kBmpFileHeaderSize];
  const uint32_t infoSize = Read32(info);
  // A header shorter than 40 bytes is a variant that is not read, hence Unsupported; one that
  // claims to run past the end of the file is Corrupt.
  if (infoSize < kBmpInfoHeaderSize || kBmpFileHeaderSize + uint64_t(infoSize) > f.size())
    return infoSize < kBmpInfoHeaderSize ? ImageResult::Unsupported : ImageResult::Corrupt;
  const int32_t w = int32_t(Read32(info + 4));
  const int32_t h = int32_t(Read32(info + 8));
  const uint32_t planes = Read16(info + 12), bits = Read16(info + 14);
  const uint32_t compression = Read32(info + 16);
  if (planes != 1) return ImageResult::Corrupt;
  if (bits != 24 && bits != 32) return ImageResult::Unsupported;
  if (w <= 0 || h == 0 || h == INT32_MIN) return ImageResult::Corrupt;
  const uint32_t width = uint32_t(w);
  // A negative height marks rows stored top first: -2 means two rows, in output order.
  const uint32_t height = uint32_t(h < 0 ? -int64_t(h) : h);
  const bool topFirst = h < 0;
  const ImageResult size = CheckSize(width, height);
  if (size != ImageResult::Ok) return size;

  // Channel masks: BI_RGB is fixed X8R8G8B8 / R8G8B8; BI_BITFIELDS names them (after a 40-byte header,
  // or inside a larger one), and only the standard byte-aligned layout is read.
  uint32_t alphaMask = 0;
  if (compression == kBmpBitFields) {
    if (bits != 32) return ImageResult::Unsupported;
    const uint64_t masksEnd = kBmpFileHeaderSize + kBmpInfoHeaderSize + 12;
    if (masksEnd > f.size()) return ImageResult::Corrupt;
    // The masks start 40 bytes into the info block in both layouts, directly after a short header
    // or as fields of a longer one. The fourth mask, alpha, is read only if the header is at least
    // 56 bytes long and so includes it.
    const uint8_t* m = info + kBmpInfoHeaderSize;
    if (Read32(m) != 0x00FF0000 || Read32(m + 4) != 0x0000FF00 || Read32(m + 8) != 0x000000FF)
      return ImageResult::Unsupported;
    if (infoSize >= kBmpInfoHeaderSize + 16) alphaMask = Read32(m + 12);
    if (alphaMask != 0 && alphaMask != 0xFF000000) return ImageResult::Unsupported;
  } else if (compression != kBmpRgb) {
    return ImageResult::Unsupported;
  }

  const uint32_t bpp = bits / 8;
  // Rows are padded to a multiple of four bytes: three pixels at 24 bits are 9 bytes and take 12.
  const uint64_t pitch = (uint64_t(width) * bpp + 3) & ~uint64_t(3);
  if (dataOffset > f.size()) return ImageResult::Corrupt;
  // The last row need not carry its padding.
  const uint64_t need = pitch * (height - 1) + uint64_t(width) * bpp;
  // The offset was checked against the file size above, so this subtraction cannot wrap. Two such
  // rows of three pixels need 12 + 9 = 21 bytes.
  if (f.size() - dataOffset < need) return ImageResult::Corrupt;

  Allocate(out, ImageFileType::Bmp, width, height, alphaMask != 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* src = f.data() + dataOffset + pitch * y;
    const uint32_t row = topFirst ? y : height - 1 - y;
    uint8_t* d = &out.pixels[size_t(row) * width * 4];
    for (uint32_t x = 0; x < width; ++x, src += bpp, d += 4) {
      d[0] = src[0];
      d[1] = src[1];
      d[2] = src[2];
      d[3] = alphaMask ? src[3] : 0xFF;
    }
  }
  return ImageResult::Ok;
}

}  // namespace gfx
