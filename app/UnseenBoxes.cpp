/*
 * Writes caption and text to stderr, then to the log, and returns OK whatever buttons the ignored
 * flags ask for.
 */
#include "app/UnseenBoxes.h"

#include <cstdio>
#include <string>

namespace app {

int UnseenBoxes::Show(uintptr_t, std::string_view text, std::string_view caption, unsigned,
                      platform::CodePage page) {
  const std::string utf8Text = platform::ToUtf8(text, page);
  const std::string utf8Caption = platform::ToUtf8(caption, page);
  std::fprintf(stderr, "glenmoor: %s%s%s\n", utf8Caption.c_str(), utf8Caption.empty() ? "" : ": ",
               utf8Text.c_str());
  // Built from the unconverted arguments, so the log line stays in the caller's code page.
  std::string line(caption);
  if (!line.empty()) line += ": ";
  line += text;
  log_.Write(line);
  return platform::kMessageBoxOk;
}

}  // namespace app
