// Any bytes as a window's fixed picture (the preview, the dialogs' pictures): decoding ends in a
// picture within the limits or in none, and never asks for memory the bytes do not justify.
#include <cstddef>
#include <cstdint>

#include "platform/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Bitmap bitmap;
  if (platform::DecodeBitmap({data, size}, &bitmap)) {
    if (bitmap.width < 1 || bitmap.width > platform::kMaxBitmapSide) __builtin_trap();
    if (bitmap.height < 1 || bitmap.height > platform::kMaxBitmapSide) __builtin_trap();
    if (bitmap.rgb.size() != size_t(bitmap.width) * size_t(bitmap.height) * 3) __builtin_trap();
  } else if (bitmap.width != 0 || !bitmap.rgb.empty()) {
    __builtin_trap();
  }
  return 0;
}
