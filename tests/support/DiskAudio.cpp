/*
 * Points SDL's disk driver at a file in a fresh folder through environment variables, then reads
 * that file back as frames or samples. The object must exist before SDL opens its audio, or the
 * variables come too late.
 */
#include "DiskAudio.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace testsupport {

DiskAudio::DiskAudio() {
  char pattern[] = "/tmp/glenmoor-disk-XXXXXX";
  dir_ = mkdtemp(pattern);
  path_ = dir_ + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
}

DiskAudio::~DiskAudio() {
  // The file goes first, as rmdir needs an empty folder.
  unlink(path_.c_str());
  rmdir(dir_.c_str());
  unsetenv("SDL_DISKAUDIOFILE");
}

long DiskAudio::Frames() const {
  struct stat st {};
  // A stereo 16-bit frame is 4 bytes, so 176400 bytes are 44100 frames; a file not there yet
  // counts as 0.
  return stat(path_.c_str(), &st) == 0 ? long(st.st_size / 4) : 0;
}

bool DiskAudio::WaitForFrames(long frames, int seconds) const {
  // A hundred looks a second, 10 ms apart.
  for (int i = 0; i < seconds * 100; ++i) {
    if (Frames() >= frames) return true;
    usleep(10000);
  }
  return false;
}

std::vector<int16_t> DiskAudio::Samples() const {
  std::ifstream in(path_, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

}  // namespace testsupport
