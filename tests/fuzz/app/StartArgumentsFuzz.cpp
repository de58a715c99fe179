// Any arguments and any XSCREENSAVER_WINDOW: the start-up parse ends in a run or in one line of
// refusal, and every window it names is an X resource id. The input is split at NUL bytes: the first
// piece is the variable (unset when empty), the rest are argv, the program path first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/StartArguments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size && pieces.size() <= 64; ++i) {
    if (data[i] == 0) pieces.emplace_back();
    else pieces.back().push_back(char(data[i]));
  }
  const char* variable = pieces[0].empty() ? nullptr : pieces[0].c_str();
  std::vector<const char*> argv;
  for (size_t i = 1; i < pieces.size(); ++i) argv.push_back(pieces[i].c_str());
  const app::StartArguments a = app::ParseStartArguments(int(argv.size()), argv.data(), variable);
  if (a.error.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  if (a.line.compare(0, a.program.size(), a.program) != 0) __builtin_trap();
  if (a.error.empty() && !a.headless) {
    if (a.mode == app::RunMode::Preview && (a.previewWindow == 0 || a.previewWindow > app::kMaxWindowId))
      __builtin_trap();
    if (a.lockerWindow > app::kMaxWindowId) __builtin_trap();
  }
  for (const std::string& piece : pieces)
    if (app::ParseWindowId(piece.c_str()) > app::kMaxWindowId) __builtin_trap();
  return 0;
}
