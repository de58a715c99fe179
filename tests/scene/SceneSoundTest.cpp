// What a user hears from the scene's sound hooks, captured through SDL's disk driver: the embedded
// library loaded from the program's resources, the embedded sounds, the scene's own InitSound,
// PlayAmbientEffect and StopSound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/VorbisDecoder.h"
#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "tests/support/DiskAudio.h"

namespace {

using testsupport::DiskAudio;

audio::DecodedSample Decode(const char* type, int id) {
  audio::DecodedSample sound;
  EXPECT_EQ(audio::DecodeSample(platform::FindResource(type, id), &sound), 0) << type << " " << id;
  return sound;
}

struct Capture {
  std::vector<int16_t> heard;  // before StopSound
  long frames() const { return long(heard.size() / 2); }
  int left(long i) const { return heard[size_t(2 * i)]; }
  int right(long i) const { return heard[size_t(2 * i + 1)]; }
};

class SceneSound : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<scene::SceneApp>();
    app->resources = &platform::BuiltInResources();
    app->sound.report = [this](std::string_view line) { reports.emplace_back(line); };
  }
  void TearDown() override { app->StopSound(); }
  // Runs InitSound with these settings and waits until `frames` frames were heard.
  void Start(int music, int sfx, int volume, long frames) {
    app->settings.Music = music;
    app->settings.SFX = sfx;
    app->settings.MusicVolume = volume;
    app->InitSound();
    ASSERT_TRUE(disk.WaitForFrames(frames));
  }
  // What was heard so far, then the sound stopped.
  Capture Stop() {
    Capture c{disk.Samples()};
    app->StopSound();
    return c;
  }

  DiskAudio disk;
  std::unique_ptr<scene::SceneApp> app;
  std::vector<std::string> reports;
};

// The first frame where either channel is not silent.
long FirstSound(const std::vector<int16_t>& interleaved, int channels) {
  for (size_t i = 0; i < interleaved.size(); ++i)
    if (interleaved[i] != 0) return long(i) / channels;
  return -1;
}

// With Music on and SFX off the output is the music and nothing else, at MusicVolume.
TEST_F(SceneSound, MusicAloneIsHeardAtMusicVolume) {
  const audio::DecodedSample music = Decode("SOUND", 468);
  ASSERT_EQ(music.channels, 2);
  for (int volume : {100, 50}) {
    Start(1, 0, volume, 44100 / 2);
    EXPECT_EQ(app->sound.masterVolume, volume);
    const Capture c = Stop();
    const long start = FirstSound(c.heard, 2) - FirstSound(music.pcm, 2);
    ASSERT_GE(start, 0) << volume;
    long off = 0;
    const long frames = c.frames() - start;
    ASSERT_GT(frames, 44100 / 4);
    for (long i = 0; i < frames; ++i) {
      for (int ch = 0; ch < 2; ++ch) {
        const double want = music.pcm[size_t(2 * i + ch)] * volume / 100.0;
        const int got = ch == 0 ? c.left(start + i) : c.right(start + i);
        if (std::abs(got - want) > 1.0) ++off;
      }
    }
    EXPECT_EQ(off, 0) << "volume " << volume << ": samples off the music over " << frames << " frames";
    EXPECT_TRUE(reports.empty());
    SetUp();
  }
}

// With Music off and SFX on the loops play, and no music: every sound of that mix is mono and in the
// middle, while the music is stereo.
TEST_F(SceneSound, EffectsAloneAreTheLoopsWithoutMusic) {
  Start(0, 1, 100, 44100 / 2);
  EXPECT_EQ(app->musicStream, -1);
  for (int index : app->loopSounds) EXPECT_GE(index, 0);
  for (int index : app->ambientSounds) EXPECT_GE(index, 0);
  const Capture c = Stop();
  long differ = 0;
  double energy = 0;
  for (long i = 0; i < c.frames(); ++i) {
    differ += c.left(i) != c.right(i);
    energy += double(c.left(i)) * c.left(i);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(std::sqrt(energy / double(c.frames())), 100.0) << "the loops are not heard";
}

// An effect sounds on the side its pan asks for. Drawn again while it still sounds, it is not started
// again: it carries on where it was, at the new volume and on the new side.
TEST_F(SceneSound, EffectsPanAndARedrawnEffectCarriesOn) {
  // The longest of the five, so that both halves of the test fit in it.
  int slot = 0;
  std::vector<audio::DecodedSample> effects;
  for (int id = 475; id <= 479; ++id) effects.push_back(Decode("WAVE", id));
  for (int i = 1; i < 5; ++i)
    if (effects[size_t(i)].frames > effects[size_t(slot)].frames) slot = i;
  const audio::DecodedSample& e = effects[size_t(slot)];
  ASSERT_GT(e.frames, 44100u * 6 / 10);
  Start(0, 1, 100, 4096);
  long before = long(disk.Samples().size() / 2);
  app->PlayAmbientEffect({slot, 100, -100});
  ASSERT_TRUE(disk.WaitForFrames(before + long(e.frames) / 3));
  app->PlayAmbientEffect({slot, 60, 100});
  ASSERT_TRUE(disk.WaitForFrames(before + long(e.frames) * 2 / 3));
  const Capture c = Stop();
  // The loops sound alike on both sides, so left minus right is the effect alone.
  std::vector<int16_t> difference(size_t(c.frames()));
  for (long i = 0; i < c.frames(); ++i) difference[size_t(i)] = int16_t(c.left(i) - c.right(i));
  const long start = FirstSound(difference, 1) - FirstSound(e.pcm, 1);
  ASSERT_GE(start, before);
  long onLeft = 0, onRight = 0, neither = 0;
  for (long i = 0; start + i < c.frames() && i < long(e.frames); ++i) {
    const int d = difference[size_t(start + i)];
    const int x = e.pcm[size_t(i)];
    if (d == x) {
      ++onLeft;
    } else if (std::abs(d + 0.6 * x) <= 1.0) {
      ++onRight;
    } else {
      ++neither;
    }
  }
  EXPECT_GT(onLeft, long(e.frames) / 4) << "left, at full volume, from its first frame";
  EXPECT_GT(onRight, long(e.frames) / 4) << "right, at 60, from where it was";
  EXPECT_LE(neither, 300) << "more than the ramp between the two";
}

TEST_F(SceneSound, NeitherMusicNorEffectsOpensNothing) {
  app->settings.Music = 0;
  app->settings.SFX = 0;
  app->InitSound();
  app->PlayAmbientEffect({2, 80, 0});
  EXPECT_EQ(app->ambientSounds[2], -1);
  EXPECT_TRUE(disk.Samples().empty()) << "no audio device was opened";
}

}  // namespace
