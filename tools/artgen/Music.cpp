// The music: a calm piece for pads, a soft bell-like melody, a harp arpeggio and a round bass, in D
// major at about 76 beats a minute, 40 bars (a little over two minutes). The whole piece, reverb
// tails included, is rendered into one circular buffer, so the last bar flows into the first without
// a seam when the player loops the stream.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "tools/artgen/Audio.h"
#include "tools/artgen/Jobs.h"

namespace artgen {

namespace {

constexpr long kBeat = 34816;  // samples; 44100 / 34816 x 60 = 76 beats per minute
constexpr long kBar = 4 * kBeat;
constexpr int kBars = 40;

struct Chord {
  int root;                 // MIDI note of the bass
  std::array<int, 4> pad;   // the pad's voicing
  std::array<int, 5> tones; // notes the melody may use over it
};

// D major: D Bm G A | D F#m G A  and  G D Em A | Bm G Em A.
const Chord kD{38, {62, 66, 69, 74}, {74, 76, 78, 81, 83}};
const Chord kBm{35, {62, 66, 71, 74}, {71, 74, 76, 78, 81}};
const Chord kG{43, {62, 67, 71, 74}, {71, 74, 76, 79, 83}};
const Chord kA{45, {61, 64, 69, 73}, {69, 73, 76, 78, 81}};
const Chord kFsm{42, {61, 66, 69, 73}, {69, 73, 76, 78, 81}};
const Chord kEm{40, {64, 67, 71, 74}, {71, 74, 76, 79, 83}};

struct Stereo {
  Signal left, right;
  explicit Stereo(long n) : left(size_t(n)), right(size_t(n)) {}
};

enum class Voice { Pad, Bell, Harp, Bass };

double Render(Voice voice, double t, double f, double length);

// Notes repeat (the same pitch, voice and length many times over), so each distinct one is rendered
// once and mixed wherever it sounds.
class NoteCache {
 public:
  const Signal& Get(Voice voice, int midi, double seconds) {
    long n = long(seconds * kRate);
    Key key{int(voice), midi, n};
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    Signal s(static_cast<size_t>(n));
    double f = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    for (long i = 0; i < n; ++i) s[size_t(i)] = float(Render(voice, double(i) / kRate, f, seconds));
    return cache_.emplace(key, std::move(s)).first->second;
  }

