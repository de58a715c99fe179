// GoldenImage: compares a rendered picture with a stored golden PNG, for the tests of every
// subsystem that draws.
//
// Goldens live in tests/golden/<name>.png, rendered on Mesa's llvmpipe (which renders identically
// across runs and thread counts on one machine, so tolerances can be tight). A comparison passes
// when the sizes agree and at most `pixels` pixels differ by more than `channel` in some channel
// (R, G, B or A, 0..255). On failure it writes <build>/test-output/<name>.actual.png and
// <name>.diff.png (red: beyond tolerance, yellow: within it, dimmed grey: equal) and names both
// paths in the message. With GLENMOOR_UPDATE_GOLDENS=1 in the environment it writes the golden
// instead and passes; look at every golden you write before committing it.
//
//   testsupport::Image frame = testsupport::ReadBack(headless->device());
//   EXPECT_TRUE(testsupport::MatchesGolden(frame, "gfx/clear_rects", {.channel = 0, .pixels = 0}));
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gfx/Device.h"
#include "tests/support/PngReader.h"

namespace testsupport {

struct Tolerance {
  int channel = 0;    // largest difference a pixel's channel may have and still count as equal
  size_t pixels = 0;  // pixels allowed beyond that
};

// The back buffer as it stands (before gamma, resolved), or the last picture Present made of it
// (scaled to the window, through the gamma ramp). Empty on failure.
Image ReadBack(gfx::Device* device);
Image ReadPresented(gfx::Device* device);

// name: a path below tests/golden without ".png", e.g. "gfx/present_scaled".
::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name,
                                         Tolerance tolerance);

// Writes image to <build>/test-output/<name>.png (folders made as needed); returns the path, or
// an empty string on failure.
std::string WriteTestOutput(const Image& image, const std::string& name);

}  // namespace testsupport
