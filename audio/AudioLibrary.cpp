// The entry points of the shared object (see AudioApi.h): handle tables on the caller's thread, the
// mixer on SDL's audio thread, and one thread that keeps every stream's ring filled.
//
// The library's state is made on first use and outlives every exit handler while the library is
// initialised: SDL's thread may still be mixing then, and must never find the voices gone.
#include <SDL.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "audio/AudioApi.h"
#include "audio/Mixer.h"
#include "audio/StreamRing.h"
#include "audio/VorbisDecoder.h"

#define GLENMOOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using audio::MixCommand;

constexpr int kMaxSamples = 64;
constexpr int kMaxStreams = 8;
constexpr uint32_t kMaxPlaybacks = 16;
constexpr uint32_t kRingFrames = 32768;   // 0.74 s of decoded stream ahead of the mixer
constexpr uint32_t kDecodeFrames = 2048;  // what the decoding thread adds at a time
constexpr uint32_t kDeviceFrames = 1024;  // SDL's buffer: 23 ms
constexpr auto kDecodePeriod = std::chrono::milliseconds(20);

enum Kind : uint32_t { kSample = 1, kChannel = 2, kStream = 3 };

GlenmoorAudioHandle MakeHandle(Kind kind, uint32_t generation, uint32_t index) {
  return (uint32_t(kind) << 28) | ((generation & 0xFFFu) << 16) | (index & 0xFFFFu);
}
Kind KindOf(GlenmoorAudioHandle h) { return Kind(h >> 28); }
uint32_t GenerationOf(GlenmoorAudioHandle h) { return (h >> 16) & 0xFFFu; }
uint32_t IndexOf(GlenmoorAudioHandle h) { return h & 0xFFFFu; }

struct SampleSlot {
  bool used = false;
  uint32_t generation = 0;
  audio::DecodedSample data;
  int firstVoice = 0;
  int voices = 0;
};

struct StreamSlot {
  bool used = false;
  uint32_t generation = 0;
  int voice = 0;
  bool pristine = true;  // the ring holds the sound from its first frame and nothing has been played
  bool atEnd = false;    // the decoder has handed out its last frame
  uint64_t sinceRewind = 0;
  std::mutex mutex;      // the decoder and its ring, between the caller and the decoding thread
  std::unique_ptr<audio::VorbisDecoder> decoder;
  std::unique_ptr<audio::StreamRing> ring;
  std::atomic<bool> loop{false};
  std::atomic<bool> live{false};
};

// What the caller's side knows of one mixer voice.
struct VoiceSlot {
  bool reserved = false;
  uint32_t serial = 0;  // of the latest playback, 0 before the first
  bool stopped = false;
  bool loop = false;
  float volume = 1, pan = 0;
  uint32_t startedAt = 0;  // order of starts, for taking over the oldest playback
};

// A sound freed while the mixer still fades it out: its data waits here until the mixer has let go of
// every voice it held, so freeing never waits for a fade and never cuts one short.
struct Remains {
  bool used = false;
  std::vector<int16_t> pcm;
  std::unique_ptr<audio::StreamRing> ring;
  int firstVoice = 0;
  int voices = 0;
};

struct Library {
  bool initialised = false;
  bool output = false;  // a device is open
  bool running = false; // BASS_Start, and no BASS_Stop since
  SDL_AudioDeviceID device = 0;
  int error = GLENMOOR_AUDIO_OK;
  audio::Mixer mixer;
  std::array<SampleSlot, kMaxSamples> samples;
  std::array<StreamSlot, kMaxStreams> streams;
  std::array<VoiceSlot, audio::kMaxVoices> voices;
  std::array<Remains, kMaxSamples + kMaxStreams> remains;
  uint32_t serial = 0;
  uint32_t starts = 0;
  uint32_t masterVolume = 100, sampleVolume = 100, streamVolume = 100;
  float factors[3] = {1, 1, 1};
  std::thread decoding;
  std::mutex wakeMutex;
  std::condition_variable wake;
  bool quit = false;
};

Library* theLibrary = nullptr;

