// The shared object itself, loaded as the program loads it, playing into SDL's disk driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "AudioTestFiles.h"
#include "tests/support/DiskAudio.h"
#include "audio/Mixer.h"
#include "audio/VorbisDecoder.h"

namespace {

using testsupport::DiskAudio;
using audiotest::LoadedLibrary;

int Peak(const std::vector<int16_t>& samples, int channel) {
  int peak = 0;
  for (size_t i = size_t(channel); i < samples.size(); i += 2) peak = std::max(peak, std::abs(int(samples[i])));
  return peak;
}

TEST(AudioLibrary, EffectsArePannedAsAsked) {
  LoadedLibrary lib;
  ASSERT_TRUE(lib.Load());
  const sound::AudioLibrary& a = lib.table;
  const std::vector<uint8_t> effect = audiotest::Resource("WAVE_475.ogg");
  struct Case { int pan; bool left, right; };
  for (const Case& c : {Case{-100, true, false}, Case{100, false, true}, Case{0, true, true}}) {
    DiskAudio disk;
    ASSERT_TRUE(a.BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr)) << a.BASS_ErrorGetCode();
    ASSERT_TRUE(a.BASS_Start());
    const GlenmoorAudioHandle sample = a.BASS_SampleLoad(1, effect.data(), 0, uint32_t(effect.size()), 1, 0);
    ASSERT_NE(sample, 0u) << a.BASS_ErrorGetCode();
    const GlenmoorAudioHandle channel = a.BASS_SampleGetChannel(sample, 0);
    ASSERT_NE(channel, 0u);
    EXPECT_EQ(a.BASS_ChannelIsActive(channel), 0u);
    const long playedAt = disk.Frames();
    ASSERT_TRUE(a.BASS_ChannelPlay(channel, 1));
    ASSERT_TRUE(a.BASS_ChannelSetAttributes(channel, -1, 100, c.pan));
    EXPECT_NE(a.BASS_ChannelIsActive(channel), 0u);
    EXPECT_TRUE(disk.WaitForFrames(playedAt + 44100 * 4 / 10));
    ASSERT_TRUE(a.BASS_Free());
    const std::vector<int16_t> heard = disk.Samples();
    ASSERT_GT(heard.size(), 2u * 44100 / 10) << "pan " << c.pan;
    EXPECT_EQ(Peak(heard, 0) > 1000, c.left) << "pan " << c.pan << ": left peak " << Peak(heard, 0);
    EXPECT_EQ(Peak(heard, 1) > 1000, c.right) << "pan " << c.pan << ": right peak " << Peak(heard, 1);
    if (!c.left) {
      EXPECT_EQ(Peak(heard, 0), 0) << "pan " << c.pan;
    }
    if (!c.right) {
      EXPECT_EQ(Peak(heard, 1), 0) << "pan " << c.pan;
    }
  }
}

// A looping sample and a looping stream are heard as their frames repeated exactly: no gap, no
// repeated or lost frame, no fade at the wrap. The file is cut short (to its first page of sound, 0.67 s) so that it wraps twice.
TEST(AudioLibrary, LoopsRepeatFrameExact) {
  LoadedLibrary lib;
  ASSERT_TRUE(lib.Load());
  const sound::AudioLibrary& a = lib.table;
  const std::vector<uint8_t> bytes = audiotest::FirstPages(audiotest::Resource("SOUND_485.ogg"), 6000);
  audio::DecodedSample decoded;
  ASSERT_EQ(audio::DecodeSample(bytes, &decoded), GLENMOOR_AUDIO_OK);
  ASSERT_EQ(decoded.channels, 1);
  const long length = long(decoded.frames);
  for (bool stream : {false, true}) {
    DiskAudio disk;
    ASSERT_TRUE(a.BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr));
    ASSERT_TRUE(a.BASS_Start());
    GlenmoorAudioHandle channel = 0;
    if (stream) {
      channel = a.BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
    } else {
      const GlenmoorAudioHandle sample = a.BASS_SampleLoad(1, bytes.data(), 0, uint32_t(bytes.size()), 1, 0);
      channel = a.BASS_SampleGetChannel(sample, 0);
    }
    ASSERT_NE(channel, 0u) << a.BASS_ErrorGetCode();
    const long playedAt = disk.Frames();
    ASSERT_TRUE(a.BASS_ChannelPlay(channel, 1));
    ASSERT_TRUE(a.BASS_ChannelSetFlags(channel, BASS_SAMPLE_LOOP));
    // Two wraps and then some, wherever in the first buffer the sound began.
    EXPECT_TRUE(disk.WaitForFrames(playedAt + 2 * length + 8192)) << "stream " << stream;
    EXPECT_NE(a.BASS_ChannelIsActive(channel), 0u) << "stream " << stream;
    ASSERT_TRUE(a.BASS_Free());
    const std::vector<int16_t> heard = disk.Samples();
    // Line the capture up with the sound by their first sample that is not silence.
    long firstHeard = 0, firstDecoded = 0;
    while (size_t(2 * firstHeard) < heard.size() && heard[size_t(2 * firstHeard)] == 0) ++firstHeard;
    while (firstDecoded < length && decoded.pcm[size_t(firstDecoded)] == 0) ++firstDecoded;
    const long start = firstHeard - firstDecoded;
    ASSERT_GE(start, 0) << "stream " << stream;
    const long frames = long(heard.size() / 2) - start;
    ASSERT_GT(frames, 2 * length) << "stream " << stream << ": fewer than two wraps heard";
    long mismatches = 0;
    for (long i = 0; i < frames; ++i) {
      const int16_t want = decoded.pcm[size_t(i % length)];
      if (heard[size_t(2 * (start + i))] != want || heard[size_t(2 * (start + i) + 1)] != want) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << "stream " << stream << " over " << frames << " frames";
  }
}

