/*
 * Plays effect samples and streams through the function table that a loader binds. Both kinds of
 * sound sit in fixed-size lists shared by the process, and callers name them by the index the load
 * methods return. Start comes first because it binds the table; Terminate restores the volume,
 * releases the sounds and unloads the library. loaded_ tells whether the table can be called,
 * while enabled tells whether sound is on.
 */
#include "sound/SoundSystem.h"

#include <array>
#include <cstdio>
#include <string>

namespace sound {

namespace {

// Only the first sampleCount and streamCount elements are in use. Entries are appended and not
// removed one by one, so an index keeps its meaning until the lists are reset.
struct Lists {
  std::array<SampleEntry, kMaxSampleEntries> samples;
  int sampleCount = 0;
  std::array<StreamEntry, kMaxStreamEntries> streams;
  int streamCount = 0;
};

Lists& TheLists() {
  static Lists lists;
  return lists;
}

constexpr int kOutputDevice = GLENMOOR_AUDIO_DEFAULT_DEVICE;
constexpr uint32_t kOutputRate = GLENMOOR_AUDIO_RATE;

}  // namespace

SoundSystem::SoundSystem() {
  // The lists are static, so constructing a SoundSystem also voids the indices handed out before
  // it.
  TheLists() = Lists{};
  report = [](std::string_view line) { std::fprintf(stderr, "glenmoor: %.*s\n", int(line.size()), line.data()); };
}

std::span<const SampleEntry> SoundSystem::Samples() {
  return std::span<const SampleEntry>(TheLists().samples.data(), size_t(TheLists().sampleCount));
}

std::span<const StreamEntry> SoundSystem::Streams() {
  return std::span<const StreamEntry>(TheLists().streams.data(), size_t(TheLists().streamCount));
}

void SoundSystem::Start(platform::WindowHandle window) {
  loaded_ = loader != nullptr && loader->Load(&lib_);
  if (!loaded_) {
    enabled = 0;
    if (report) report("the audio library could not be loaded; running without sound");
    return;
  }
  if (lib_.BASS_Init(kOutputDevice, kOutputRate, BASS_DEVICE_3D, reinterpret_cast<void*>(window), nullptr)) {
    lib_.BASS_Start();
    // The volume has to be read before SetMasterVolume changes it, because Terminate puts this
    // value back.
    savedVolume = uint8_t(lib_.BASS_GetVolume());
    SetMasterVolume(masterVolume);
  } else if (const int code = lib_.BASS_ErrorGetCode(); code != kNo3dCapability) {
    // The library stays loaded here, so Terminate still unloads it although enabled is 0.
    enabled = 0;
    if (report) report("no sound output could be opened (audio library error " + std::to_string(code) + "); running without sound");
  }
  // BASS leaves a factor unchanged when it is negative, so this sets only the middle one, the
  // rolloff. 3D changes take effect at BASS_Apply3D.
  lib_.BASS_Set3DFactors(-1.0f, 1.0f, -1.0f);
  lib_.BASS_Apply3D();
}

void SoundSystem::SetMasterVolume(uint8_t volume) {
  // With sound off the new value is not even remembered, unlike in the stream and sample setters,
  // which store it regardless.
  if (!enabled) return;
  masterVolume = volume;
  if (loaded_) lib_.BASS_SetVolume(volume);
}

void SoundSystem::SetStreamVolume(uint8_t volume) {
  streamVolume = volume;
  if (loaded_) lib_.BASS_SetConfig(kConfigStreamVolume, volume);
}

void SoundSystem::SetSampleVolume(uint8_t volume) {
  sampleVolume = volume;
  if (loaded_) lib_.BASS_SetConfig(kConfigSampleVolume, volume);
}

int SoundSystem::LoadSampleFromMemory(const void* bytes, uint32_t length, uint32_t flags) {
  Lists& lists = TheLists();
  if (lists.sampleCount == kMaxSampleEntries) return -1;
  SampleEntry& entry = lists.samples[size_t(lists.sampleCount)];
  entry = {};
  if (loaded_) entry.sample = lib_.BASS_SampleLoad(1, bytes, 0, length, 1, flags);
  // A sound that failed to load still takes up an index, so the numbering of later ones does not
  // depend on it; PlaySample passes over it.
  entry.loaded = entry.sample != 0;
  return lists.sampleCount++;
}

int SoundSystem::LoadStreamFromMemory(const void* bytes, uint32_t length, uint32_t flags) {
  Lists& lists = TheLists();
  if (lists.streamCount == kMaxStreamEntries) return -1;
  StreamEntry& entry = lists.streams[size_t(lists.streamCount)];
  entry = {};
  // BASS reads a memory stream while it plays, so the caller must keep the bytes in place until
  // the stream is freed.
  if (loaded_) entry.stream = lib_.BASS_StreamCreateFile(1, bytes, 0, length, flags);
  entry.loaded = entry.stream != 0;
  return lists.streamCount++;
}

void SoundSystem::PlaySample(int index, bool loop) {
  Lists& lists = TheLists();
  if (index < 0 || index >= lists.sampleCount) return;
  SampleEntry& entry = lists.samples[size_t(index)];
  if (!entry.loaded) return;
  // A sample that is still sounding is left to go on, so repeated calls do not restart it, nor do
  // they change its looping.
  if (lib_.BASS_ChannelIsActive(entry.channel) != 0) return;
  entry.channel = lib_.BASS_SampleGetChannel(entry.sample, 0);
  lib_.BASS_ChannelPlay(entry.channel, 1);
  lib_.BASS_ChannelSetFlags(entry.channel, loop ? BASS_SAMPLE_LOOP : 0);
}

void SoundSystem::SetSampleAttributes(int index, int frequency, int volume, int pan) {
  Lists& lists = TheLists();
  if (index < 0 || index >= lists.sampleCount || !lists.samples[size_t(index)].loaded) return;
  // The channel is the one the last PlaySample stored, so the attributes are meant to be set after
  // playing.
  lib_.BASS_ChannelSetAttributes(lists.samples[size_t(index)].channel, frequency, volume, pan);
}

void SoundSystem::PlayStream(int index, bool loop) {
  Lists& lists = TheLists();
  if (index < 0 || index >= lists.streamCount || !lists.streams[size_t(index)].loaded) return;
  const uint32_t stream = lists.streams[size_t(index)].stream;
  // The 1 asks for a restart, and there is no check for a playing stream as in PlaySample, so a
  // second call begins it again.
  lib_.BASS_ChannelPlay(stream, 1);
  lib_.BASS_ChannelSetFlags(stream, loop ? BASS_SAMPLE_LOOP : 0);
}

void SoundSystem::Terminate() {
  if (enabled) {
    // This has to come before enabled is cleared, since SetMasterVolume does nothing once sound is
    // off.
    SetMasterVolume(savedVolume);
    if (loaded_) {
      Lists& lists = TheLists();
      for (int i = 0; i < lists.sampleCount; ++i) {
        lib_.BASS_SampleStop(lists.samples[size_t(i)].sample);
        lib_.BASS_SampleFree(lists.samples[size_t(i)].sample);
      }
      for (int i = 0; i < lists.streamCount; ++i) lib_.BASS_StreamFree(lists.streams[size_t(i)].stream);
      lib_.BASS_Stop();
      lib_.BASS_Free();
    }
    enabled = 0;
  }
  // A library that was loaded but never started goes too, so its file never outlives the run.
  if (loaded_) loader->Unload();
  loaded_ = false;
  // The pointers lead into the library just unloaded, so they are dropped with it.
  lib_ = {};
}

}  // namespace sound
