// DiskAudio: SDL's disk driver as the audio output of a test, so the bytes of a file are exactly what
// would have been heard. While an object lives, every audio device SDL opens in this process writes
// 44100 Hz 16-bit stereo into its file, at the pace of a real device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Sends the output to a fresh file for as long as it lives; Samples() reads it back.
class DiskAudio {
 public:
  DiskAudio();
  ~DiskAudio();
  // Interleaved stereo 16-bit frames written so far.
  std::vector<int16_t> Samples() const;
  // How many frames have been written so far. The device runs from its start, so what a test plays is
  // heard from this count on (not from the file's first frame): waits are counted from it.
  long Frames() const;
  // Waits until the driver has written `frames` frames (it writes at the pace of a real device, slower on
  // a busy machine); false after `seconds`.
  bool WaitForFrames(long frames, int seconds = 20) const;
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

}  // namespace testsupport
