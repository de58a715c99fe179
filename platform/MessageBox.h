// MessageBox: the one way the program tells the user something went wrong.
//
// Texts are the program's single-byte strings; the caller names their code page and the conversion to
// UTF-8 happens here, just before the text reaches SDL or the terminal. With a display the box is
// SDL's (it blocks until dismissed); without one, or when GLENMOOR_MESSAGE_BOXES=stderr is set, the
// text goes to standard error and the call returns at once. That is SystemMessageBoxes(); whatever shows
// boxes is handed the sink they go to where it is made, and tests hand it one that records them, so no
// test ever blocks on one.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/CodePage.h"

namespace platform {

namespace MessageBoxFlags {
constexpr unsigned Ok = 0x0;
constexpr unsigned IconError = 0x10;
constexpr unsigned IconWarning = 0x30;
}  // namespace MessageBoxFlags

constexpr int kMessageBoxOk = 1;  // the result of a dismissed box

class MessageBoxSink {
 public:
  virtual ~MessageBoxSink() = default;
  // owner is the program's window handle (0 for none); only its presence matters to a sink.
  virtual int Show(uintptr_t owner, std::string_view text, std::string_view caption, unsigned flags,
                   CodePage page) = 0;
};

// The platform's own boxes (SDL's, or standard error), alive for the whole process.
MessageBoxSink& SystemMessageBoxes();

int ShowMessageBox(MessageBoxSink& sink, uintptr_t owner, std::string_view text, std::string_view caption,
                   unsigned flags, CodePage page = CodePage::Windows1252);

}  // namespace platform
