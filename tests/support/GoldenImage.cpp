/*
 * Reads a device's picture into an Image and compares it with a stored PNG, the golden.
 * MatchesGolden either writes the golden, when the environment asks for it, or loads it and
 * compares first the sizes and then each pixel. An image of zero size is how a failed read reaches
 * it. On a mismatch the actual picture, and for differing pixels a coloured diff, go to the test
 * output folder.
 */
#include "tests/support/GoldenImage.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "gfx/PngWriter.h"

namespace testsupport {

namespace {

Image Read(gfx::Device* device, bool presented) {
  Image image;
  uint32_t w = 0, h = 0;
  auto read = [&](uint8_t* data, size_t capacity) {
    return presented ? device->ReadPresented(data, capacity, &w, &h)
                     : device->ReadBackBuffer(data, capacity, &w, &h);
  };
  // The result is not looked at: a size still 0 afterwards is what shows the failure.
  read(nullptr, 0);  // asks for the size
  if (w == 0 || h == 0) return image;
  image.rgba.resize(size_t(w) * h * 4);
  // The size is filled in only once the pixels have arrived, so a non-zero width means the data is
  // complete.
  if (gfx::Failed(read(image.rgba.data(), image.rgba.size()))) return Image{};
  image.width = w;
  image.height = h;
  return image;
}

bool WriteImage(const std::filesystem::path& path, const Image& image) {
  // With an error code the call does not throw; a folder that could not be made shows up as
  // WritePng failing.
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  return gfx::WritePng(path.string(), image.rgba.data(), image.width, image.height);
}

}  // namespace

Image ReadBack(gfx::Device* device) { return Read(device, false); }
Image ReadPresented(gfx::Device* device) { return Read(device, true); }

std::string WriteTestOutput(const Image& image, const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(GLENMOOR_TEST_OUTPUT_DIR) / (name + ".png");
  return WriteImage(path, image) ? path.string() : std::string();
}

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name,
                                         Tolerance tolerance) {
  // Comes before the update branch, so a failed read cannot replace a good golden.
  if (actual.width == 0 || actual.height == 0) {
    return ::testing::AssertionFailure() << name << ": nothing was read back";
  }
  const std::filesystem::path golden = std::filesystem::path(GLENMOOR_GOLDEN_DIR) / (name + ".png");
  const char* update = std::getenv("GLENMOOR_UPDATE_GOLDENS");
  // Only the exact value 1 writes goldens; 0 or an empty value compares as usual.
  if (update && std::string(update) == "1") {
    if (!WriteImage(golden, actual)) {
      return ::testing::AssertionFailure() << "cannot write golden " << golden.string();
    }
    return ::testing::AssertionSuccess() << "wrote golden " << golden.string();
  }

  Image expected;
  std::string error;
  if (!ReadPng(golden.string(), &expected, &error)) {
    const std::string actualPath = WriteTestOutput(actual, name + ".actual");
    return ::testing::AssertionFailure()
           << "no golden: " << error << "\n  actual: " << actualPath
           << "\n  (GLENMOOR_UPDATE_GOLDENS=1 writes it)";
  }
  // The loop below uses the same x and y in both images, so their sizes must agree first.
  if (expected.width != actual.width || expected.height != actual.height) {
    const std::string actualPath = WriteTestOutput(actual, name + ".actual");
    return ::testing::AssertionFailure()
           << name << ": size " << actual.width << "x" << actual.height << ", golden "
           << expected.width << "x" << expected.height << "\n  actual: " << actualPath;
  }

  Image diff = actual;
  size_t beyond = 0;
  int largest = 0;
  uint32_t firstX = 0, firstY = 0;
  for (uint32_t y = 0; y < actual.height; ++y) {
    for (uint32_t x = 0; x < actual.width; ++x) {
      const uint8_t* a = actual.Pixel(x, y);
      const uint8_t* e = expected.Pixel(x, y);
      int d = 0;
      // A pixel's difference is that of its worst channel, not a sum: channels off by 3, 0, 5 and
      // 1 give 5.
      for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[c]) - int(e[c])));
      largest = std::max(largest, d);
      uint8_t* out = &diff.rgba[(size_t(y) * diff.width + x) * 4];
      if (d > tolerance.channel) {
        // Keeps the first pixel beyond the tolerance, row by row from the top, for the message.
        if (beyond == 0) {
          firstX = x;
          firstY = y;
        }
        ++beyond;
        out[0] = 255, out[1] = 0, out[2] = 0;
      } else if (d > 0) {
        // Yellow marks a difference within the tolerance, red one beyond it.
        out[0] = 255, out[1] = 255, out[2] = 0;
      } else {
        // Equal pixels become a quarter of their average, so 200, 200, 200 gives 50 and the marked
        // pixels stand out.
        const auto grey = uint8_t((a[0] + a[1] + a[2]) / 12);
        out[0] = out[1] = out[2] = grey;
      }
      // Opaque throughout, so that marks show even where the picture is transparent.
      out[3] = 255;
    }
  }
  // The limit is inclusive: with 10 pixels allowed, 10 pass and 11 fail.
  if (beyond <= tolerance.pixels) return ::testing::AssertionSuccess();

  const std::string actualPath = WriteTestOutput(actual, name + ".actual");
  const std::string diffPath = WriteTestOutput(diff, name + ".diff");
  const uint8_t* a = actual.Pixel(firstX, firstY);
  const uint8_t* e = expected.Pixel(firstX, firstY);
  std::ostringstream first;
  first << "first at (" << firstX << ", " << firstY << "): actual " << int(a[0]) << "," << int(a[1])
        << "," << int(a[2]) << "," << int(a[3]) << " golden " << int(e[0]) << "," << int(e[1])
        << "," << int(e[2]) << "," << int(e[3]);
  return ::testing::AssertionFailure()
         << name << ": " << beyond << " pixels differ by more than " << tolerance.channel
         << " (allowed " << tolerance.pixels << "), largest difference " << largest << "; "
         << first.str() << "\n  golden: " << golden.string() << "\n  actual: " << actualPath
         << "\n  diff:   " << diffPath;
}

}  // namespace testsupport
