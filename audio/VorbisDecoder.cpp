/*
 * Feeds vorbisfile from a block of memory through three callbacks that share one cursor, and hands
 * out PCM in frames. Open must succeed before Read delivers anything; open_ records that and tells
 * Close whether there is a file to clear. DecodeSample drives a local decoder chunk by chunk until
 * a short read, and fills its result only once every check has passed.
 */
#include "audio/VorbisDecoder.h"

#include <cstdio>
#include <cstring>

#include "audio/AudioApi.h"

namespace audio {

size_t VorbisDecoder::ReadBytes(void* out, size_t size, size_t count, void* source) {
  Cursor& c = *static_cast<Cursor*>(source);
  if (size == 0 || c.pos >= c.size) return 0;
  // Whole items only, as with fread: 10 bytes left, size 4 and count 5 give 2 items, and the
  // cursor moves 8.
  const size_t items = std::min(count, (c.size - c.pos) / size);
  std::memcpy(out, c.data + c.pos, items * size);
  c.pos += items * size;
  return items;
}

int VorbisDecoder::SeekBytes(void* source, ogg_int64_t offset, int whence) {
  Cursor& c = *static_cast<Cursor*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = ogg_int64_t(c.pos);
  if (whence == SEEK_END) base = ogg_int64_t(c.size);
  const ogg_int64_t to = base + offset;
  // Landing exactly on the end is allowed; the next ReadBytes then returns 0.
  if (to < 0 || to > ogg_int64_t(c.size)) return -1;
  c.pos = size_t(to);
  return 0;
}

long VorbisDecoder::TellBytes(void* source) { return long(static_cast<Cursor*>(source)->pos); }

int VorbisDecoder::Open(std::span<const uint8_t> bytes) {
  Close();
  cursor_ = {bytes.data(), bytes.size(), 0};
  // The close callback is null because the bytes belong to the caller.
  const ov_callbacks callbacks{ReadBytes, SeekBytes, nullptr, TellBytes};
  if (bytes.empty() || ov_open_callbacks(&cursor_, &file_, nullptr, 0, callbacks) != 0)
    return GLENMOOR_AUDIO_ERROR_DATA;
  open_ = true;
  const vorbis_info* info = ov_info(&file_, -1);
  if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate != GLENMOOR_AUDIO_RATE) {
    Close();
    return GLENMOOR_AUDIO_ERROR_FORMAT;
  }
  channels_ = info->channels;
  return GLENMOOR_AUDIO_OK;
}

long VorbisDecoder::Read(int16_t* out, long frames) {
  if (!open_) return -1;
  long done = 0;
  while (done < frames) {
    int link = 0;
    const int bytes = int((frames - done) * channels_ * 2);
    char* at = reinterpret_cast<char*>(out + done * channels_);
    // One call may return less than asked, hence the loop. The arguments 0, 2, 1 ask for
    // little-endian, 16-bit, signed samples.
    const long got = ov_read(&file_, at, bytes, 0, 2, 1, &link);
    if (got == OV_HOLE) continue;  // a gap in the data: the next page follows
    if (got < 0) return done > 0 ? done : -1;
    if (got == 0) break;
    const vorbis_info* info = ov_info(&file_, link);
    // A later link with another layout would be misread; it ends the sound instead.
    if (info == nullptr || info->channels != channels_ || info->rate != GLENMOOR_AUDIO_RATE) break;
    // Bytes to frames: 4096 bytes of stereo are 1024 frames.
    done += got / (2 * channels_);
  }
  return done;
}

bool VorbisDecoder::Rewind() {
  // Close leaves cursor_ alone, so the span is still known here; Open sets the position back to 0.
  const Cursor bytes = cursor_;
  // Opening afresh decodes the first packets exactly as the first time; a seek need not.
  return Open(std::span<const uint8_t>(bytes.data, bytes.size)) == GLENMOOR_AUDIO_OK;
}

void VorbisDecoder::Close() {
  if (open_) ov_clear(&file_);
  open_ = false;
  channels_ = 0;
}

int DecodeSample(std::span<const uint8_t> bytes, DecodedSample* sample) {
  *sample = {};
  VorbisDecoder decoder;
  if (const int error = decoder.Open(bytes); error != GLENMOOR_AUDIO_OK) return error;
  const int channels = decoder.channels();
  // The length in the headers is only a hint (a damaged file may claim anything); grow as data comes.
  constexpr long kChunk = 4096;
  std::vector<int16_t> pcm;
  uint64_t frames = 0;
  for (;;) {
    // Equivalent to frames > kMaxSampleFrames. After 3229 full chunks (13,225,984 frames) another
    // is read; 4096 more are refused here, while a short read of 4017 is caught after the loop.
    if (frames + kChunk > kMaxSampleFrames + uint64_t(kChunk)) return GLENMOOR_AUDIO_ERROR_MEMORY;
    pcm.resize(size_t(frames + kChunk) * size_t(channels));
    const long got = decoder.Read(pcm.data() + frames * size_t(channels), kChunk);
    if (got < 0) return GLENMOOR_AUDIO_ERROR_DATA;
    frames += uint64_t(got);
    if (got < kChunk) break;
  }
  if (frames == 0) return GLENMOOR_AUDIO_ERROR_DATA;
  if (frames > kMaxSampleFrames) return GLENMOOR_AUDIO_ERROR_MEMORY;
  pcm.resize(size_t(frames) * size_t(channels));
  pcm.shrink_to_fit();
  sample->pcm = std::move(pcm);
  sample->frames = uint32_t(frames);
  sample->channels = channels;
  return GLENMOOR_AUDIO_OK;
}

}  // namespace audio
