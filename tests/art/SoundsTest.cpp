#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ArtFiles.h"

namespace {

std::string Res(const std::string& name) { return arttest::WorldDir() + "/res/" + name; }

double Rms(const arttest::Sound& s, long first, long count) {
  double sum = 0;
  for (long i = first * s.channels; i < (first + count) * s.channels; ++i) sum += double(s.samples[size_t(i)]) * s.samples[size_t(i)];
  return std::sqrt(sum / (count * s.channels));
}

// The 99.9th percentile of the sample-to-sample step of channel c, the largest step that is ordinary.
double OrdinaryStep(const arttest::Sound& s, int c) {
  std::vector<float> steps;
  for (long i = 0; i + 1 < s.frames(); ++i)
    steps.push_back(std::abs(s.samples[size_t((i + 1) * s.channels + c)] - s.samples[size_t(i * s.channels + c)]));
  std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 0.999), steps.end());
  return steps[size_t(steps.size() * 0.999)];
}

}  // namespace

TEST(Sounds, EveryResourceDecodesWithItsLength) {
  struct Case { const char* file; int channels; double minSeconds, maxSeconds; };
  const Case cases[] = {
      {"SOUND_468.ogg", 2, 120, 200}, {"WAVE_475.ogg", 1, 0.5, 3}, {"WAVE_476.ogg", 1, 0.5, 3},
      {"WAVE_477.ogg", 1, 0.5, 3},    {"WAVE_478.ogg", 1, 0.5, 3}, {"WAVE_479.ogg", 1, 0.5, 3},
      {"SOUND_485.ogg", 1, 10, 30},   {"WAVE_483.ogg", 1, 10, 30}, {"WAVE_482.ogg", 1, 10, 30},
  };
  for (const Case& c : cases) {
    arttest::Sound s = arttest::ReadVorbis(Res(c.file));
    ASSERT_TRUE(s.ok) << c.file;
    EXPECT_EQ(s.rate, 44100) << c.file;
    EXPECT_EQ(s.channels, c.channels) << c.file;
    double seconds = double(s.frames()) / s.rate;
    EXPECT_GE(seconds, c.minSeconds) << c.file;
    EXPECT_LE(seconds, c.maxSeconds) << c.file;
    float peak = 0;
    for (float x : s.samples) peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.1f) << c.file << " is nearly silent";
    EXPECT_LT(peak, 1.0f) << c.file << " clips";
  }
}

// A loop's end runs into its start: the step across the seam is an ordinary step, and the level just
// before the seam matches the level just after it (no fade out or in).
TEST(Sounds, LoopsJoinWithoutAClick) {
  for (const char* file : {"SOUND_468.ogg", "SOUND_485.ogg", "WAVE_483.ogg", "WAVE_482.ogg"}) {
    arttest::Sound s = arttest::ReadVorbis(Res(file));
    ASSERT_TRUE(s.ok) << file;
    long n = s.frames();
    for (int c = 0; c < s.channels; ++c) {
      float seam = std::abs(s.samples[size_t(c)] - s.samples[size_t((n - 1) * s.channels + c)]);
      EXPECT_LE(seam, 1.5 * OrdinaryStep(s, c) + 1e-3) << file << " channel " << c;
    }
    long window = s.rate / 10;
    double before = Rms(s, n - window, window), after = Rms(s, 0, window), overall = Rms(s, 0, n);
    EXPECT_GT(before, 0.2 * overall) << file << " fades out before the seam";
    EXPECT_GT(after, 0.2 * overall) << file << " fades in after the seam";
    EXPECT_LT(std::max(before, after) / std::min(before, after), 3.0) << file;
  }
}

// One-shot effects start and end in silence, so playing one never clicks.
TEST(Sounds, EffectsStartAndEndSilently) {
  for (const char* file : {"WAVE_475.ogg", "WAVE_476.ogg", "WAVE_477.ogg", "WAVE_478.ogg", "WAVE_479.ogg"}) {
    arttest::Sound s = arttest::ReadVorbis(Res(file));
    ASSERT_TRUE(s.ok) << file;
    EXPECT_LT(Rms(s, 0, 64), 0.01) << file;
    EXPECT_LT(Rms(s, s.frames() - 64, 64), 0.01) << file;
  }
}
