// What the audio tests share: the generated sound resources, Ogg files cut or patched from them, and
// SDL's disk driver as the output whose bytes are exactly what would have been heard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Library.h"
#include "sound/AudioLibrary.h"

namespace audiotest {

std::vector<uint8_t> ReadFile(const std::string& path);
// A sound resource made by the art generator ("WAVE_475.ogg", ...).
std::vector<uint8_t> Resource(const std::string& name);
// The whole pages of an Ogg file up to the first page whose granule position reaches `frames`.
std::vector<uint8_t> FirstPages(const std::vector<uint8_t>& ogg, int64_t frames);
// The granule position of the last page: the number of frames the file holds.
int64_t LastGranule(const std::vector<uint8_t>& ogg);
// The same file with another sampling rate in its identification header (page checksum kept valid).
std::vector<uint8_t> WithRate(std::vector<uint8_t> ogg, uint32_t rate);

// The built shared object, loaded and bound.
struct LoadedLibrary {
  platform::Library library;
  sound::AudioLibrary table;
  bool Load();
};

// Sends the library's output to a fresh file for as long as it lives; Frames() reads it back.
class DiskOutput {
 public:
  DiskOutput();
  ~DiskOutput();
  // Interleaved stereo 16-bit frames written so far.
  std::vector<int16_t> Samples() const;
  // Waits until the driver has written `frames` frames (it writes at the pace of a real device, slower on
  // a busy machine); false after `seconds`.
  bool WaitForFrames(long frames, int seconds = 20) const;
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

}  // namespace audiotest
