/*
 * Looks up entries of a small table through the installed resource set, where type and id must
 * both match.
 */
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const unsigned char kText[] = "hello";
// The end pointer is exclusive: kText + 1 to kText + 3 is 2 bytes.
const platform::EmbeddedResource kTable[] = {
    {"CustomData", 512, kText, kText + 5},
    {"MediaData", 453, kText + 1, kText + 3},
};

TEST(Resources, InstalledSetAnswersByTypeAndIdIgnoringTypeCase) {
  platform::EmbeddedResourceSet set(kTable);
  platform::SetResourceSet(&set);
  auto text = platform::FindResource("customdata", 512);
  ASSERT_EQ(text.size(), 5u);
  EXPECT_EQ(std::memcmp(text.data(), "hello", 5), 0);
  EXPECT_EQ(platform::FindResource("MediaData", 453).size(), 2u);
  EXPECT_TRUE(platform::FindResource("MediaData", 452).empty());
  EXPECT_TRUE(platform::FindResource("CustomData", 453).empty());
  // The set above is a local, so the built-in one is installed again before it goes.
  platform::SetResourceSet(&platform::BuiltInResources());
}

}  // namespace
