// A message-box sink that records every box instead of showing it; a test hands it to what it tries.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace testing_boxes {

struct Box {
  std::string text;
  std::string caption;
  unsigned flags;
  platform::CodePage page;
};

class RecordingBoxes final : public platform::MessageBoxSink {
 public:
  int Show(uintptr_t, std::string_view text, std::string_view caption, unsigned flags,
           platform::CodePage page) override {
    boxes.push_back({std::string(text), std::string(caption), flags, page});
    return platform::kMessageBoxOk;
  }
  std::vector<Box> boxes;
};

}  // namespace testing_boxes
