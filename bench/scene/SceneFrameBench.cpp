// The scene's frame on a headless 1280 x 720 device with the generated world: CPU time of UpdateFrame
// (animation skinning included) and of RenderFrame's submission (the benchmark thread's CPU time;
// the rasteriser's own threads are not in it), the draws of a frame, and each as a multiple of a
// reference frame measured in the same run (a clear and a present, nothing drawn).
//
//   scene_bench [--benchmark_filter=...]      prints load time and resident memory first
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "tests/scene/CountingDevice.h"
#include "media/DeviceResources.h"
#include "media/ResourceBlob.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "tests/scene/SceneHarness.h"
#include "tests/support/HeadlessDevice.h"

namespace {

using Clock = std::chrono::steady_clock;

// Members are destroyed in reverse order, so app goes before device and device before headless,
// whose device it was built on. The clock comes last here and would go first, but app was made
// with it; main therefore resets app by hand before b leaves scope.
struct Bench {
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  std::unique_ptr<testscene::CountingDevice> device;
  std::unique_ptr<scene::SceneApp> app;
  platform::SteppedClock clock;
};
// Points at a local of main and is set before the benchmarks run, because a benchmark function
// receives nothing but its State.
Bench* bench = nullptr;

// Takes the field name with its colon and returns the number after it: stol skips the leading
// blanks and stops at the unit, so "VmRSS:   51200 kB" gives 51200. Returns -1 when the file
// cannot be read or has no such line.
long ResidentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// Seconds of one reference frame: clear and present only.
double ReferenceFrameSeconds() {
  constexpr int kFrames = 20;
  auto start = Clock::now();
  // The qualified name picks the base class's RenderFrame although the object is a SceneApp, so
  // none of the scene's own drawing is timed.
  for (int i = 0; i < kFrames; ++i) bench->app->app::ScreenSaverApp::RenderFrame(bench->device.get());
  return std::chrono::duration<double>(Clock::now() - start).count() / kFrames;
}

void BM_UpdateFrame(benchmark::State& state) {
  // Measured before start is taken, so the reference frames stay out of perFrame.
  const double reference = ReferenceFrameSeconds();
  auto start = Clock::now();
  for (auto _ : state) {
    // The clock moves by the same 16 ms that UpdateFrame is told has passed, which keeps the two
    // in step.
    bench->clock.Advance(16);
    bench->app->UpdateFrame(bench->device.get(), 16.0f);
  }
  double perFrame = std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations());
  state.counters["x_reference_frame"] = perFrame / reference;
}

void BM_RenderFrame(benchmark::State& state) {
  const double reference = ReferenceFrameSeconds();
  uint64_t draws = 0, fewest = UINT64_MAX, most = 0;
  double updating = 0;
  auto start = Clock::now();
  for (auto _ : state) {
    // Zeroed for each frame, so the count read after RenderFrame belongs to that frame alone and
    // can feed the minimum and maximum.
    bench->device->draws = 0;
    bench->app->RenderFrame(bench->device.get());
    draws += bench->device->draws;
    fewest = std::min(fewest, bench->device->draws);
    most = std::max(most, bench->device->draws);
    // A quarter of a second between drawn frames, so that the frames sample many camera positions.
    state.PauseTiming();
    // PauseTiming stops the library's timer but not our own start, so the time of these 15 updates
    // (15 x 16 = 240 ms of scene time) is summed for subtraction below.
    auto updateStart = Clock::now();
    for (int i = 0; i < 15; ++i) {
      bench->clock.Advance(16);
      bench->app->UpdateFrame(bench->device.get(), 16.0f);
    }
    updating += std::chrono::duration<double>(Clock::now() - updateStart).count();
    state.ResumeTiming();
  }
  // With 100 frames in 3.0 s, of which 2.0 s went on updating, a frame costs 10 ms; against a 2 ms
  // reference the counter shows 5.
  double perFrame = (std::chrono::duration<double>(Clock::now() - start).count() - updating) / double(state.iterations());
  state.counters["draws_per_frame"] = double(draws) / double(state.iterations());
  state.counters["draws_fewest"] = double(fewest);
  state.counters["draws_most"] = double(most);
  state.counters["x_reference_frame"] = perFrame / reference;
}

void BM_ReferenceFrame(benchmark::State& state) {
  for (auto _ : state) bench->app->app::ScreenSaverApp::RenderFrame(bench->device.get());
}

// UseRealTime makes the library choose its iteration count by wall time; BM_UpdateFrame goes by
// CPU time instead.
BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_UpdateFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto processStart = Clock::now();
  platform::SetResourceSet(&platform::BuiltInResources());
  media::ResourceBlob blob;
  media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
  if (blob.size == 0) {
    std::fprintf(stderr, "scene_bench: no world archive in this build\n");
    return 1;
  }
  Bench b;
  bench = &b;
  b.headless = testsupport::HeadlessDevice::Create({.width = 1280, .height = 720});
  if (!b.headless) {
    std::fprintf(stderr, "scene_bench: %s\n", testsupport::HeadlessDevice::LastError().c_str());
    return 1;
  }
  b.device = std::make_unique<testscene::CountingDevice>(b.headless->device());
  b.clock.SetSeed(1);
  b.app = testscene::MakeSceneApp(*b.headless, b.device.get(), b.clock);
  // Read after the device and the app object exist, so the growth printed later comes from loading
  // and the first frame.
  const long rssBefore = ResidentKb("VmRSS:");
  const auto loadStart = Clock::now();
  b.app->SetupDeviceState(b.device.get());
  b.app->LoadSceneData(b.device.get());
  const auto loaded = Clock::now();
  b.clock.Advance(16);
  b.app->UpdateFrame(b.device.get(), 16.0f);
  // Drops whatever was counted during loading and the update, so the printed number covers the
  // first frame only.
  b.device->draws = 0;
  b.app->RenderFrame(b.device.get());
  const auto firstFrame = Clock::now();
  std::printf("load %.0f ms; first scene frame %.0f ms after start (device %.0f ms); draws in it %llu\n",
              std::chrono::duration<double, std::milli>(loaded - loadStart).count(),
              std::chrono::duration<double, std::milli>(firstFrame - processStart).count(),
              std::chrono::duration<double, std::milli>(loadStart - processStart).count(),
              static_cast<unsigned long long>(b.device->draws));
  std::printf("resident: %ld KB before loading, %ld KB after the first frame\n", rssBefore, ResidentKb("VmRSS:"));

  // Runs after the load figures are printed; it takes the library's own flags out of argv.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("resident after the run: %ld KB (peak %ld KB)\n", ResidentKb("VmRSS:"), ResidentKb("VmHWM:"));

  // The app's resources are released while the device they were made with still exists.
  b.app->transition.Release();
  b.app->pools.ReleaseAll();
  b.app.reset();
  return 0;
}