Library& Lib() {
  if (theLibrary == nullptr) theLibrary = new Library;
  return *theLibrary;
}

// When the library is unloaded (or the process ends) after BASS_Free, nothing runs in it any more and
// its state can go; while it is still initialised, SDL's thread may be mixing, so it stays.
__attribute__((destructor)) void ReleaseLibrary() {
  if (theLibrary != nullptr && !theLibrary->initialised) {
    delete theLibrary;
    theLibrary = nullptr;
  }
}

int Fail(int code) {
  Lib().error = code;
  return 0;
}
int Ok() {
  Lib().error = GLENMOOR_AUDIO_OK;
  return 1;
}

// The mixer stays out while this lives, so the caller may touch the voices itself. Held for a few
// pointer writes at a time, only when sounds are freed or a stream starts over.
class MixerExcluded {
 public:
  MixerExcluded() {
    if (Lib().output) SDL_LockAudioDevice(Lib().device);
    Lib().mixer.ApplyCommands();
  }
  ~MixerExcluded() {
    if (Lib().output) SDL_UnlockAudioDevice(Lib().device);
  }
};

void Send(const MixCommand& command) {
  Library& lib = Lib();
  if (lib.mixer.Post(command)) return;
  // Full: nothing is draining it (no output, or paused), so apply what waits and try again.
  MixerExcluded excluded;
  lib.mixer.Post(command);
}

void AudioCallback(void*, Uint8* stream, int bytes) {
  Lib().mixer.Mix(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

// Tops the ring up until at most `until` frames are free. At the sound's end a looping stream goes
// on from its first frame; one that does not loop marks the ring ended, until a loop flag set while
// it still plays carries it on.
void FillRing(StreamSlot& s, uint32_t until) {
  static thread_local std::array<int16_t, kDecodeFrames * 2> pcm;
  audio::StreamRing& ring = *s.ring;
  while (ring.Writable() > until) {
    if (s.atEnd) {
      // A file with no frames after a rewind would spin here: it ends instead.
      if (!s.loop.load(std::memory_order_relaxed) || s.sinceRewind == 0 || !s.decoder->Rewind()) return;
      s.atEnd = false;
      s.sinceRewind = 0;
    }
    const long want = long(std::min(kDecodeFrames, ring.Writable()));
    const long got = s.decoder->Read(pcm.data(), want);
    if (got > 0) {
      ring.Write(pcm.data(), uint32_t(got));
      s.sinceRewind += uint64_t(got);
      // After the frames: the mixer, seeing them, never takes the ring for finished.
      ring.ended.store(false, std::memory_order_release);
      continue;
    }
    s.atEnd = true;
    if (!s.loop.load(std::memory_order_relaxed)) ring.ended.store(true, std::memory_order_release);
  }
}

void DecodingThread() {
  Library& lib = Lib();
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(lib.wakeMutex);
      lib.wake.wait_for(lock, kDecodePeriod, [&] { return lib.quit; });
      if (lib.quit) return;
    }
    for (StreamSlot& s : lib.streams) {
      if (!s.live.load(std::memory_order_acquire)) continue;
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.ring != nullptr) FillRing(s, kDecodeFrames - 1);
    }
  }
}

bool IsActive(int voice) {
  const VoiceSlot& v = Lib().voices[size_t(voice)];
  return v.serial != 0 && !v.stopped && Lib().mixer.EndedSerial(voice) != v.serial;
}

// A playback the mixer has not finished, stopped or not (a stop still fades).
bool Sounding(int voice) {
  const VoiceSlot& v = Lib().voices[size_t(voice)];
  return v.serial != 0 && Lib().mixer.EndedSerial(voice) != v.serial;
}

void FreeVoices(int first, int count) {
  for (int k = first; k < first + count; ++k) Lib().voices[size_t(k)] = VoiceSlot{};
}

