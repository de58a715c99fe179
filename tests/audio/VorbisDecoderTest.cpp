/*
 * Runs the whole-sample decode and the streaming decoder on generated sounds. Good files must give
 * the length their pages declare, unplayable input must give the same error by both routes, and a
 * rewound stream must repeat itself.
 */
#include "audio/VorbisDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioTestFiles.h"
#include "audio/AudioApi.h"

namespace {

TEST(VorbisDecoder, SamplesDecodeWholeWithTheirLayout) {
  struct Case { const char* file; int channels; };
  for (const Case& c : {Case{"WAVE_475.ogg", 1}, Case{"WAVE_482.ogg", 1}, Case{"SOUND_485.ogg", 1}}) {
    const std::vector<uint8_t> bytes = audiotest::Resource(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    audio::DecodedSample sample;
    ASSERT_EQ(audio::DecodeSample(bytes, &sample), GLENMOOR_AUDIO_OK) << c.file;
    EXPECT_EQ(sample.channels, c.channels) << c.file;
    EXPECT_EQ(sample.pcm.size(), size_t(sample.frames) * size_t(c.channels)) << c.file;
    // The length the file's last page declares, read independently of the decoder.
    EXPECT_EQ(int64_t(sample.frames), audiotest::LastGranule(bytes)) << c.file;
  }
}

TEST(VorbisDecoder, RefusesWhatItCannotPlay) {
  const std::vector<uint8_t> good = audiotest::Resource("WAVE_476.ogg");
  ASSERT_FALSE(good.empty());
  std::vector<uint8_t> flipped = good;
  // The damage includes the "OggS" mark: 'O' (0x4F) becomes 0x15.
  for (size_t i = 0; i < 200 && i < flipped.size(); ++i) flipped[i] ^= 0x5A;
  struct Case { const char* what; std::vector<uint8_t> bytes; int error; };
  // The 58 bytes are 27 of page header, 1 segment size and the 30-byte identification packet, so
  // the later Vorbis headers are absent. The 48000 Hz file differs from the good one only in rate
  // and checksum, hence FORMAT and not DATA.
  const Case cases[] = {
      {"nothing", {}, GLENMOOR_AUDIO_ERROR_DATA},
      {"text", std::vector<uint8_t>(100, 'x'), GLENMOOR_AUDIO_ERROR_DATA},
      {"damaged headers", flipped, GLENMOOR_AUDIO_ERROR_DATA},
      {"the first page only", std::vector<uint8_t>(good.begin(), good.begin() + 58), GLENMOOR_AUDIO_ERROR_DATA},
      {"48000 Hz", audiotest::WithRate(good, 48000), GLENMOOR_AUDIO_ERROR_FORMAT},
  };
  for (const Case& c : cases) {
    audio::DecodedSample sample;
    EXPECT_EQ(audio::DecodeSample(c.bytes, &sample), c.error) << c.what;
    EXPECT_TRUE(sample.pcm.empty()) << c.what;
    audio::VorbisDecoder decoder;
    EXPECT_EQ(decoder.Open(c.bytes), c.error) << c.what;
  }
  // A file cut short plays what it holds.
  audio::DecodedSample sample;
  // The cut falls at the end of the page that reaches frame 8000, so the count may be higher but
  // not lower.
  ASSERT_EQ(audio::DecodeSample(audiotest::FirstPages(good, 8000), &sample), GLENMOOR_AUDIO_OK);
  EXPECT_GE(sample.frames, 8000u);
}

// A stream that starts over gives exactly the frames of its first time through.
TEST(VorbisDecoder, RewindStartsExactlyAsTheFirstTime) {
  const std::vector<uint8_t> bytes = audiotest::Resource("SOUND_468.ogg");
  audio::VorbisDecoder decoder;
  ASSERT_EQ(decoder.Open(bytes), GLENMOOR_AUDIO_OK);
  ASSERT_EQ(decoder.channels(), 2);
  // Read counts frames while the buffers hold interleaved values, two per frame for the stereo
  // asserted above.
  std::vector<int16_t> first(2 * 20000), again(2 * 20000);
  ASSERT_EQ(decoder.Read(first.data(), 20000), 20000);
  ASSERT_TRUE(decoder.Rewind());
  ASSERT_EQ(decoder.Read(again.data(), 20000), 20000);
  EXPECT_EQ(first, again);
}

}  // namespace
