// Audio: the sound-making half of the art generator: an Ogg Vorbis encoder and the few signal tools
// the synthesized music and forest sounds are built from.
//
// Signals are float samples in -1..1 at kRate. Loops are made circular: every event is written at its
// time modulo the loop's length and every filter runs twice round the buffer (the second lap starts in
// the state the first one ended in), so the last sample flows into the first with no click.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetkit/Rng.h"

namespace artgen {

constexpr int kRate = 44100;

using Signal = std::vector<float>;

// Encodes interleaved samples (channels 1 or 2) with variable bit rate at the given quality (-0.1..1).
// The stream serial number is fixed so that the bytes never change. Empty on failure.
std::vector<uint8_t> EncodeVorbis(const Signal& interleaved, int channels, float quality, int serial);

// Adds src into dst starting at offset, wrapping past the end (circular mixing).
void MixCircular(Signal& dst, const Signal& src, long offset, float gain = 1.0f);
// Adds src into dst starting at offset, dropping what falls past the end.
void MixAt(Signal& dst, const Signal& src, long offset, float gain = 1.0f);

// A resonant band-pass/low-pass biquad (RBJ cookbook forms).
class Biquad {
 public:
  static Biquad LowPass(double freq, double q);
  static Biquad BandPass(double freq, double q);
  static Biquad HighPass(double freq, double q);
  float Process(float x);

 private:
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Runs a filter round a circular buffer twice and keeps the second lap.
template <typename F>
void FilterCircular(Signal& s, F& filter) {
  for (float x : s) filter.Process(x);
  for (float& x : s) x = filter.Process(x);
}

void Normalize(Signal& s, float peak);
// Raised-cosine fades at both ends (for one-shot effects).
void FadeEnds(Signal& s, double fadeInSeconds, double fadeOutSeconds);
Signal WhiteNoise(long samples, assetkit::Rng& rng);

}  // namespace artgen
