/*
 * Drains posted commands into per-voice state, then sums the active voices into interleaved 16-bit
 * stereo. Mix works in chunks: each voice adds its frames to a float accumulator, from memory or
 * from its ring, and the master gain and the clamp come last. Voice state has no lock, so it
 * belongs to whichever thread is consuming the queue. Results go back through atomics: the serial
 * of an ended playback and the underrun count.
 */
#include "audio/Mixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace audio {

namespace {

// A balance pan: the middle leaves both sides whole, each end silences the other side.
float LeftOf(float pan) { return pan > 0 ? 1 - pan : 1; }
float RightOf(float pan) { return pan < 0 ? 1 + pan : 1; }

}  // namespace

Mixer::Mixer() {
  for (auto& e : ended_) e.store(0, std::memory_order_relaxed);
}

void Mixer::ApplyCommands() {
  MixCommand command;
  while (queue_.Pop(&command)) Apply(command);
}

// Ramps start from the current gain, not the old target, so a change in the middle of a ramp
// continues without a jump.
void Mixer::Retarget(Voice& v, bool immediate) {
  const float gain = v.stopping ? 0 : v.volume * groupGain_[size_t(v.group)];
  v.targetL = gain * LeftOf(v.pan);
  v.targetR = gain * RightOf(v.pan);
  if (immediate) {
    v.gainL = v.targetL;
    v.gainR = v.targetR;
    v.rampLeft = 0;
    return;
  }
  // From gain 1 to 0 the step is -1/256 a frame.
  v.stepL = (v.targetL - v.gainL) / kRampFrames;
  v.stepR = (v.targetR - v.gainR) / kRampFrames;
  v.rampLeft = kRampFrames;
}

void Mixer::Apply(const MixCommand& c) {
  // Master and GroupVolume leave voice at its default 0, which passes here too.
  assert(c.voice < kMaxVoices);
  Voice& v = voices_[c.voice];
  switch (c.kind) {
    case MixCommand::Kind::StartSample:
    case MixCommand::Kind::StartStream: {
      const bool stream = c.kind == MixCommand::Kind::StartStream;
      // A playback still running on this voice is replaced without publishing its serial; the
      // caller compares with the newest serial only.
      v = Voice{};
      v.active = true;
      v.fresh = true;
      v.loop = c.loop;
      v.group = stream ? Group::Streams : Group::Samples;
      v.channels = stream ? uint8_t(c.ring->channels()) : c.channels;
      v.serial = c.serial;
      v.pcm = c.pcm;
      v.frames = c.frames;
      v.ring = c.ring;
      v.volume = c.volume;
      v.pan = c.pan;
      Retarget(v, true);
      break;
    }
    case MixCommand::Kind::Stop:
      if (!v.active) break;
      // Nothing of it has been heard yet, so it needs no fade.
      if (v.fresh) {
        End(c.voice);
        break;
      }
      v.stopping = true;
      Retarget(v, false);
      break;
    case MixCommand::Kind::Kill:
      KillVoice(c.voice);
      break;
    case MixCommand::Kind::Loop:
      v.loop = c.loop;
      break;
    case MixCommand::Kind::Gain:
      v.volume = c.volume;
      v.pan = c.pan;
      if (v.active) Retarget(v, v.fresh);
      break;
    case MixCommand::Kind::Master: {
      masterTarget_ = c.volume;
      // Over silence there is nothing to click: the new gain holds from the first frame.
      bool sounding = false;
      for (const Voice& other : voices_) sounding = sounding || (other.active && !other.fresh);
      masterStep_ = (masterTarget_ - master_) / kRampFrames;
      masterRampLeft_ = sounding ? kRampFrames : 0;
      if (!sounding) master_ = masterTarget_;
      break;
    }
    case MixCommand::Kind::GroupVolume:
      groupGain_[size_t(c.group)] = c.volume;
      for (Voice& other : voices_)
        if (other.active && other.group == c.group) Retarget(other, other.fresh);
      break;
  }
}

