// Whatever bytes a sound resource holds, loading them as a sample or a stream ends in a result code,
// with no read outside the bytes given and no more frames than a sample may have.
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/AudioApi.h"
#include "audio/VorbisDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  audio::DecodedSample sample;
  if (audio::DecodeSample(file, &sample) == GLENMOOR_AUDIO_OK) {
    if (sample.frames == 0 || sample.frames > audio::kMaxSampleFrames) __builtin_trap();
    if (sample.pcm.size() != size_t(sample.frames) * size_t(sample.channels)) __builtin_trap();
  } else if (!sample.pcm.empty()) {
    __builtin_trap();
  }
  // As a stream: read, start over, read again, as a looping stream does at its end.
  audio::VorbisDecoder stream;
  if (stream.Open(file) != GLENMOOR_AUDIO_OK) return 0;
  if (stream.channels() != 1 && stream.channels() != 2) __builtin_trap();
  static int16_t pcm[2 * 4096];
  for (int lap = 0; lap < 2; ++lap) {
    long total = 0;
    for (long got; (got = stream.Read(pcm, 4096)) > 0 && total < 44100L * 60;) {
      if (got > 4096) __builtin_trap();
      total += got;
    }
    if (!stream.Rewind()) break;
  }
  return 0;
}
