// The image decoders take whatever an archive entry holds: every input must end in a result code,
// within the pixel budget, with no read outside the bytes given.
#include <cstddef>
#include <cstdint>
#include <span>

#include "gfx/ImageDecode.h"
#include "gfx/ImageResample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  gfx::DecodedImage image;
  // Each decoder on its own too, so that a file of one kind is tried by the others' checks.
  gfx::DecodeTga(file, image);
  gfx::DecodeBmp(file, image);
  gfx::DecodeJpeg(file, image);
  if (gfx::DecodeImage(file, image) == gfx::ImageResult::Ok) {
    if (image.pixels.size() != size_t(image.width) * image.height * 4) __builtin_trap();
    if (uint64_t(image.width) * image.height > gfx::kMaxImagePixels) __builtin_trap();
    // The first mip step reads every pixel once.
    if (image.width <= 1024 && image.height <= 1024) {
      static uint8_t half[512 * 512 * 4];
      gfx::HalveImage(image.pixels.data(), image.width, image.height, half);
    }
  }
  return 0;
}
