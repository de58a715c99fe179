// What the clock and the frame-rate counter cost a frame at 1280 x 720 on the software rasteriser:
// the framework's frame (clear, overlays, present, finished) with the 12-hour clock and a three-digit
// counter (13 glyphs, 26 draws), against the same frame with both overlays off, measured alternately
// in the same loop. Counters:
//   x_reference_frame  the overlays' added time as a multiple of the clear-and-present frame
//   reference_ms, overlay_frame_ms  the two frames' real times
//   submit_us          CPU time of the DrawOverlays call alone (its draws are only queued)
//   allocs_per_frame   C++ allocations made by DrawOverlays (after the first frame)
// Run: build/bench/app/overlays_bench   (LP_NUM_THREADS=2 to mimic a 2-core CI)
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "bench/CountingNew.h"
#include "gfx/GlDeviceImpl.h"
#include "media/DeviceResources.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "tests/support/HeadlessDevice.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_DrawOverlays(benchmark::State& state) {
  auto headless = testsupport::HeadlessDevice::Create({.width = 1280, .height = 720});
  if (!headless) return state.SkipWithError(testsupport::HeadlessDevice::LastError().c_str());
  gfx::Device* device = headless->device();
  auto finish = [device] { static_cast<gfx::GlDevice*>(device)->core.gl.Finish(); };
  platform::SteppedClock clock(0, {13, 5, 9});
  auto app = std::make_unique<scene::SceneApp>();
  app->resources = &platform::BuiltInResources();
  app->SetDefaults();
  app->clock = &clock;
  app->device = device;
  app->pools.AttachDevice(headless->direct3D(), device, headless->params().BackBufferFormat, 0);
  app->SetupDeviceState(device);
  app->ShowLoadingScreen(device);
  app->LoadDigitGlyphs(device);
  app->settings.DigClock_24H = 0;
  app->framesPerSecond = 123;
  auto frame = [&](bool overlays) {
    app->settings.ShowTime = app->settings.ShowFPS = overlays ? 1 : 0;
    app->app::ScreenSaverApp::RenderFrame(device);
    finish();
  };
  // The first frames make the programs of both state sets.
  frame(true);
  frame(false);

  double reference = 0, withOverlays = 0, submit = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    frame(false);
    reference += Seconds(start);
    start = Clock::now();
    frame(true);
    withOverlays += Seconds(start);

    // The call alone, inside a scene of its own, its draws left queued.
    state.PauseTiming();
    device->BeginScene();
    const uint64_t before = benchsupport::allocations.load();
    const double cpu = ThreadCpuSeconds();
    app->DrawOverlays(device);
    submit += ThreadCpuSeconds() - cpu;
    allocs += benchsupport::allocations.load() - before;
    device->EndScene();
    finish();
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["reference_ms"] = reference / n * 1e3;
  state.counters["overlay_frame_ms"] = withOverlays / n * 1e3;
  state.counters["x_reference_frame"] = (withOverlays - reference) / reference;
  state.counters["submit_us"] = submit / n * 1e6;
  state.counters["allocs_per_frame"] = double(allocs) / n;

  app->pools.ReleaseAll();
}

}  // namespace

BENCHMARK(BM_DrawOverlays)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
  platform::SetResourceSet(&platform::BuiltInResources());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