 private:
  using Key = std::tuple<int, int, long>;
  std::map<Key, Signal> cache_;
};

// One note added circularly at a pan position.
void Note(Stereo& out, NoteCache& cache, Voice voice, long start, double seconds, int midi, double gain,
          double pan) {
  const Signal& s = cache.Get(voice, midi, seconds);
  MixCircular(out.left, s, start, float(gain * std::sqrt(0.5 * (1 - pan))));
  MixCircular(out.right, s, start, float(gain * std::sqrt(0.5 * (1 + pan))));
}

double Pad(double t, double f, double length) {
  // Three slightly detuned soft triangles, swelling in and fading out.
  double env = std::min(1.0, t / 1.4) * std::min(1.0, std::max(0.0, (length - t) / 1.8));
  env = env * env * (3 - 2 * env);
  double s = 0;
  for (double detune : {-0.0035, 0.0, 0.0042}) {
    double ph = std::fmod(t * f * (1 + detune), 1.0);
    double tri = 4 * std::abs(ph - 0.5) - 1;
    s += tri * 0.7 + 0.3 * std::sin(2 * M_PI * ph);
  }
  return s / 3 * env;
}

double Bell(double t, double f) {
  double vib = 1 + 0.003 * std::sin(2 * M_PI * 5.2 * t) * std::min(1.0, t / 0.4);
  double ph = 2 * M_PI * f * vib * t;
  double env = std::min(1.0, t / 0.025) * std::exp(-t / 1.1);
  return (std::sin(ph) + 0.25 * std::sin(2 * ph) * std::exp(-t / 0.4) + 0.08 * std::sin(3 * ph) * std::exp(-t / 0.2)) *
         env;
}

double Harp(double t, double f) {
  double ph = 2 * M_PI * f * t;
  double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.55);
  return (std::sin(ph) + 0.35 * std::sin(2 * ph) * std::exp(-t / 0.25) + 0.12 * std::sin(3 * ph) * std::exp(-t / 0.12)) *
         env;
}

double Bass(double t, double f, double length) {
  double env = std::min(1.0, t / 0.08) * std::min(1.0, std::max(0.0, (length - t) / 0.6)) * std::exp(-t / 3.0);
  double ph = 2 * M_PI * f * t;
  return (std::sin(ph) + 0.2 * std::sin(2 * ph)) * env;
}

double Render(Voice voice, double t, double f, double length) {
  switch (voice) {
    case Voice::Pad: return Pad(t, f, length);
    case Voice::Bell: return Bell(t, f);
    case Voice::Harp: return Harp(t, f);
    default: return Bass(t, f, length);
  }
}

// A small circular reverb: four combs and two all-passes per channel, with different lengths per side.
class Reverb {
 public:
  explicit Reverb(int side) {
    const int combs[2][4] = {{1557, 1617, 1491, 1422}, {1580, 1640, 1514, 1445}};
    const int passes[2][2] = {{556, 441}, {579, 464}};
    for (int i = 0; i < 4; ++i) comb_[i].assign(size_t(combs[side][i] * 2), 0.0f);
    for (int i = 0; i < 2; ++i) pass_[i].assign(size_t(passes[side][i]), 0.0f);
  }
  float Process(float x) {
    float s = 0;
    for (int i = 0; i < 4; ++i) {
      std::vector<float>& b = comb_[i];
      size_t& p = combPos_[i];
      float y = b[p];
      lp_[i] = y * 0.75f + lp_[i] * 0.25f;  // damping
      b[p] = x + lp_[i] * 0.86f;
      if (++p == b.size()) p = 0;
      s += y;
    }
    s *= 0.25f;
    for (int i = 0; i < 2; ++i) {
      std::vector<float>& b = pass_[i];
      size_t& p = passPos_[i];
      float bo = b[p];
      float y = -s + bo;
      b[p] = s + bo * 0.5f;
      if (++p == b.size()) p = 0;
      s = y;
    }
    return s;
  }

 private:
  std::vector<float> comb_[4], pass_[2];
  size_t combPos_[4] = {0, 0, 0, 0}, passPos_[2] = {0, 0};
  float lp_[4] = {0, 0, 0, 0};
};

struct MelodyNote {
  int beat;      // start, in beats from the phrase's start
  int beats;     // length
  int toneIndex; // into the chord's tones
};

// A phrase's melody: a gentle line that steps through chord tones, with breaths.
std::vector<MelodyNote> MakeMelody(assetkit::Rng& rng) {
  std::vector<MelodyNote> notes;
  int tone = 2;
  for (int bar = 0; bar < 8; ++bar) {
    // Rhythms of a bar, in beats: long notes mostly, a rest at the end of each half phrase.
    static const int kRhythms[4][4] = {{2, 2, 0, 0}, {1, 1, 2, 0}, {3, 1, 0, 0}, {2, 1, 1, 0}};
    const int* r = kRhythms[rng.Int(0, 3)];
    if (bar == 3 || bar == 7) r = kRhythms[2];
    int beat = 0;
    for (int k = 0; k < 4 && r[k]; ++k) {
      if ((bar == 3 || bar == 7) && k == 1) break;  // the breath
      tone = std::clamp(tone + rng.Int(-1, 1), 0, 4);
      if (bar == 7) tone = 0;
      notes.push_back({bar * 4 + beat, r[k], tone});
      beat += r[k];
    }
  }
  return notes;
}

}  // namespace

