// Whole frames of the scene on a headless 1280 x 720 device with the generated world, at one fixed
// view looking into the sun through trees: with the sun and its light shafts, with the sun out of
// the picture (no sprite, no mask, no shafts), and that frame plus the sun mask pass alone, so the
// mask's cost is the difference. Times are wall time per presented frame (Present finishes the
// frame), each also as a multiple of a reference frame (clear and present) measured in the same run;
// draws per frame are counted.
//
//   objects_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/Resources.h"
#include "tests/scene/SceneHarness.h"

namespace {

using Clock = std::chrono::steady_clock;

testscene::SceneHarness* bench = nullptr;

double ReferenceFrameSeconds() {
  constexpr int kFrames = 20;
  auto start = Clock::now();
  for (int i = 0; i < kFrames; ++i) bench->ReferenceFrame();
  return std::chrono::duration<double>(Clock::now() - start).count() / kFrames;
}

// mode 0: as the scene draws it; 1: the sun out of the picture; 2: as 1 plus one sun mask pass.
void FrameAtTheSun(benchmark::State& state, int mode) {
  scene::SceneApp& app = *bench->app;
  gfx::Device* d = bench->device.get();
  bench->LookIntoTheSun();
  app.sun.maxAngle = mode == 0 ? 32 : -1;
  const double reference = ReferenceFrameSeconds();
  uint64_t draws = 0;
  auto start = Clock::now();
  for (auto _ : state) {
    bench->device->draws = 0;
    if (mode < 2) {
      app.RenderFrame(d);
    } else {
      d->BeginScene();
      d->Clear(0, nullptr, gfx::Clear::Target | gfx::Clear::ZBuffer, 0xFF0000FFu, 1.0f, 0);
      app.DrawWorld(d);
      app.DrawSunMask(d);
      d->EndScene();
      d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    draws += bench->device->draws;
  }
  const double perFrame = std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations());
  state.counters["fps"] = 1 / perFrame;
  state.counters["draws_per_frame"] = double(draws) / double(state.iterations());
  state.counters["sun_visible"] = app.sunVisible;
  state.counters["x_reference_frame"] = perFrame / reference;
  app.sun.maxAngle = 32;
}

void BM_SunAndShafts(benchmark::State& state) { FrameAtTheSun(state, 0); }
void BM_SunOutOfView(benchmark::State& state) { FrameAtTheSun(state, 1); }
void BM_SunOutOfViewPlusMask(benchmark::State& state) { FrameAtTheSun(state, 2); }
void BM_ReferenceFrame(benchmark::State& state) {
  for (auto _ : state) bench->ReferenceFrame();
}

BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_SunAndShafts)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_SunOutOfView)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_SunOutOfViewPlusMask)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  platform::SetResourceSet(&platform::BuiltInResources());
  testscene::SceneHarness h;
  if (!h.Load("objects_bench", 1280, 720)) return 1;
  bench = &h;
  h.app->transition.alpha = 0;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  h.Release();
  return 0;
}