// Stops the voices of a sound that is being freed. True when they are free at once; false while some
// still fade out (the mixer lets go of them on its own, Reap then frees them).
bool StopVoices(int first, int count) {
  Library& lib = Lib();
  bool fading = false;
  for (int k = first; k < first + count; ++k) {
    VoiceSlot& v = lib.voices[size_t(k)];
    if (!Sounding(k)) continue;
    if (!v.stopped) Send({.kind = MixCommand::Kind::Stop, .voice = uint8_t(k)});
    v.stopped = true;
    fading = true;
  }
  if (fading && lib.output && lib.running) return false;
  // Nothing is mixing them: they go now.
  MixerExcluded excluded;
  for (int k = first; k < first + count; ++k) lib.mixer.KillVoice(k);
  FreeVoices(first, count);
  return true;
}

// Keeps a fading sound's data until its voices are done; with no room left, cuts them off at once.
void Bury(int first, int count, std::vector<int16_t> pcm, std::unique_ptr<audio::StreamRing> ring) {
  Library& lib = Lib();
  for (Remains& r : lib.remains) {
    if (r.used) continue;
    r = Remains{true, std::move(pcm), std::move(ring), first, count};
    return;
  }
  MixerExcluded excluded;
  for (int k = first; k < first + count; ++k) lib.mixer.KillVoice(k);
  FreeVoices(first, count);
}

// Frees the remains whose voices the mixer has finished with; all of them once no mixing can run.
void Reap(bool all) {
  for (Remains& r : Lib().remains) {
    if (!r.used) continue;
    bool done = true;
    for (int k = r.firstVoice; k < r.firstVoice + r.voices && !all; ++k) done = done && !Sounding(k);
    if (!done) continue;
    FreeVoices(r.firstVoice, r.voices);
    r = Remains{};
  }
}

int ReserveVoices(int count) {
  Library& lib = Lib();
  Reap(false);
  for (int first = 0; first + count <= audio::kMaxVoices; ++first) {
    bool free = true;
    for (int k = first; k < first + count && free; ++k) free = !lib.voices[size_t(k)].reserved;
    if (!free) continue;
    for (int k = first; k < first + count; ++k) lib.voices[size_t(k)] = VoiceSlot{true};
    return first;
  }
  return -1;
}

SampleSlot* FindSample(GlenmoorAudioHandle h) {
  if (KindOf(h) != kSample || IndexOf(h) >= uint32_t(kMaxSamples)) return nullptr;
  SampleSlot& s = Lib().samples[IndexOf(h)];
  return s.used && (s.generation & 0xFFFu) == GenerationOf(h) ? &s : nullptr;
}

StreamSlot* FindStream(GlenmoorAudioHandle h) {
  if (KindOf(h) != kStream || IndexOf(h) >= uint32_t(kMaxStreams)) return nullptr;
  StreamSlot& s = Lib().streams[IndexOf(h)];
  return s.used && (s.generation & 0xFFFu) == GenerationOf(h) ? &s : nullptr;
}

// A channel handle names one voice of a sample: the sample's slot and generation, and the voice.
SampleSlot* FindChannel(GlenmoorAudioHandle h, int* voice) {
  if (KindOf(h) != kChannel) return nullptr;
  const uint32_t slot = IndexOf(h) >> 8, k = IndexOf(h) & 0xFFu;
  if (slot >= uint32_t(kMaxSamples)) return nullptr;
  SampleSlot& s = Lib().samples[slot];
  if (!s.used || (s.generation & 0xFFFu) != GenerationOf(h)) return nullptr;
  if (int(k) < s.firstVoice || int(k) >= s.firstVoice + s.voices) return nullptr;
  *voice = int(k);
  return &s;
}

float GroupGain(uint32_t volume) { return float(std::min(volume, 100u)) / 100.0f; }

void FreeStream(StreamSlot& s) {
  std::lock_guard<std::mutex> lock(s.mutex);
  // The decoding thread skips it from here on; only the mixer may still read the ring.
  s.live.store(false, std::memory_order_release);
  s.decoder.reset();
  if (StopVoices(s.voice, 1)) {
    s.ring.reset();
  } else {
    Bury(s.voice, 1, {}, std::move(s.ring));
  }
  s.used = false;
  ++s.generation;
}

