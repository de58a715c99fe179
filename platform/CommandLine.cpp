#include "platform/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

constexpr long kMaxSizeAsked = 1000000;

bool ParseSize(const char* text, int* w, int* h) {
  if (text == nullptr) return false;
  const char* x = std::strchr(text, 'x');
  if (x == nullptr) return false;
  const std::string width(text, x);
  long a = 0, b = 0;
  // The device sets the upper limit; the program refuses a size beyond it once it knows the device.
  if (!ParseDecimal(width.c_str(), 16, kMaxSizeAsked, &a) || !ParseDecimal(x + 1, 16, kMaxSizeAsked, &b))
    return false;
  *w = int(a);
  *h = int(b);
  return true;
}

}  // namespace

bool ParseDecimal(const char* text, long min, long max, long* out) {
  if (text == nullptr || *text == 0) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != 0 || v < min || v > max) return false;
  *out = v;
  return true;
}

std::string BuildCommandLine(int argc, const char* const* argv, LongOptions* options) {
  LongOptions local;
  LongOptions& o = options != nullptr ? *options : local;
  std::string line;
  // A Windows path holds no double quote; one in ours would end the quoted path early and let the rest
  // of the path read as a switch. The path is only ever skipped, so the quote becomes an apostrophe.
  std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "glenmoor";
  for (char& c : program)
    if (c == '"') c = '\'';
  line = program.find(' ') != std::string::npos ? "\"" + program + "\"" : program;
  auto fail = [&](const std::string& what) {
    if (o.error.empty()) o.error = what;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    // Value of "--name VALUE" or "--name=VALUE"; advances i past a separate value.
    auto value = [&](std::string_view name, const char** out) {
      if (arg == name) {
        // The next option is not this one's value: "--render --frames 1" names no folder.
        const bool next = i + 1 < argc && argv[i + 1] != nullptr && std::strncmp(argv[i + 1], "--", 2) != 0;
        *out = next ? argv[++i] : nullptr;
        return true;
      }
      if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        *out = argv[i] + name.size() + 1;
        return true;
      }
      return false;
    };
    const char* v = nullptr;
    long n = 0;
    if (value("--render", &v)) {
      if (v == nullptr || *v == 0) fail("--render needs a folder");
      else o.renderDir = v;
    } else if (value("--frames", &v)) {
      if (ParseDecimal(v, 1, 1000000, &n)) o.frames = int(n);
      else fail("--frames needs a count from 1");
    } else if (value("--size", &v)) {
      if (!ParseSize(v, &o.width, &o.height)) fail("--size needs WIDTHxHEIGHT");
    } else if (value("--seed", &v)) {
      if (ParseDecimal(v, 0, 0xFFFFFFFFL, &n)) {
        o.seed = uint32_t(n);
        o.seedGiven = true;
      } else {
        fail("--seed needs a number");
      }
    } else if (value("--step-ms", &v)) {
      if (ParseDecimal(v, 1, 60000, &n)) o.stepMs = int(n);
      else fail("--step-ms needs milliseconds from 1");
    } else if (value("--media", &v)) {
      if (v == nullptr || *v == 0) fail("--media needs a world archive file");
      else o.mediaFile = v;
    } else if (arg == "--live-preview") {
      o.livePreview = true;
    } else if (value("--bench", &v)) {
      if (ParseDecimal(v, 1, 3600, &n)) o.benchSeconds = int(n);
      else fail("--bench needs seconds from 1 to 3600");
    } else if (arg == "--help" || arg == "-h" || arg == "/?") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg.starts_with("--") && arg != "--root" && arg != "--window-id") {
      // A misspelt option of ours would otherwise read as a full-screen run.
      fail("unrecognized option '" + std::string(arg) + "'");
    } else {
      line += ' ';
      line += arg;
    }
  }
  return line;
}

}  // namespace platform
