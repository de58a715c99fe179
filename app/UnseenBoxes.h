// UnseenBoxes: the message boxes of a saver that nobody can answer, written out instead of shown.
//
// A saver drawing into a screen locker's window, or rendering headless, has no one in front of a box:
// shown, it would sit behind the locker's window and block the frame loop until the saver is killed.
// main hands one to the application as its message-box sink for such a run: each box goes to standard
// error (in UTF-8) and, when the log is open, into the log as it is, and counts as dismissed at once.
#pragma once

#include <string_view>

#include "app/LogFile.h"
#include "platform/MessageBox.h"

namespace app {

class UnseenBoxes final : public platform::MessageBoxSink {
 public:
  explicit UnseenBoxes(LogFile& log) : log_(log) {}
  UnseenBoxes(const UnseenBoxes&) = delete;
  UnseenBoxes& operator=(const UnseenBoxes&) = delete;

  int Show(uintptr_t owner, std::string_view text, std::string_view caption, unsigned flags,
           platform::CodePage page) override;

 private:
  LogFile& log_;
};

}  // namespace app
