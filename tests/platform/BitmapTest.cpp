#include "platform/Bitmap.h"

#include "platform/Resources.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// SDL's allocations while a picture is decoded, with the largest single request. A request above
// kRefused is answered with null, so a header that asks for gigabytes shows here without costing them.
struct SdlAllocations {
  static constexpr size_t kRefused = size_t(256) << 20;
  static inline size_t largest = 0;
  static inline SDL_malloc_func realMalloc = nullptr;
  static inline SDL_calloc_func realCalloc = nullptr;
  static inline SDL_realloc_func realRealloc = nullptr;
  static inline SDL_free_func realFree = nullptr;

  static bool Allow(size_t bytes) {
    largest = std::max(largest, bytes);
    return bytes <= kRefused;
  }
  static void* Malloc(size_t n) { return Allow(n) ? realMalloc(n) : nullptr; }
  static void* Calloc(size_t count, size_t n) {
    return count != 0 && n > SIZE_MAX / count ? nullptr : Allow(count * n) ? realCalloc(count, n) : nullptr;
  }
  static void* Realloc(void* p, size_t n) { return Allow(n) ? realRealloc(p, n) : nullptr; }
  static void Free(void* p) { realFree(p); }

  SdlAllocations() {
    SDL_GetMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
    SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free);
    largest = 0;
  }
  ~SdlAllocations() { SDL_SetMemoryFunctions(realMalloc, realCalloc, realRealloc, realFree); }
};

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A 24-bit BMP with a 40-byte header whose stored rows are `rows` (bottom row first, padded), or
// whatever the caller then writes over its fields.
std::vector<uint8_t> Bmp24(int32_t width, int32_t height, const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(54 + rows.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(width));
  Put32(b, 22, uint32_t(height));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// Two rows of three pixels; each row is 9 bytes of blue, green, red and 3 of padding.
const std::vector<uint8_t> kRows3x2 = {
    0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,              // bottom: red, green, blue
    255, 255, 255, 0, 0, 0, 10, 20, 30, 0, 0, 0};          // top: white, black, (30, 20, 10)

TEST(DecodeBitmap, AGoodPictureComesOutAsRgbRowsTopFirst) {
  platform::Bitmap bitmap;
  ASSERT_TRUE(platform::DecodeBitmap(Bmp24(3, 2, kRows3x2), &bitmap));
  EXPECT_EQ(bitmap.width, 3);
  EXPECT_EQ(bitmap.height, 2);
  const std::vector<uint8_t> expected = {255, 255, 255, 0, 0, 0, 30, 20, 10, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  EXPECT_EQ(bitmap.rgb, expected);

  // Stored top row first (a negative height), the same picture.
  platform::Bitmap topDown;
  std::vector<uint8_t> rows(kRows3x2.begin() + 12, kRows3x2.end());
  rows.insert(rows.end(), kRows3x2.begin(), kRows3x2.begin() + 12);
  ASSERT_TRUE(platform::DecodeBitmap(Bmp24(3, -2, rows), &topDown));
  EXPECT_EQ(topDown.rgb, expected);
}

TEST(DecodeBitmap, AHeaderBeyondTheLimitsOrTheBytesIsRefusedBeforeAnythingIsAllocated) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto with = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    Put32(b, at, v);
    return b;
  };
  const std::vector<uint8_t> good = Bmp24(3, 2, kRows3x2);
  std::vector<uint8_t> wide(size_t(platform::kMaxBitmapSide + 1) * 3 + 1, 7);  // one full row, padded
  std::vector<uint8_t> core = good;  // the oldest header, 12 bytes, 16-bit dimensions
  Put32(core, 14, 12);
  Put16(core, 18, 30000);
  Put16(core, 20, 30000);
  Put16(core, 22, 1);
  Put16(core, 24, 24);
  Put32(core, 10, 26);
  std::vector<uint8_t> runLength = with(with(good, 18, 60000), 22, 60000);
  Put32(runLength, 30, 1);
  const Case cases[] = {
      {"30000 x 30000 with two rows", with(with(good, 18, 30000), 22, 30000)},
      {"30000 x 30000, oldest header", core},
      {"60000 x 60000 run-length coded", runLength},
      {"one pixel wider than the limit", Bmp24(platform::kMaxBitmapSide + 1, 1, wide)},
      {"height of INT_MIN", with(good, 22, uint32_t(INT_MIN))},
      {"width of 0", with(good, 18, 0)},
      {"negative width", with(good, 18, uint32_t(-3))},
      {"last row cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"pixels start past the end", with(good, 10, uint32_t(good.size() + 1))},
      {"pixels start inside the header", with(good, 10, 20)},
      {"header longer than the file", with(good, 14, 0x7FFFFFFF)},
      {"header size of no format", with(good, 14, 20)},
      {"unknown compression", with(good, 30, 9)},
      {"not a bitmap", with(good, 0, 0x4D42 << 8)},
      {"file header only", std::vector<uint8_t>(good.begin(), good.begin() + 14)},
  };
  for (const Case& c : cases) {
    SdlAllocations allocations;
    platform::Bitmap bitmap;
    bitmap.width = 5;
    EXPECT_FALSE(platform::DecodeBitmap(c.bytes, &bitmap)) << c.what;
    EXPECT_EQ(bitmap.width, 0) << c.what;
    EXPECT_TRUE(bitmap.rgb.empty()) << c.what;
    EXPECT_LE(SdlAllocations::largest, size_t(1) << 20) << c.what;
  }
}

TEST(DecodeBitmap, APictureAtTheLimitIsRead) {
  const int side = platform::kMaxBitmapSide;
  std::vector<uint8_t> rows(size_t(side) * 3, 0);  // one row of side pixels, already a whole number of words
  std::fill(rows.begin(), rows.begin() + 3, 200);
  platform::Bitmap bitmap;
  ASSERT_TRUE(platform::DecodeBitmap(Bmp24(side, 1, rows), &bitmap));
  EXPECT_EQ(bitmap.width, side);
  EXPECT_EQ(bitmap.height, 1);
  EXPECT_EQ(bitmap.rgb[0], 200);
  EXPECT_EQ(bitmap.rgb[3], 0);
}

TEST(DecodeBitmap, TheProgramsPicturesPass) {
  struct Case {
    int id, width, height;
  };
  const Case cases[] = {{432, 155, 115}, {434, 190, 144}, {437, 70, 70}};  // preview, scene view, logo
  for (const Case& c : cases) {
    platform::Bitmap bitmap;
    ASSERT_TRUE(platform::DecodeBitmap(platform::FindResource("BITMAP", c.id), &bitmap)) << c.id;
    EXPECT_EQ(bitmap.width, c.width) << c.id;
    EXPECT_EQ(bitmap.height, c.height) << c.id;
  }
}

}  // namespace
