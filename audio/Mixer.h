// Mixer: the voices that sound at once, mixed into 16-bit stereo at the output rate.
//
// The program's thread describes what should sound by posting commands (Post); the audio thread calls
// Mix, which first applies every waiting command and then mixes. Mix never allocates, never locks and
// never waits: sample data is the caller's (immutable while a voice plays it) and streams come through
// their StreamRing. Changes of volume, pan and master gain ramp over kRampFrames so that they do not
// click; a stop fades out over the same time; a looping sample wraps from its last frame straight to
// its first.
//
// While no Mix can run (the device closed or paused, or its lock held), the program's thread may act as
// the consumer itself: ApplyCommands, then KillVoice to release what a voice holds at once.
// A voice reports the end of a playback by publishing that playback's serial (EndedSerial).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "audio/SpscQueue.h"
#include "audio/StreamRing.h"

namespace audio {

constexpr int kMaxVoices = 64;
constexpr int kRampFrames = 256;  // 5.8 ms at 44100 Hz
constexpr int kMixChunk = 1024;

enum class Group : uint8_t { Samples = 0, Streams = 1 };

struct MixCommand {
  enum class Kind : uint8_t { StartSample, StartStream, Stop, Kill, Loop, Gain, Master, GroupVolume };
  Kind kind = Kind::Kill;
  uint8_t voice = 0;
  bool loop = false;
  uint8_t channels = 0;
  uint32_t serial = 0;
  uint32_t frames = 0;
  const int16_t* pcm = nullptr;
  StreamRing* ring = nullptr;
  float volume = 1;  // 0..1; the master or group gain for Master and GroupVolume
  float pan = 0;     // -1..1
  Group group = Group::Samples;  // GroupVolume's group
};

class Mixer {
 public:
  Mixer();

  // --- the program's thread ---
  bool Post(const MixCommand& command) { return queue_.Push(command); }
  uint32_t EndedSerial(int voice) const { return ended_[size_t(voice)].load(std::memory_order_acquire); }
  // Frames a stream voice wanted but its ring did not have yet (a decoder that fell behind).
  uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }

  // --- the audio thread, or the program's while no Mix runs ---
  void Mix(int16_t* out, int frames);
  void ApplyCommands();
  void KillVoice(int voice);

 private:
  struct Voice {
    bool active = false;
    bool fresh = false;     // not one frame mixed since it started: a new gain applies at once
    bool stopping = false;  // fading out; ends when the ramp reaches silence
    bool loop = false;
    Group group = Group::Samples;
    uint8_t channels = 1;
    uint32_t serial = 0;
    const int16_t* pcm = nullptr;
    uint32_t frames = 0;
    uint32_t pos = 0;
    StreamRing* ring = nullptr;
    float volume = 1, pan = 0;
    float gainL = 0, gainR = 0, targetL = 0, targetR = 0, stepL = 0, stepR = 0;
    int rampLeft = 0;
  };

  void Apply(const MixCommand& command);
  void Retarget(Voice& v, bool immediate);
  void End(int voice);
  void MixSample(Voice& v, int voice, float* acc, int frames);
  void MixStream(Voice& v, int voice, float* acc, int frames);
  // One frame's gains, stepping the ramp; false once a fade-out has reached silence.
  bool StepGain(Voice& v, float* left, float* right);

  SpscQueue<MixCommand, 512> queue_;
  std::array<Voice, kMaxVoices> voices_{};
  std::array<std::atomic<uint32_t>, kMaxVoices> ended_{};
  std::array<float, 2> groupGain_{1, 1};
  float master_ = 1, masterTarget_ = 1, masterStep_ = 0;
  int masterRampLeft_ = 0;
  std::array<float, 2 * kMixChunk> acc_{};
  std::atomic<uint64_t> underruns_{0};
};

}  // namespace audio