void FreeSample(SampleSlot& s) {
  if (!StopVoices(s.firstVoice, s.voices)) Bury(s.firstVoice, s.voices, std::move(s.data.pcm), nullptr);
  s.data = {};
  s.used = false;
  ++s.generation;
}

}  // namespace

GLENMOOR_EXPORT int BASS_Init(int device, uint32_t frequency, uint32_t flags, void*, const void*) {
  Library& lib = Lib();
  if (lib.initialised) return Fail(GLENMOOR_AUDIO_ERROR_ALREADY);
  if ((device != GLENMOOR_AUDIO_DEFAULT_DEVICE && device != GLENMOOR_AUDIO_NO_DEVICE) ||
      frequency != GLENMOOR_AUDIO_RATE)
    return Fail(GLENMOOR_AUDIO_ERROR_PARAMETER);
  // No sound is placed in space, so 3D asks nothing of the output: the flag is accepted as it is.
  (void)flags;
  if (device == GLENMOOR_AUDIO_DEFAULT_DEVICE) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(GLENMOOR_AUDIO_ERROR_DRIVER);
    SDL_AudioSpec want{}, have{};
    want.freq = GLENMOOR_AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = AudioCallback;
    // No changes allowed: SDL converts to whatever the device wants, the mixer always sees 44100 stereo.
    lib.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (lib.device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return Fail(GLENMOOR_AUDIO_ERROR_DRIVER);
    }
    lib.output = true;
  }
  lib.initialised = true;
  lib.running = false;
  lib.quit = false;
  lib.masterVolume = lib.sampleVolume = lib.streamVolume = 100;
  lib.decoding = std::thread(DecodingThread);
  return Ok();
}

GLENMOOR_EXPORT int BASS_ErrorGetCode(void) { return Lib().error; }

GLENMOOR_EXPORT int BASS_Start(void) {
  Library& lib = Lib();
  if (!lib.initialised) return Fail(GLENMOOR_AUDIO_ERROR_INIT);
  Send({.kind = MixCommand::Kind::Master, .volume = GroupGain(lib.masterVolume)});
  if (lib.output) SDL_PauseAudioDevice(lib.device, 0);
  lib.running = true;
  return Ok();
}

GLENMOOR_EXPORT int BASS_Stop(void) {
  Library& lib = Lib();
  if (!lib.initialised) return Fail(GLENMOOR_AUDIO_ERROR_INIT);
  if (lib.output && lib.running) {
    // Fade the whole output before it stops, so that stopping does not click.
    Send({.kind = MixCommand::Kind::Master, .volume = 0});
    SDL_Delay(1000 * (audio::kRampFrames + kDeviceFrames) / GLENMOOR_AUDIO_RATE + 2);
    SDL_PauseAudioDevice(lib.device, 1);
  }
  lib.running = false;
  return Ok();
}