TEST(AudioLibrary, FailuresAreCodesNeverHangs) {
  LoadedLibrary lib;
  ASSERT_TRUE(lib.Load());
  const sound::AudioLibrary& a = lib.table;
  // Before Init.
  EXPECT_EQ(a.BASS_Start(), 0);
  EXPECT_EQ(a.BASS_ErrorGetCode(), GLENMOOR_AUDIO_ERROR_INIT);
  // No output to be had: a code, at once.
  setenv("SDL_AUDIODRIVER", "glenmoor-no-such-driver", 1);
  EXPECT_EQ(a.BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr), 0);
  EXPECT_EQ(a.BASS_ErrorGetCode(), GLENMOOR_AUDIO_ERROR_DRIVER);
  EXPECT_EQ(a.BASS_Init(1, 22050, 0, nullptr, nullptr), 0);
  EXPECT_EQ(a.BASS_ErrorGetCode(), GLENMOOR_AUDIO_ERROR_PARAMETER);
  unsetenv("SDL_AUDIODRIVER");
  // Without output every other entry point still answers.
  ASSERT_TRUE(a.BASS_Init(0, 44100, BASS_DEVICE_3D, nullptr, nullptr));
  EXPECT_EQ(a.BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
  EXPECT_EQ(a.BASS_ErrorGetCode(), GLENMOOR_AUDIO_ERROR_ALREADY);
  const std::vector<uint8_t> junk(500, 7);
  EXPECT_EQ(a.BASS_SampleLoad(1, junk.data(), 0, uint32_t(junk.size()), 1, 0), 0u);
  EXPECT_EQ(a.BASS_ErrorGetCode(), GLENMOOR_AUDIO_ERROR_DATA);
  EXPECT_EQ(a.BASS_StreamCreateFile(1, junk.data(), 0, junk.size(), 0), 0u);
  EXPECT_EQ(a.BASS_ErrorGetCode(), GLENMOOR_AUDIO_ERROR_DATA);
  for (GlenmoorAudioHandle bad : {0u, 1u, 0x20000005u, 0x30000000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(a.BASS_ChannelPlay(bad, 1), 0) << bad;
    EXPECT_EQ(a.BASS_ErrorGetCode(), GLENMOOR_AUDIO_ERROR_HANDLE) << bad;
    EXPECT_EQ(a.BASS_SampleFree(bad), 0) << bad;
  }
  EXPECT_TRUE(a.BASS_SetVolume(70));
  EXPECT_EQ(a.BASS_GetVolume(), 70);
  EXPECT_TRUE(a.BASS_SetConfig(GLENMOOR_AUDIO_CONFIG_STREAM_VOLUME, 100));
  EXPECT_EQ(a.BASS_SetConfig(99, 100), 0);
  EXPECT_TRUE(a.BASS_Set3DFactors(-1.0f, 1.0f, -1.0f));
  // A freed sound's handle is dead, even once its slot is used again.
  const std::vector<uint8_t> effect = audiotest::Resource("WAVE_477.ogg");
  const GlenmoorAudioHandle first = a.BASS_SampleLoad(1, effect.data(), 0, uint32_t(effect.size()), 1, 0);
  ASSERT_NE(first, 0u);
  const GlenmoorAudioHandle channel = a.BASS_SampleGetChannel(first, 0);
  ASSERT_TRUE(a.BASS_SampleFree(first));
  const GlenmoorAudioHandle second = a.BASS_SampleLoad(1, effect.data(), 0, uint32_t(effect.size()), 1, 0);
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_EQ(a.BASS_ChannelPlay(channel, 1), 0);
  EXPECT_EQ(a.BASS_SampleStop(first), 0);
  EXPECT_TRUE(a.BASS_Stop());
  EXPECT_TRUE(a.BASS_Free());
}

}  // namespace

