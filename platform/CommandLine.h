// CommandLine: argv turned back into the one command-line text the saver's parser reads.
//
// Our own options are GNU long options (--render DIR, --frames N, --size WxH, --seed S, --step-ms MS,
// --media FILE, --live-preview, --bench SECONDS, --help, --version; -h and /? ask for help too, where a Windows-style
// parser would read a full-screen run); they are taken out first and returned as values, so the rest of argv is what a desktop or a screen
// locker passed. That rest is joined the way a Windows command line reads: the program path first
// (a double quote in it made an apostrophe), in double quotes when it holds a space, then every
// argument, joined by single spaces.
// Nothing here interprets the switches; the saver's own parser does.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct LongOptions {
  std::string renderDir;  // --render: headless PNG frames go here (empty: a normal run)
  int frames = 1;         // --frames
  int width = 0;          // --size; 0 when not given
  int height = 0;
  bool seedGiven = false;  // --seed
  uint32_t seed = 0;
  int stepMs = 0;  // --step-ms; 0 keeps the real clock
  std::string mediaFile;      // --media: a world archive read in place of the built-in one
  bool livePreview = false;   // --live-preview: the scene, not the still picture, in a /p window
  int benchSeconds = 0;       // --bench: measure the headless scene this long (0: no measurement)
  bool help = false;
  bool version = false;
  std::string error;  // the first malformed option, if any
};

// A whole decimal number from min to max, nothing after it: what every numeric option takes.
bool ParseDecimal(const char* text, long min, long max, long* out);

// Removes our long options from the arguments and rebuilds the command line from what is left.
std::string BuildCommandLine(int argc, const char* const* argv, LongOptions* options);

}  // namespace platform
