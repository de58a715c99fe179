// The entry point of every test binary whose code reads resources: the same as GoogleTest's own, after
// handing the platform layer the table the build embedded, as the program's entry point does.
#include <gtest/gtest.h>

#include "platform/Resources.h"

int main(int argc, char** argv) {
  platform::SetResourceSet(&platform::BuiltInResources());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
