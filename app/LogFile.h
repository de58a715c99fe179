// LogFile: the diagnostic log of start-up and shutdown milestones, one fixed line each.
//
// Lines are written exactly as given (no stamps, no prefixes), each followed by CR LF and flushed at
// once, so the file is complete up to the last milestone even if the process dies. The enabled flag
// is copied from the application before the first Open; with it off nothing is created or shown.
// A file that cannot be created is reported once with a warning box; the log then stays closed.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/MessageBox.h"

namespace app {

class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void Open(const char* fileName);
  void Write(std::string_view text);
  void Close();

  bool isOpen = false;
  bool enabled = true;
  // Where the box about a file that cannot be created goes (copied from the application with enabled).
  platform::MessageBoxSink* boxes = &platform::SystemMessageBoxes();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace app