GLENMOOR_EXPORT int BASS_Free(void) {
  Library& lib = Lib();
  if (!lib.initialised) return Fail(GLENMOOR_AUDIO_ERROR_INIT);
  if (lib.output) {
    SDL_CloseAudioDevice(lib.device);  // waits for SDL's thread: no Mix runs after this
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  lib.output = false;
  lib.running = false;
  lib.device = 0;
  {
    std::lock_guard<std::mutex> lock(lib.wakeMutex);
    lib.quit = true;
  }
  lib.wake.notify_all();
  lib.decoding.join();
  for (StreamSlot& s : lib.streams)
    if (s.used) FreeStream(s);
  for (SampleSlot& s : lib.samples)
    if (s.used) FreeSample(s);
  Reap(true);
  lib.mixer.ApplyCommands();
  for (int k = 0; k < audio::kMaxVoices; ++k) lib.mixer.KillVoice(k);
  Send({.kind = MixCommand::Kind::Master, .volume = 1});
  Send({.kind = MixCommand::Kind::GroupVolume, .volume = 1, .group = audio::Group::Samples});
  Send({.kind = MixCommand::Kind::GroupVolume, .volume = 1, .group = audio::Group::Streams});
  lib.mixer.ApplyCommands();
  lib.initialised = false;
  return Ok();
}

GLENMOOR_EXPORT int BASS_GetVolume(void) {
  if (!Lib().initialised) return Fail(GLENMOOR_AUDIO_ERROR_INIT) - 1;
  Ok();
  return int(Lib().masterVolume);
}

GLENMOOR_EXPORT int BASS_SetVolume(uint32_t volume) {
  Library& lib = Lib();
  if (!lib.initialised) return Fail(GLENMOOR_AUDIO_ERROR_INIT);
  if (volume > 100) return Fail(GLENMOOR_AUDIO_ERROR_PARAMETER);
  lib.masterVolume = volume;
  if (lib.running || !lib.output) Send({.kind = MixCommand::Kind::Master, .volume = GroupGain(volume)});
  return Ok();
}

GLENMOOR_EXPORT int BASS_Set3DFactors(float distance, float rollOff, float doppler) {
  Library& lib = Lib();
  if (!lib.initialised) return Fail(GLENMOOR_AUDIO_ERROR_INIT);
  // A negative factor leaves that factor as it was.
  if (distance >= 0) lib.factors[0] = distance;
  if (rollOff >= 0) lib.factors[1] = rollOff;
  if (doppler >= 0) lib.factors[2] = doppler;
  return Ok();
}

GLENMOOR_EXPORT void BASS_Apply3D(void) {
  // Nothing is placed in space, so there is nothing to recompute.
}

GLENMOOR_EXPORT int BASS_SetConfig(uint32_t option, uint32_t value) {
  Library& lib = Lib();
  if (value > 100) return Fail(GLENMOOR_AUDIO_ERROR_PARAMETER);
  audio::Group group;
  if (option == GLENMOOR_AUDIO_CONFIG_SAMPLE_VOLUME) {
    lib.sampleVolume = value;
    group = audio::Group::Samples;
  } else if (option == GLENMOOR_AUDIO_CONFIG_STREAM_VOLUME) {
    lib.streamVolume = value;
    group = audio::Group::Streams;
  } else {
    return Fail(GLENMOOR_AUDIO_ERROR_PARAMETER);
  }
  Send({.kind = MixCommand::Kind::GroupVolume, .volume = GroupGain(value), .group = group});
  return Ok();
}

GLENMOOR_EXPORT GlenmoorAudioHandle BASS_SampleLoad(int memory, const void* file, uint64_t offset,
                                                    uint32_t length, uint32_t maxPlaybacks, uint32_t) {
  Library& lib = Lib();
  if (!lib.initialised) return Fail(GLENMOOR_AUDIO_ERROR_INIT);
  // Only sounds in memory: this library opens no files by name.
  if (!memory || file == nullptr || maxPlaybacks < 1 || maxPlaybacks > kMaxPlaybacks)
    return Fail(GLENMOOR_AUDIO_ERROR_PARAMETER);
  int slot = 0;
  while (slot < kMaxSamples && lib.samples[size_t(slot)].used) ++slot;
  if (slot == kMaxSamples) return Fail(GLENMOOR_AUDIO_ERROR_FULL);
  SampleSlot& s = lib.samples[size_t(slot)];
  const auto* bytes = static_cast<const uint8_t*>(file) + offset;
  if (const int error = audio::DecodeSample(std::span<const uint8_t>(bytes, length), &s.data);
      error != GLENMOOR_AUDIO_OK)
    return Fail(error);
  const int first = ReserveVoices(int(maxPlaybacks));
  if (first < 0) {
    s.data = {};
    return Fail(GLENMOOR_AUDIO_ERROR_FULL);
  }
  s.used = true;
  s.firstVoice = first;
  s.voices = int(maxPlaybacks);
  Ok();
  return MakeHandle(kSample, s.generation, uint32_t(slot));
}

GLENMOOR_EXPORT GlenmoorAudioHandle BASS_StreamCreateFile(int memory, const void* file, uint64_t offset,
                                                          uint64_t length, uint32_t) {
  Library& lib = Lib();
  if (!lib.initialised) return Fail(GLENMOOR_AUDIO_ERROR_INIT);
  if (!memory || file == nullptr || length == 0) return Fail(GLENMOOR_AUDIO_ERROR_PARAMETER);
  int slot = 0;
  while (slot < kMaxStreams && lib.streams[size_t(slot)].used) ++slot;
  if (slot == kMaxStreams) return Fail(GLENMOOR_AUDIO_ERROR_FULL);
  StreamSlot& s = lib.streams[size_t(slot)];
  auto decoder = std::make_unique<audio::VorbisDecoder>();
  const auto* bytes = static_cast<const uint8_t*>(file) + offset;
  if (const int error = decoder->Open(std::span<const uint8_t>(bytes, size_t(length))); error != GLENMOOR_AUDIO_OK)
    return Fail(error);
  const int voice = ReserveVoices(1);
  if (voice < 0) return Fail(GLENMOOR_AUDIO_ERROR_FULL);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ring = std::make_unique<audio::StreamRing>(decoder->channels(), kRingFrames);
    s.decoder = std::move(decoder);
    s.loop.store(false);
    s.pristine = true;
    s.atEnd = false;
    s.sinceRewind = 0;
    s.voice = voice;
    s.used = true;
    // Decoded ahead now, so that the first playback starts at once.
    FillRing(s, 0);
  }
  s.live.store(true, std::memory_order_release);
  Ok();
  return MakeHandle(kStream, s.generation, uint32_t(slot));
}

