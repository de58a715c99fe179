#include "audio/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using audio::MixCommand;

std::vector<int16_t> Mix(audio::Mixer& mixer, int frames) {
  std::vector<int16_t> out(size_t(frames) * 2);
  mixer.Mix(out.data(), frames);
  return out;
}

MixCommand StartSample(const std::vector<int16_t>& pcm, int channels, bool loop, float volume = 1, float pan = 0) {
  MixCommand c;
  c.kind = MixCommand::Kind::StartSample;
  c.voice = 3;
  c.loop = loop;
  c.channels = uint8_t(channels);
  c.serial = 7;
  c.frames = uint32_t(pcm.size()) / uint32_t(channels);
  c.pcm = pcm.data();
  c.volume = volume;
  c.pan = pan;
  return c;
}

MixCommand Gain(float volume, float pan) {
  MixCommand c;
  c.kind = MixCommand::Kind::Gain;
  c.voice = 3;
  c.volume = volume;
  c.pan = pan;
  return c;
}

// The largest step between neighbouring frames of one output channel.
int LargestStep(const std::vector<int16_t>& out, int channel) {
  int step = 0;
  for (size_t i = 2 + size_t(channel); i < out.size(); i += 2) step = std::max(step, std::abs(out[i] - out[i - 2]));
  return step;
}

TEST(Mixer, VolumeAndPanSetBothSides) {
  struct Case { float volume, pan; int left, right; };
  const Case cases[] = {
      {1.0f, 0.0f, 10000, 10000}, {1.0f, -1.0f, 10000, 0}, {1.0f, 1.0f, 0, 10000},
      {0.5f, 0.5f, 2500, 5000},   {0.6f, -0.25f, 6000, 4500}, {0.0f, 0.0f, 0, 0},
  };
  const std::vector<int16_t> pcm(4000, 10000);
  for (const Case& c : cases) {
    audio::Mixer mixer;
    mixer.Post(StartSample(pcm, 1, false, c.volume, c.pan));
    const std::vector<int16_t> out = Mix(mixer, 100);
    EXPECT_EQ(out[0], c.left) << c.volume << " " << c.pan;
    EXPECT_EQ(out[1], c.right) << c.volume << " " << c.pan;
    EXPECT_EQ(out[198], c.left) << c.volume << " " << c.pan;
    EXPECT_EQ(out[199], c.right) << c.volume << " " << c.pan;
  }
}

// A gain given before the first frame is mixed applies at once (a new effect starts at its own level);
// a later one ramps.
TEST(Mixer, ChangesWhilePlayingRampWithoutAClick) {
  const std::vector<int16_t> pcm(44100, 20000);
  audio::Mixer mixer;
  mixer.Post(StartSample(pcm, 1, false));
  mixer.Post(Gain(0.5f, -1.0f));
  std::vector<int16_t> out = Mix(mixer, 64);
  EXPECT_EQ(out[0], 10000);
  EXPECT_EQ(out[1], 0);
  mixer.Post(Gain(1.0f, 1.0f));
  out = Mix(mixer, 1024);
  // From (10000, 0) to (0, 20000) over kRampFrames frames: no step larger than the ramp's.
  EXPECT_LE(LargestStep(out, 0), 10000 / audio::kRampFrames + 1);
  EXPECT_LE(LargestStep(out, 1), 20000 / audio::kRampFrames + 1);
  EXPECT_EQ(out[2 * (audio::kRampFrames + 10)], 0);
  EXPECT_EQ(out[2 * (audio::kRampFrames + 10) + 1], 20000);
  // So does the master gain.
  MixCommand master;
  master.kind = MixCommand::Kind::Master;
  master.volume = 0.25f;
  mixer.Post(master);
  out = Mix(mixer, 1024);
  EXPECT_LE(LargestStep(out, 1), 15000 / audio::kRampFrames + 1);
  EXPECT_EQ(out.back(), 5000);
}

// Looping runs from the last frame straight into the first: the output is the sound repeated, frame
// for frame, with nothing dropped, doubled or smoothed at the wrap.
TEST(Mixer, LoopWrapsFrameExact) {
  for (int channels : {1, 2}) {
    const int frames = 1000;  // not a multiple of the mixer's chunk, so wraps land mid-chunk
    std::vector<int16_t> pcm(size_t(frames * channels));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(std::lrint(12000 * std::sin(0.0123 * double(i))));
    audio::Mixer mixer;
    mixer.Post(StartSample(pcm, channels, true));
    const std::vector<int16_t> out = Mix(mixer, 3500);
    for (int i = 0; i < 3500; ++i) {
      const int f = i % frames;
      ASSERT_EQ(out[size_t(2 * i)], pcm[size_t(f * channels)]) << channels << " channels, frame " << i;
      ASSERT_EQ(out[size_t(2 * i + 1)], pcm[size_t(f * channels + channels - 1)]) << channels << " channels, frame " << i;
    }
    EXPECT_EQ(mixer.EndedSerial(3), 0u) << "a loop never ends by itself";
  }
}

TEST(Mixer, PlaybacksReportTheirEnd) {
  const std::vector<int16_t> pcm(500, 8000);
  {  // A one-shot ends after its last frame and is silent after it.
    audio::Mixer mixer;
    mixer.Post(StartSample(pcm, 1, false));
    const std::vector<int16_t> out = Mix(mixer, 1000);
    EXPECT_EQ(out[2 * 499], 8000);
    EXPECT_EQ(out[2 * 500], 0);
    EXPECT_EQ(mixer.EndedSerial(3), 7u);
  }
  {  // A stop fades out over the ramp, then ends.
    const std::vector<int16_t> loop(500, 8000);
    audio::Mixer mixer;
    mixer.Post(StartSample(loop, 1, true));
    Mix(mixer, 100);
    MixCommand stop;
    stop.kind = MixCommand::Kind::Stop;
    stop.voice = 3;
    mixer.Post(stop);
    const std::vector<int16_t> out = Mix(mixer, 1000);
    EXPECT_LE(LargestStep(out, 0), 8000 / audio::kRampFrames + 1);
    EXPECT_EQ(out[2 * audio::kRampFrames + 2], 0);
    EXPECT_EQ(mixer.EndedSerial(3), 7u);
  }
}

TEST(Mixer, StreamsPlayTheirRingAndEndWhenItRunsDry) {
  audio::StreamRing ring(2, 4096);
  std::vector<int16_t> pcm(2 * 3000);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(i % 2 == 0 ? i : -int(i));
  ring.Write(pcm.data(), 2000);
  audio::Mixer mixer;
  MixCommand c;
  c.kind = MixCommand::Kind::StartStream;
  c.voice = 5;
  c.serial = 9;
  c.ring = &ring;
  mixer.Post(c);
  std::vector<int16_t> out = Mix(mixer, 2500);
  EXPECT_EQ(out[2 * 1999], pcm[2 * 1999]);
  EXPECT_EQ(out[2 * 1999 + 1], pcm[2 * 1999 + 1]);
  EXPECT_EQ(out[2 * 2000], 0);
  EXPECT_EQ(mixer.Underruns(), 500u) << "frames the decoder did not deliver in time";
  EXPECT_EQ(mixer.EndedSerial(5), 0u) << "a late decoder does not end the stream";
  ring.Write(pcm.data() + 2 * 2000, 1000);
  ring.ended.store(true);
  out = Mix(mixer, 1500);
  EXPECT_EQ(out[2 * 999], pcm[2 * 2999]);
  EXPECT_EQ(out[2 * 1000], 0);
  EXPECT_EQ(mixer.EndedSerial(5), 9u);
}

}  // namespace