void Mixer::End(int voice) {
  Voice& v = voices_[size_t(voice)];
  // Once this serial is visible the library may free the samples or the ring, so callers of End
  // must have finished with both.
  if (v.active) ended_[size_t(voice)].store(v.serial, std::memory_order_release);
  v.active = false;
  v.pcm = nullptr;
  v.ring = nullptr;
}

void Mixer::KillVoice(int voice) { End(voice); }

bool Mixer::StepGain(Voice& v, float* left, float* right) {
  if (v.rampLeft > 0) {
    v.gainL += v.stepL;
    v.gainR += v.stepR;
    // Lands exactly on the target, dropping the rounding gathered over 256 additions.
    if (--v.rampLeft == 0) {
      v.gainL = v.targetL;
      v.gainR = v.targetR;
      if (v.stopping) return false;
    }
  }
  *left = v.gainL;
  *right = v.gainR;
  return true;
}

void Mixer::MixSample(Voice& v, int voice, float* acc, int frames) {
  const int stride = v.channels;
  for (int i = 0; i < frames; ++i) {
    if (v.pos >= v.frames) {
      if (!v.loop) {
        End(voice);
        return;
      }
      v.pos = 0;
    }
    const int16_t* frame = v.pcm + size_t(v.pos) * size_t(stride);
    float gl, gr;
    if (!StepGain(v, &gl, &gr)) {
      End(voice);
      return;
    }
    acc[2 * i] += float(frame[0]) * gl;
    // Mono has stride 1, so both sides read frame[0]; stereo reads frame[1] here.
    acc[2 * i + 1] += float(frame[stride - 1]) * gr;
    ++v.pos;
  }
}

void Mixer::MixStream(Voice& v, int voice, float* acc, int frames) {
  StreamRing& ring = *v.ring;
  const int stride = v.channels;
  const int have = int(std::min<uint32_t>(ring.Readable(), uint32_t(frames)));
  int i = 0;
  for (; i < have; ++i) {
    const int16_t* frame = ring.Frame(uint32_t(i));
    float gl, gr;
    if (!StepGain(v, &gl, &gr)) break;
    acc[2 * i] += float(frame[0]) * gl;
    acc[2 * i + 1] += float(frame[stride - 1]) * gr;
  }
  // Must come before End, which lets the owner release the ring.
  ring.Consume(uint32_t(i));
  if (i < have) {
    End(voice);  // faded out
    return;
  }
  if (i < frames) {
    // Read `ended` before looking again: frames written before it was set are then visible.
    if (ring.ended.load(std::memory_order_acquire) && ring.Readable() == 0) {
      End(voice);
      return;
    }
    // The voice stays active and silent for the rest, its ramp on hold: 1000 frames ready of 1024
    // counts 24.
    underruns_.fetch_add(uint64_t(frames - i), std::memory_order_relaxed);
  }
}

void Mixer::Mix(int16_t* out, int frames) {
  ApplyCommands();
  while (frames > 0) {
    // The accumulator holds one chunk: 2500 frames go as 1024, 1024 and 452.
    const int n = std::min(frames, kMixChunk);
    float* acc = acc_.data();
    std::fill(acc, acc + 2 * n, 0.0f);
    for (int k = 0; k < kMaxVoices; ++k) {
      Voice& v = voices_[size_t(k)];
      if (!v.active) continue;
      if (v.ring != nullptr) {
        MixStream(v, k, acc, n);
      } else {
        MixSample(v, k, acc, n);
      }
      v.fresh = false;
    }
    for (int i = 0; i < n; ++i) {
      if (masterRampLeft_ > 0) {
        master_ += masterStep_;
        if (--masterRampLeft_ == 0) master_ = masterTarget_;
      }
      for (int c = 0; c < 2; ++c) {
        // Voices add up beyond 16 bits: two at 30000 give 60000, held to 32767 before the
        // conversion.
        const float s = std::clamp(acc[2 * i + c] * master_, -32768.0f, 32767.0f);
        out[2 * i + c] = int16_t(std::lrint(s));
      }
    }
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace audio