GLENMOOR_EXPORT GlenmoorAudioHandle BASS_SampleGetChannel(GlenmoorAudioHandle sample, int onlyNew) {
  Library& lib = Lib();
  SampleSlot* s = FindSample(sample);
  if (s == nullptr) return Fail(GLENMOOR_AUDIO_ERROR_HANDLE);
  int pick = -1;
  for (int k = s->firstVoice; k < s->firstVoice + s->voices && pick < 0; ++k)
    if (!IsActive(k)) pick = k;
  if (pick < 0) {
    if (onlyNew) return Fail(GLENMOOR_AUDIO_ERROR_NO_CHANNEL);
    // Every playback is busy: the one that started first gives way.
    pick = s->firstVoice;
    for (int k = s->firstVoice; k < s->firstVoice + s->voices; ++k)
      if (lib.voices[size_t(k)].startedAt < lib.voices[size_t(pick)].startedAt) pick = k;
  }
  const uint32_t slot = uint32_t(s - lib.samples.data());
  Ok();
  return MakeHandle(kChannel, s->generation, (slot << 8) | uint32_t(pick));
}

GLENMOOR_EXPORT uint32_t BASS_ChannelIsActive(GlenmoorAudioHandle channel) {
  int voice = 0;
  if (FindChannel(channel, &voice) != nullptr) return Ok() && IsActive(voice) ? 1 : 0;
  if (StreamSlot* s = FindStream(channel); s != nullptr) return Ok() && IsActive(s->voice) ? 1 : 0;
  return Fail(GLENMOOR_AUDIO_ERROR_HANDLE);
}

GLENMOOR_EXPORT int BASS_ChannelPlay(GlenmoorAudioHandle channel, int restart) {
  Library& lib = Lib();
  int voice = 0;
  if (SampleSlot* s = FindChannel(channel, &voice); s != nullptr) {
    VoiceSlot& v = lib.voices[size_t(voice)];
    if (IsActive(voice) && !restart) return Ok();
    v.serial = ++lib.serial;
    v.stopped = false;
    v.startedAt = ++lib.starts;
    Send({.kind = MixCommand::Kind::StartSample, .voice = uint8_t(voice), .loop = v.loop,
          .channels = uint8_t(s->data.channels), .serial = v.serial, .frames = s->data.frames,
          .pcm = s->data.pcm.data(), .volume = v.volume, .pan = v.pan});
    return Ok();
  }
  StreamSlot* s = FindStream(channel);
  if (s == nullptr) return Fail(GLENMOOR_AUDIO_ERROR_HANDLE);
  VoiceSlot& v = lib.voices[size_t(s->voice)];
  if (IsActive(s->voice) && !restart) return Ok();
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->pristine) {
      // Start over: the mixer lets go of the ring before it is emptied and filled from the first frame.
      {
        MixerExcluded excluded;
        lib.mixer.KillVoice(s->voice);
        s->ring->Reset();
      }
      if (!s->decoder->Rewind()) return Fail(GLENMOOR_AUDIO_ERROR_DATA);
      s->atEnd = false;
      s->sinceRewind = 0;
      FillRing(*s, 0);
    }
    s->pristine = false;
  }
  v.serial = ++lib.serial;
  v.stopped = false;
  Send({.kind = MixCommand::Kind::StartStream, .voice = uint8_t(s->voice), .serial = v.serial,
        .ring = s->ring.get(), .volume = v.volume, .pan = v.pan});
  return Ok();
}

