// VorbisDecoder: Ogg Vorbis from bytes in memory, into 16-bit interleaved PCM of one or two channels at
// the output rate.
//
// A decoder reads the caller's bytes in place (they must outlive it) and never reads outside them.
// Anything that is not 44100 Hz mono or stereo Vorbis, including a chained file whose later links
// change the layout, is refused or ends the decoding: the bytes of such a link are never handed out.
// DecodeSample decodes a whole file at once, up to kMaxSampleFrames.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace audio {

constexpr uint32_t kMaxSampleFrames = 44100u * 300u;  // five minutes: a sample longer than that is a stream

class VorbisDecoder {
 public:
  VorbisDecoder() = default;
  ~VorbisDecoder() { Close(); }
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  // An error code of AudioApi.h: OK, DATA (not Vorbis, damaged) or FORMAT (rate or channels).
  int Open(std::span<const uint8_t> bytes);
  // Up to `frames` frames into out (channels() values each); 0 at the end, -1 when the data is damaged.
  long Read(int16_t* out, long frames);
  // Back to the first frame, exactly as a fresh decoder would start (so a loop joins seamlessly).
  bool Rewind();
  void Close();
  int channels() const { return channels_; }

 private:
  struct Cursor {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
  };
  static size_t ReadBytes(void* out, size_t size, size_t count, void* source);
  static int SeekBytes(void* source, ogg_int64_t offset, int whence);
  static long TellBytes(void* source);

  OggVorbis_File file_{};
  Cursor cursor_;
  bool open_ = false;
  int channels_ = 0;
};

struct DecodedSample {
  std::vector<int16_t> pcm;  // interleaved
  uint32_t frames = 0;
  int channels = 0;
};

// An error code of AudioApi.h (OK, DATA, FORMAT, MEMORY when longer than kMaxSampleFrames).
int DecodeSample(std::span<const uint8_t> bytes, DecodedSample* sample);

}  // namespace audio