namespace {

// Freeing a sound that still plays fades it out (the mixer lets go of it afterwards): what is heard is
// the sound itself, frame for frame, up to the free; then the sound under a gain that falls evenly to
// silence over the ramp; then silence. Checked against the decoded sound, so that it holds wherever in
// the sound the free lands (a busy machine delays it, and the sound has quiet passages).
TEST(AudioLibrary, FreeingWhatPlaysFadesOut) {
  LoadedLibrary lib;
  ASSERT_TRUE(lib.Load());
  const sound::AudioLibrary& a = lib.table;
  const std::vector<uint8_t> bytes = audiotest::Resource("SOUND_485.ogg");
  audio::DecodedSample decoded;
  ASSERT_EQ(audio::DecodeSample(bytes, &decoded), GLENMOOR_AUDIO_OK);
  ASSERT_EQ(decoded.channels, 1);
  // Its first frame is not silence, which places the sound in the capture.
  ASSERT_NE(decoded.pcm[0], 0);
  constexpr long kDeviceBuffer = 1024;  // frames SDL asks of the mixer at a time
  for (bool stream : {false, true}) {
    DiskAudio disk;
    ASSERT_TRUE(a.BASS_Init(1, 44100, 0, nullptr, nullptr));
    ASSERT_TRUE(a.BASS_Start());
    GlenmoorAudioHandle sound = 0, channel = 0;
    if (stream) {
      sound = channel = a.BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
    } else {
      sound = a.BASS_SampleLoad(1, bytes.data(), 0, uint32_t(bytes.size()), 1, 0);
      channel = a.BASS_SampleGetChannel(sound, 0);
    }
    ASSERT_NE(channel, 0u);
    const long playedAt = disk.Frames();
    ASSERT_TRUE(a.BASS_ChannelPlay(channel, 1));
    ASSERT_TRUE(disk.WaitForFrames(playedAt + 44100 * 3 / 10));
    const long freeFrom = disk.Frames();
    ASSERT_TRUE(stream ? a.BASS_StreamFree(sound) : a.BASS_SampleFree(sound));
    const long freedAt = disk.Frames();
    ASSERT_TRUE(disk.WaitForFrames(freedAt + 44100 / 5));
    ASSERT_TRUE(a.BASS_Free());
    const std::vector<int16_t> heard = disk.Samples();
    const long frames = long(heard.size() / 2);
    auto left = [&](long i) { return int(heard[size_t(2 * i)]); };
    auto right = [&](long i) { return int(heard[size_t(2 * i + 1)]); };
    auto want = [&](long i) { return int(decoded.pcm[size_t(i)]); };

    long start = playedAt;
    while (start < frames && left(start) == 0) ++start;
    ASSERT_LT(start, freeFrom) << "stream " << stream << ": not heard before the free";
    // The sound as it is, up to the first frame that differs from it.
    long fade = start;
    while (fade < frames && fade - start < long(decoded.frames) && left(fade) == want(fade - start) &&
           right(fade) == want(fade - start))
      ++fade;
    ASSERT_LT(fade - start, long(decoded.frames)) << "stream " << stream << ": the sound ended before the free";
    // It changes only once freed, and no later than the device buffer after the one being mixed then.
    EXPECT_GE(fade, freeFrom) << "stream " << stream << ": changed before the free";
    EXPECT_LE(fade, freedAt + 2 * kDeviceBuffer) << "stream " << stream << ": went on as it was after the free";
    // The fade: the sound's frames under an even ramp from whole to nothing. Frames that are loud
    // enough show the gain to within their rounding; a cut, or a ramp of another length, is far off.
    long looked = 0, offRamp = 0, louder = 0;
    for (long k = 0; k < audio::kRampFrames && fade + k < frames; ++k) {
      const int x = want(fade + k - start);
      for (int got : {left(fade + k), right(fade + k)}) {
        if (std::abs(got) > std::abs(x)) ++louder;
        if (std::abs(x) < 128) continue;
        ++looked;
        const double gain = double(got) / x, ramp = 1.0 - double(k) / audio::kRampFrames;
        if (std::abs(gain - ramp) > 0.05) ++offRamp;
      }
    }
    EXPECT_GE(looked, 32) << "stream " << stream;
    EXPECT_EQ(offRamp, 0) << "stream " << stream << ": not an even fade over " << looked << " values";
    EXPECT_EQ(louder, 0) << "stream " << stream;
    // Then silence to the end: the mixer has let go of it.
    long after = 0;
    for (long i = fade + audio::kRampFrames; i < frames; ++i) after += left(i) != 0 || right(i) != 0;
    EXPECT_EQ(after, 0) << "stream " << stream << ": heard after the fade";
    EXPECT_GT(frames - (fade + audio::kRampFrames), 44100 / 10) << "stream " << stream;
  }
}

}  // namespace