GLENMOOR_EXPORT int BASS_ChannelSetFlags(GlenmoorAudioHandle channel, uint32_t flags) {
  Library& lib = Lib();
  const bool loop = (flags & BASS_SAMPLE_LOOP) != 0;
  int voice = 0;
  if (FindChannel(channel, &voice) != nullptr) {
    lib.voices[size_t(voice)].loop = loop;
    Send({.kind = MixCommand::Kind::Loop, .voice = uint8_t(voice), .loop = loop});
    return Ok();
  }
  StreamSlot* s = FindStream(channel);
  if (s == nullptr) return Fail(GLENMOOR_AUDIO_ERROR_HANDLE);
  // The decoding thread reads it at the stream's end; a stream that had already ended stays ended.
  s->loop.store(loop, std::memory_order_relaxed);
  return Ok();
}

GLENMOOR_EXPORT int BASS_ChannelSetAttributes(GlenmoorAudioHandle channel, int frequency, int volume, int pan) {
  Library& lib = Lib();
  int voice = 0;
  if (FindChannel(channel, &voice) == nullptr) {
    StreamSlot* s = FindStream(channel);
    if (s == nullptr) return Fail(GLENMOOR_AUDIO_ERROR_HANDLE);
    voice = s->voice;
  }
  // Playback runs at the sound's own rate; -1 (or 0) keeps it, any other rate is not offered.
  if (frequency > 0 && frequency != GLENMOOR_AUDIO_RATE) return Fail(GLENMOOR_AUDIO_ERROR_PARAMETER);
  VoiceSlot& v = lib.voices[size_t(voice)];
  // -1 keeps a value, as it does for the rate.
  if (volume >= 0) v.volume = float(std::min(volume, 100)) / 100.0f;
  if (pan >= -100 && pan <= 100) v.pan = float(pan) / 100.0f;
  Send({.kind = MixCommand::Kind::Gain, .voice = uint8_t(voice), .volume = v.volume, .pan = v.pan});
  return Ok();
}

GLENMOOR_EXPORT int BASS_SampleStop(GlenmoorAudioHandle sample) {
  Library& lib = Lib();
  SampleSlot* s = FindSample(sample);
  if (s == nullptr) return Fail(GLENMOOR_AUDIO_ERROR_HANDLE);
  for (int k = s->firstVoice; k < s->firstVoice + s->voices; ++k) {
    if (!IsActive(k)) continue;
    lib.voices[size_t(k)].stopped = true;
    Send({.kind = MixCommand::Kind::Stop, .voice = uint8_t(k)});
  }
  return Ok();
}

GLENMOOR_EXPORT int BASS_SampleFree(GlenmoorAudioHandle sample) {
  SampleSlot* s = FindSample(sample);
  if (s == nullptr) return Fail(GLENMOOR_AUDIO_ERROR_HANDLE);
  FreeSample(*s);
  return Ok();
}

GLENMOOR_EXPORT int BASS_StreamFree(GlenmoorAudioHandle stream) {
  StreamSlot* s = FindStream(stream);
  if (s == nullptr) return Fail(GLENMOOR_AUDIO_ERROR_HANDLE);
  FreeStream(*s);
  return Ok();
}
