// SoundSystem: music, background loops and effects on top of the audio library's entry points.
//
// The scene drives it: Start (the library loaded and started), the volumes, loads of its sounds into
// the two process-wide lists (samples, streams; an index is an entry's position), plays, and Terminate
// at the end. Every operation works on whatever the library answers: a sound that failed to load is an
// entry that is not loaded and never plays; with the library missing, nothing reaches it at all.
//
// The lists are emptied when a SoundSystem is made and only grow while it runs (fixed capacity, no
// allocation). One thread; the library mixes on threads of its own. Where the library comes from is
// injected (`loader`); what cannot start is told once through `report`.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/Window.h"
#include "sound/AudioLibrary.h"
#include "sound/AudioLibraryLoader.h"

namespace sound {

constexpr int kMaxSampleEntries = 64;
constexpr int kMaxStreamEntries = 16;
constexpr int kNo3dCapability = BASS_ERROR_NO3D;
constexpr uint32_t kConfigStreamVolume = GLENMOOR_AUDIO_CONFIG_STREAM_VOLUME;
constexpr uint32_t kConfigSampleVolume = GLENMOOR_AUDIO_CONFIG_SAMPLE_VOLUME;

struct SampleEntry {
  uint32_t sample = 0;
  bool loaded = false;   // sample is not 0
  uint32_t channel = 0;  // 0 until first played
};

struct StreamEntry {
  uint32_t stream = 0;
  bool loaded = false;
};

class SoundSystem {
 public:
  SoundSystem();

  void Start(platform::WindowHandle window);
  void SetMasterVolume(uint8_t volume);
  void SetStreamVolume(uint8_t volume);
  void SetSampleVolume(uint8_t volume);
  int LoadSampleFromMemory(const void* bytes, uint32_t length, uint32_t flags);
  int LoadStreamFromMemory(const void* bytes, uint32_t length, uint32_t flags);
  void PlaySample(int index, bool loop);
  void SetSampleAttributes(int index, int frequency, int volume, int pan);
  void PlayStream(int index, bool loop);
  void Terminate();

  // The two process-wide lists, for those who need to look (tests, diagnostics).
  static std::span<const SampleEntry> Samples();
  static std::span<const StreamEntry> Streams();

  // --- Fields, in order ---
  int enabled = 1;
  uint8_t masterVolume = 100;
  // The library's own gain starts at 100; a start that never read it restores that.
  uint8_t savedVolume = 100;
  uint8_t streamVolume = 100;
  uint8_t sampleVolume = 100;

  // --- Given where the object is made ---
  AudioLibraryLoader* loader = &DefaultAudioLibraryLoader();
  std::function<void(std::string_view)> report;

 private:
  AudioLibrary lib_;
  bool loaded_ = false;  // the library is loaded (whether or not it started)
};

}  // namespace sound
