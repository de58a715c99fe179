// Forest sounds: five short effects (bird calls and a woodpecker) played now and then at a random
// volume and pan, and three seamless ambient loops (wind in the leaves, the stream, insects). All mono;
// the player pans them. Loops place every event circularly and filter twice round, so they repeat
// without a click.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/artgen/Audio.h"
#include "tools/artgen/Jobs.h"

namespace artgen {

namespace {

using assetkit::Rng;

// A chirp: a sine whose frequency follows f(t) (Hz, t in 0..1 of the note), with a smooth envelope
// and a touch of second harmonic; mixed into s at start seconds.
void Chirp(Signal& s, double start, double seconds, const std::function<double(double)>& f, double gain,
           double flutterHz = 0, double flutterDepth = 0) {
  long n = long(seconds * kRate), at = long(start * kRate);
  double phase = 0;
  for (long i = 0; i < n; ++i) {
    double t = double(i) / n, time = double(i) / kRate;
    double freq = f(t) * (1 + flutterDepth * std::sin(2 * M_PI * flutterHz * time));
    phase += 2 * M_PI * freq / kRate;
    double env = std::sin(M_PI * t);
    env = env * env * (1 - 0.3 * t) * (1 - 0.35 * flutterDepth * 10 * (0.5 + 0.5 * std::sin(2 * M_PI * flutterHz * time)));
    long j = at + i;
    if (j >= 0 && j < long(s.size()))
      s[size_t(j)] += float(gain * env * (std::sin(phase) + 0.1 * std::sin(2 * phase) + 0.03 * std::sin(3 * phase)));
  }
}

Signal Robin() {
  Signal s(size_t(2.2 * kRate));
  Rng rng(901);
  double t = 0.05;
  while (t < 1.9) {
    double base = rng.Range(2600, 4200), sweep = rng.Range(-1200, 1400), len = rng.Range(0.05, 0.14);
    bool trill = rng.Chance(0.35);
    Chirp(s, t, len, [=](double x) { return base + sweep * x; }, rng.Range(0.5, 1.0), trill ? rng.Range(40, 70) : 0,
          trill ? 0.04 : 0);
    t += len + rng.Range(0.02, 0.09);
  }
  return s;
}

Signal Chirps() {
  Signal s(size_t(1.1 * kRate));
  for (int i = 0; i < 4; ++i)
    Chirp(s, 0.05 + i * 0.24, 0.09, [](double x) { return 5200 - 2200 * x; }, 1.0 - 0.12 * i);
  return s;
}

Signal TwoTone() {
  Signal s(size_t(1.7 * kRate));
  for (int i = 0; i < 3; ++i) {
    Chirp(s, 0.05 + i * 0.5, 0.16, [](double) { return 4400; }, 0.9);
    Chirp(s, 0.25 + i * 0.5, 0.16, [](double x) { return 3000 - 150 * x; }, 0.8);
  }
  return s;
}

Signal Woodpecker() {
  Signal s(size_t(1.6 * kRate));
  Rng rng(931);
  double t = 0.05, gap = 0.065;
  for (int i = 0; i < 16; ++i) {
    // A knock: a short burst of filtered noise with a woody resonance.
    Biquad body = Biquad::BandPass(rng.Range(850, 1000), 6);
    long n = long(0.03 * kRate), at = long(t * kRate);
    for (long k = 0; k < n; ++k) {
      double env = std::exp(-double(k) / (0.006 * kRate));
      float x = body.Process(float(rng.Range(-1, 1) * env));
      if (at + k < long(s.size())) s[size_t(at + k)] += x * float(1.0 - 0.04 * i);
    }
    t += gap;
    gap *= 0.985;
  }
  return s;
}

Signal Trill() {
  Signal s(size_t(2.6 * kRate));
  // A descending trill ending in a flourish.
  for (int i = 0; i < 14; ++i) {
    double base = 5200 - i * 140;
    Chirp(s, 0.05 + i * 0.1, 0.07, [=](double x) { return base - 900 * x; }, 0.75 + 0.02 * i, 55, 0.02);
  }
  Chirp(s, 1.55, 0.35, [](double x) { return 3200 + 1800 * std::sin(x * M_PI) - 600 * x; }, 1.0);
  Chirp(s, 1.95, 0.22, [](double x) { return 4200 - 2000 * x; }, 0.8);
  return s;
}

// The forest answers every call: a few short echoes from the trees, darker than the call itself,
// and a soft bed of distant-forest noise; then the ends are faded so the sound starts and stops
// in silence.
void Finish(Signal& s, uint32_t seed) {
  Rng rng(seed);
  Signal wet(s.size());
  const long delays[4] = {long(0.031 * kRate), long(0.047 * kRate), long(0.067 * kRate), long(0.089 * kRate)};
  for (long d : delays) {
    std::vector<float> line(size_t(d), 0.0f);
    size_t p = 0;
    float lp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      float y = line[p];
      lp = 0.6f * lp + 0.4f * y;
      line[p] = s[i] + lp * 0.45f;
      if (++p == line.size()) p = 0;
      wet[i] += y * 0.25f;
    }
  }
  Signal bed = WhiteNoise(long(s.size()), rng);
  Biquad lp = Biquad::LowPass(900, 0.7);
  for (size_t i = 0; i < s.size(); ++i) s[i] += wet[i] + 0.004f * lp.Process(bed[i]);
  // Calls sit a little under the music: heard, never startling.
  Normalize(s, 0.5f);
  FadeEnds(s, 0.01, 0.12);
}

// Wind in leaves: band-limited noise with slow gusts; the gust envelope is a circular sum of sines
// with whole numbers of cycles per loop.
Signal Wind(double seconds) {
  long n = long(seconds * kRate);
  Rng rng(951);
  Signal s = WhiteNoise(n, rng);
  Biquad hp = Biquad::HighPass(300, 0.7), lp = Biquad::LowPass(2400, 0.6);
  FilterCircular(s, hp);
  FilterCircular(s, lp);
  Signal rustle = WhiteNoise(n, rng);
  Biquad bp = Biquad::BandPass(5200, 0.8);
  FilterCircular(rustle, bp);
  for (long i = 0; i < n; ++i) {
    double t = double(i) / n;
    double gust = 0.55 + 0.25 * std::sin(2 * M_PI * 3 * t + 0.4) + 0.15 * std::sin(2 * M_PI * 7 * t + 1.9) +
                  0.08 * std::sin(2 * M_PI * 13 * t + 0.7);
    double flutter = 0.6 + 0.4 * std::sin(2 * M_PI * 37 * t) * std::sin(2 * M_PI * 11 * t + 2.0);
    s[size_t(i)] = float(s[size_t(i)] * gust + 0.5 * rustle[size_t(i)] * gust * gust * flutter);
  }
  Normalize(s, 0.35f);
  return s;
}

// The stream: a low rush of filtered noise and many small resonant bubbles placed round the circle.
Signal Water(double seconds) {
  long n = long(seconds * kRate);
  Rng rng(961);
  Signal s = WhiteNoise(n, rng);
  Biquad lp = Biquad::LowPass(1400, 0.5);
  FilterCircular(s, lp);
  for (float& x : s) x *= 0.6f;
  for (int i = 0; i < int(seconds * 40); ++i) {
    long at = long(rng.Range(0, n));
    double f0 = rng.Range(500, 1800), len = rng.Range(0.02, 0.06);
    long m = long(len * kRate);
    Signal bubble(static_cast<size_t>(m));
    double phase = 0;
    for (long k = 0; k < m; ++k) {
      double t = double(k) / m;
      phase += 2 * M_PI * f0 * (1 + 0.8 * t) / kRate;  // bubbles rise in pitch
      bubble[size_t(k)] = float(std::sin(phase) * std::sin(M_PI * t) * std::exp(-3 * t));
    }
    MixCircular(s, bubble, at, float(rng.Range(0.05, 0.22)));
  }
  Normalize(s, 0.4f);
  return s;
}

// Insects: a few crickets chirping in pulse trains, each at its own pitch and rhythm, with whole
// numbers of chirps per loop.
Signal Insects(double seconds) {
  long n = long(seconds * kRate);
  Signal s(static_cast<size_t>(n));
  Rng rng(971);
  for (int c = 0; c < 4; ++c) {
    double f = rng.Range(3900, 5200), gain = rng.Range(0.4, 1.0);
    int chirps = int(seconds * rng.Range(1.2, 2.2));
    double period = double(n) / chirps;
    long offset = long(rng.Range(0, period));
    for (int k = 0; k < chirps; ++k) {
      long m = long(0.16 * kRate);
      Signal chirp(static_cast<size_t>(m));
      for (long i = 0; i < m; ++i) {
        double t = double(i) / kRate;
        double pulse = std::max(0.0, std::sin(2 * M_PI * 38 * t));  // four to six pulses per chirp
        double env = std::sin(M_PI * i / m);
        chirp[size_t(i)] = float(std::sin(2 * M_PI * f * t) * pulse * pulse * env);
      }
      MixCircular(s, chirp, offset + long(k * period), float(gain * rng.Range(0.7, 1.0)));
    }
  }
  // A faint hum of smaller insects.
  Signal hum = WhiteNoise(n, rng);
  Biquad bp = Biquad::BandPass(7000, 3);
  FilterCircular(hum, bp);
  for (long i = 0; i < n; ++i) s[size_t(i)] += 0.08f * hum[size_t(i)];
  Normalize(s, 0.25f);
  return s;
}

// Pure whistles suffer at the lowest qualities (the decoded peaks overshoot), so the short calls get
// a better quality than the long noisy loops.
void WriteMono(ArtOutput& out, const char* name, const Signal& s, int serial, float quality) {
  out.Write(name, EncodeVorbis(s, 1, quality, serial));
}

}  // namespace

void MakeEffectSounds(ArtOutput& out) {
  struct Effect {
    const char* name;
    Signal (*make)();
  };
  const Effect effects[] = {{"res/WAVE_475.ogg", Robin}, {"res/WAVE_476.ogg", Chirps}, {"res/WAVE_477.ogg", TwoTone},
                            {"res/WAVE_478.ogg", Woodpecker}, {"res/WAVE_479.ogg", Trill}};
  int serial = 475;
  for (const Effect& e : effects) {
    Signal s = e.make();
    Finish(s, uint32_t(serial));
    WriteMono(out, e.name, s, serial++, 0.5f);
  }
}

void MakeAmbientLoops(ArtOutput& out) {
  WriteMono(out, "res/SOUND_485.ogg", Wind(20.0), 485, 0.0f);
  WriteMono(out, "res/WAVE_483.ogg", Water(16.0), 483, 0.0f);
  WriteMono(out, "res/WAVE_482.ogg", Insects(12.0), 482, 0.2f);
}

}  // namespace artgen