void MakeMusic(ArtOutput& out) {
  const long total = kBar * kBars;
  Stereo dry(total);
  const Chord* phraseA[8] = {&kD, &kBm, &kG, &kA, &kD, &kFsm, &kG, &kA};
  const Chord* phraseB[8] = {&kG, &kD, &kEm, &kA, &kBm, &kG, &kEm, &kA};
  // Form: A B A B A; the melody rests in the first phrase and returns varied in the last.
  const Chord* const* form[5] = {phraseA, phraseB, phraseA, phraseB, phraseA};
  assetkit::Rng rng(801);
  NoteCache cache;
  std::vector<MelodyNote> melodyA = MakeMelody(rng), melodyB = MakeMelody(rng), melodyA2 = MakeMelody(rng);
  for (int phrase = 0; phrase < 5; ++phrase) {
    const Chord* const* chords = form[phrase];
    long phraseStart = phrase * 8 * kBar;
    for (int bar = 0; bar < 8; ++bar) {
      const Chord& c = *chords[bar];
      long start = phraseStart + bar * kBar;
      double barSeconds = double(kBar) / kRate;
      double length = barSeconds + 1.8;
      for (int v = 0; v < 4; ++v) {
        double pan = -0.5 + v / 3.0;
        Note(dry, cache, Voice::Pad, start, length, c.pad[v], 0.07, pan);
      }
      Note(dry, cache, Voice::Bass, start, barSeconds + 0.6, c.root, 0.12, 0.0);
      // Harp arpeggio in eighths, from the second phrase on.
      if (phrase >= 1) {
        static const int kPattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        for (int e = 0; e < 8; ++e) {
          int note = c.pad[kPattern[e]] + (e >= 4 ? 0 : -12) + 12;
          double pan = -0.3 + 0.6 * (e % 4) / 3.0;
          Note(dry, cache, Voice::Harp, start + e * kBeat / 2, 2.0, note, 0.045 * (e == 0 ? 1.2 : 1.0), pan);
        }
      }
    }
    const std::vector<MelodyNote>* melody = phrase == 0 ? nullptr
                                            : phrase == 4 ? &melodyA2
                                            : (phrase % 2 == 1) ? &melodyB
                                                                : &melodyA;
    if (melody) {
      for (const MelodyNote& m : *melody) {
        const Chord& c = *chords[m.beat / 4];
        double seconds = double(m.beats * kBeat) / kRate + 1.6;
        Note(dry, cache, Voice::Bell, phraseStart + m.beat * kBeat, seconds, c.tones[size_t(m.toneIndex)], 0.16, 0.15);
      }
    }
  }
  // Reverb round the circle twice so its tail at the end of the buffer feeds the start.
  Reverb rl(0), rr(1);
  Stereo wet(total);
  for (int lap = 0; lap < 2; ++lap)
    for (long i = 0; i < total; ++i) {
      float l = rl.Process(dry.left[size_t(i)]), r = rr.Process(dry.right[size_t(i)]);
      if (lap == 1) {
        wet.left[size_t(i)] = l;
        wet.right[size_t(i)] = r;
      }
    }
  Signal interleaved(size_t(total) * 2);
  float peak = 0;
  for (long i = 0; i < total; ++i) {
    float l = dry.left[size_t(i)] * 0.8f + wet.left[size_t(i)] * 0.5f;
    float r = dry.right[size_t(i)] * 0.8f + wet.right[size_t(i)] * 0.5f;
    interleaved[size_t(2 * i)] = l;
    interleaved[size_t(2 * i + 1)] = r;
    peak = std::max({peak, std::abs(l), std::abs(r)});
  }
  // Soft peak normalisation to about -4 dB: pleasant, never clipping at full volume.
  for (float& x : interleaved) x *= 0.63f / peak;
  out.Write("res/SOUND_468.ogg", EncodeVorbis(interleaved, 2, 0.1f, 468));
}

}  // namespace artgen
