// The sound's costs. Printed first: the memory of the decoded samples, the start-up time InitSound adds
// and the time StopSound takes,
// and the latency from BASS_ChannelPlay to the sound reaching the output (SDL's disk driver, which
// takes each buffer the moment it is mixed). Then, as shares of real time (CPU seconds per second of
// sound, measured against the length of the sound mixed in the same run): the mixer with the music,
// the three loops and an effect playing, and the decoding of the music stream.
//
//   audio_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "audio/Mixer.h"
#include "audio/StreamRing.h"
#include "audio/VorbisDecoder.h"
#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "sound/AudioLibraryLoader.h"
#include "tests/support/DiskAudio.h"

namespace {

using Clock = std::chrono::steady_clock;
using audio::MixCommand;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

audio::DecodedSample Decode(const char* type, int id) {
  audio::DecodedSample s;
  audio::DecodeSample(platform::FindResource(type, id), &s);
  return s;
}

struct Resource {
  const char* type;
  int id;
};
constexpr Resource kSamples[] = {{"WAVE", 475}, {"WAVE", 476}, {"WAVE", 477}, {"WAVE", 478},
                                 {"WAVE", 479}, {"SOUND", 485}, {"WAVE", 483}, {"WAVE", 482}};

void PrintSampleMemory() {
  size_t bytes = 0;
  double seconds = 0;
  for (const Resource& r : kSamples) {
    const audio::DecodedSample s = Decode(r.type, r.id);
    bytes += s.pcm.size() * sizeof(int16_t);
    seconds += double(s.frames) / 44100;
  }
  std::printf("decoded samples: %zu bytes (%.1f MiB) for %.1f s of sound in 8 samples; the music stream's ring "
              "adds %zu bytes\n",
              bytes, double(bytes) / (1 << 20), seconds, size_t(32768) * 2 * sizeof(int16_t));
}

void PrintStartup() {
  testsupport::DiskAudio disk;
  std::vector<double> with, without, stop;
  for (int run = 0; run < 5; ++run) {
    for (int on : {1, 0}) {
      scene::SceneApp app;
      app.resources = &platform::BuiltInResources();
      app.settings.Music = app.settings.SFX = on;
      const auto start = Clock::now();
      app.InitSound();
      (on ? with : without).push_back(Ms(Clock::now() - start));
      if (on) usleep(300000);  // playing, as at the end of a run
      const auto stopping = Clock::now();
      app.StopSound();
      if (on) stop.push_back(Ms(Clock::now() - stopping));
    }
  }
  std::sort(with.begin(), with.end());
  std::sort(without.begin(), without.end());
  std::sort(stop.begin(), stop.end());
  std::printf("InitSound: %.1f ms with Music and SFX on (median of 5, %.1f..%.1f), %.3f ms with both off\n",
              with[2], with.front(), with.back(), without[2]);
  std::printf("StopSound while everything plays: %.1f ms (median of 5, %.1f..%.1f)\n", stop[2], stop.front(),
              stop.back());
}

// Wall time from ChannelPlay until the buffer holding the sound's first frame is handed to the output.
void PrintLatency() {
  testsupport::DiskAudio disk;
  sound::ResourceLibraryLoader loader;
  sound::AudioLibrary a;
  if (!loader.Load(&a) || !a.BASS_Init(1, 44100, 0, nullptr, nullptr)) return;
  a.BASS_Start();
  // An effect over silence: the first sample that is not zero is the effect arriving.
  const std::span<const uint8_t> effect = platform::FindResource("WAVE", 475);
  const GlenmoorAudioHandle sample = a.BASS_SampleLoad(1, effect.data(), 0, uint32_t(effect.size()), 1, 0);
  usleep(200000);
  std::vector<double> latency;
  std::ifstream in(disk.path(), std::ios::binary);
  for (int k = 0; k < 40; ++k) {
    usleep(useconds_t(37000 + 7919 * k % 23000));  // land anywhere in the device's period
    in.clear();
    in.seekg(0, std::ios::end);
    std::streamoff seen = in.tellg();
    const GlenmoorAudioHandle channel = a.BASS_SampleGetChannel(sample, 0);
    const auto start = Clock::now();
    a.BASS_ChannelPlay(channel, 1);
    bool heard = false;
    while (!heard && Clock::now() - start < std::chrono::seconds(2)) {
      in.clear();
      in.seekg(0, std::ios::end);
      const std::streamoff end = in.tellg();
      if (end > seen) {
        std::vector<int16_t> fresh(size_t(end - seen) / 2);
        in.seekg(seen);
        in.read(reinterpret_cast<char*>(fresh.data()), std::streamsize(fresh.size() * 2));
        heard = std::any_of(fresh.begin(), fresh.end(), [](int16_t v) { return v != 0; });
        seen = end;
      }
      if (!heard) usleep(200);
    }
    if (heard) latency.push_back(Ms(Clock::now() - start));
    a.BASS_SampleStop(sample);
    usleep(60000);
  }
  a.BASS_Free();
  loader.Unload();
  if (latency.empty()) return;
  std::sort(latency.begin(), latency.end());
  std::printf("ChannelPlay to output: median %.1f ms, 90th percentile %.1f ms, max %.1f ms over %zu plays "
              "(a real device then plays it after SDL's buffer of 1024 frames, 23.2 ms)\n",
              latency[latency.size() / 2], latency[latency.size() * 9 / 10], latency.back(), latency.size());
}

// The scene's full mix: the music (from a ring, as the stream plays), three loops, one effect.
void BM_MixMusicLoopsAndEffect(benchmark::State& state) {
  const audio::DecodedSample music = Decode("SOUND", 468);
  std::vector<audio::DecodedSample> samples;
  for (const Resource& r : kSamples) samples.push_back(Decode(r.type, r.id));
  audio::StreamRing ring(2, 32768);
  audio::Mixer mixer;
  MixCommand c;
  c.kind = MixCommand::Kind::StartStream;
  c.voice = 0;
  c.ring = &ring;
  mixer.Post(c);
  for (int k = 0; k < 4; ++k) {
    const audio::DecodedSample& s = samples[size_t(k == 3 ? 0 : 5 + k)];
    MixCommand play;
    play.kind = MixCommand::Kind::StartSample;
    play.voice = uint8_t(1 + k);
    play.loop = true;  // the effect too, so that it sounds in every iteration
    play.channels = uint8_t(s.channels);
    play.frames = s.frames;
    play.pcm = s.pcm.data();
    play.volume = k == 3 ? 0.8f : 1.0f;
    play.pan = k == 3 ? -0.4f : 0.0f;
    mixer.Post(play);
  }
  std::vector<int16_t> out(2 * 1024);
  size_t musicAt = 0;
  double mixed = 0, spent = 0;
  for (auto _ : state) {
    while (ring.Writable() >= 1024) {
      if (musicAt + 1024 > music.frames) musicAt = 0;
      ring.Write(music.pcm.data() + 2 * musicAt, 1024);
      musicAt += 1024;
    }
    const auto start = Clock::now();
    mixer.Mix(out.data(), 1024);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    spent += seconds;
    mixed += 1024.0 / 44100;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["cpu_per_sound_second"] = spent / mixed;
}
BENCHMARK(BM_MixMusicLoopsAndEffect)->UseManualTime();

// Decoding the music as its stream plays, on the library's decoding thread.
void BM_DecodeMusicStream(benchmark::State& state) {
  const std::span<const uint8_t> bytes = platform::FindResource("SOUND", 468);
  audio::VorbisDecoder decoder;
  decoder.Open(bytes);
  std::vector<int16_t> pcm(2 * 2048);
  double decoded = 0, spent = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    long got = decoder.Read(pcm.data(), 2048);
    if (got <= 0) {
      decoder.Rewind();
      got = decoder.Read(pcm.data(), 2048);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    spent += seconds;
    decoded += double(got) / 44100;
  }
  state.counters["cpu_per_sound_second"] = spent / decoded;
}
BENCHMARK(BM_DecodeMusicStream)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  platform::SetResourceSet(&platform::BuiltInResources());
  PrintSampleMemory();
  PrintStartup();
  PrintLatency();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
