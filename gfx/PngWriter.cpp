/*
 * Encodes an RGBA image with libpng into a temporary file and renames it once it is complete.
 * WritePng owns the file and its cleanup, while Encode owns the libpng structures. An error inside
 * libpng runs OnPngError, which stores the message and jumps back into Encode.
 */
#include "gfx/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace gfx {

namespace {
struct PngFailure {
  std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  // The text is copied before the jump into a PngFailure that lives in WritePng's frame, so it
  // outlasts the frames the jump leaves.
  failure->message = message ? message : "libpng error";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; nothing with a destructor may live in this frame.
bool Encode(FILE* file, const uint8_t* rgba, uint32_t width, uint32_t height, PngFailure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
  if (!png) {
    failure->message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Later libpng errors resume here with a nonzero value and share the cleanup with a failed info
  // allocation. In that case OnPngError has not run, and the empty message is filled in below.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (failure->message.empty()) failure->message = "out of memory";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) {
    png_write_row(png, rgba + size_t(y) * width * 4);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

bool WritePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height,
              std::string* error) {
  auto fail = [error](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (!rgba || width == 0 || height == 0) return fail("empty image");
  const std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return fail(temporary + ": " + std::strerror(errno));
  PngFailure failure;
  const bool encoded = Encode(file, rgba, width, height, &failure);
  // fclose writes out what is still buffered, so a full disk may show only here; its result counts
  // as much as the encoder's.
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !closed) {
    std::remove(temporary.c_str());
    return fail(path + ": " + (encoded ? std::string("write failed") : failure.message));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    // The reason is saved first because std::remove may change errno.
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    return fail(path + ": " + reason);
  }
  return true;
}

}  // namespace gfx
