/*
 * Converts a message to UTF-8, then shows it in an SDL box or prints it to standard error.
 * ShowMessageBox forwards to whichever sink it is given; the system sink chooses its route anew on
 * each call from the environment.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

class PlatformSink final : public MessageBoxSink {
 public:
  int Show(uintptr_t, std::string_view text, std::string_view caption, unsigned flags,
           CodePage page) override {
    // The conversion also yields owned, null-terminated strings, which SDL and fprintf need and a
    // string_view does not promise.
    const std::string utf8Text = ToUtf8(text, page);
    const std::string utf8Caption = ToUtf8(caption, page);
    if (WantsWindow()) {
      Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
      // The icon is a value within bits 4 to 7, not separate flags: 0x30 contains the 0x10 bit, so
      // the masked field is compared whole.
      if ((flags & 0xF0) == MessageBoxFlags::IconError) kind = SDL_MESSAGEBOX_ERROR;
      if ((flags & 0xF0) == MessageBoxFlags::IconWarning) kind = SDL_MESSAGEBOX_WARNING;
      // If SDL cannot show the box, control falls through to standard error, so the text is not
      // lost.
      if (SDL_ShowSimpleMessageBox(kind, utf8Caption.c_str(), utf8Text.c_str(), nullptr) == 0)
        return kMessageBoxOk;
    }
    std::fprintf(stderr, "glenmoor: %s%s%s\n", utf8Caption.c_str(), utf8Caption.empty() ? "" : ": ",
                 utf8Text.c_str());
    return kMessageBoxOk;
  }

 private:
  static bool WantsWindow() {
    const char* mode = std::getenv("GLENMOOR_MESSAGE_BOXES");
    if (mode != nullptr && std::strcmp(mode, "stderr") == 0) return false;
    const char* video = std::getenv("SDL_VIDEODRIVER");
    if (video != nullptr && (std::strcmp(video, "offscreen") == 0 || std::strcmp(video, "dummy") == 0))
      return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != 0) || (wayland != nullptr && *wayland != 0);
  }
};

}  // namespace

MessageBoxSink& SystemMessageBoxes() {
  static PlatformSink platformSink;
  return platformSink;
}

int ShowMessageBox(MessageBoxSink& sink, uintptr_t owner, std::string_view text, std::string_view caption,
                   unsigned flags, CodePage page) {
  return sink.Show(owner, text, caption, flags, page);
}

}  // namespace platform
