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
#include <cmath>
#include <cstdio>
#include <memory>

#include "media/BufferPool.h"
#include "media/ResourceBlob.h"
#include "media/TextureTable.h"
#include "platform/Clock.h"
#include "scene/SceneApp.h"
#include "tests/scene/CountingDevice.h"
#include "tests/support/HeadlessDevice.h"
#include "world/VectorMath.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Bench {
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  std::unique_ptr<testscene::CountingDevice> device;
  std::unique_ptr<scene::SceneApp> app;
  platform::SteppedClock clock;
};
Bench* bench = nullptr;

double ReferenceFrameSeconds() {
  constexpr int kFrames = 20;
  auto start = Clock::now();
  for (int i = 0; i < kFrames; ++i) bench->app->app::ScreenSaverApp::RenderFrame(bench->device.get());
  return std::chrono::duration<double>(Clock::now() - start).count() / kFrames;
}

// The view of the golden "into the sun through trees": 150 units behind a tree of about 45 units,
// 45 above the ground, looking toward the sun.
void LookIntoTheSun() {
  scene::SceneApp& app = *bench->app;
  const world::PlacedObject* tree = nullptr;
  for (const world::PlacedObject& o : app.objectMap.objects)
    if (o.track < 0 && (!tree || std::fabs(o.height - 45) < std::fabs(tree->height - 45))) tree = &o;
  world::Vector3 eye{0, 0, 0};
  if (tree) eye = {tree->x + 150 * 0.7071f, 0, tree->z + 150 * 0.7071f};
  eye.y = app.terrain.GetTerrainHeight(eye.x, eye.z, 0) + 45;
  const float y = 225 * world::kRadiansPerDegree, p = 14 * world::kRadiansPerDegree;
  const world::Vector3 dir{std::cos(p) * std::cos(y), std::sin(p), std::cos(p) * std::sin(y)};
  world::Matrix view, projection;
  world::LookAtMatrix(eye, eye + dir, {0, 1, 0}, &view);
  bench->device->SetTransform(gfx::TransformState::View, &view);
  bench->device->GetTransform(gfx::TransformState::Projection, &projection);
  app.frustum = world::ComputeFrustum(view, projection);
}

// mode 0: as the scene draws it; 1: the sun out of the picture; 2: as 1 plus one sun mask pass.
void FrameAtTheSun(benchmark::State& state, int mode) {
  scene::SceneApp& app = *bench->app;
  gfx::Device* d = bench->device.get();
  LookIntoTheSun();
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
  for (auto _ : state) bench->app->app::ScreenSaverApp::RenderFrame(bench->device.get());
}

BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_SunAndShafts)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_SunOutOfView)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_SunOutOfViewPlusMask)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  media::ResourceBlob blob;
  media::LoadResourceBlob(&blob, 453);
  if (blob.size == 0) {
    std::fprintf(stderr, "objects_bench: no world archive in this build\n");
    return 1;
  }
  Bench b;
  bench = &b;
  b.headless = testsupport::HeadlessDevice::Create({.width = 1280, .height = 720});
  if (!b.headless) {
    std::fprintf(stderr, "objects_bench: %s\n", testsupport::HeadlessDevice::LastError().c_str());
    return 1;
  }
  b.device = std::make_unique<testscene::CountingDevice>(b.headless->device());
  b.clock.SetSeed(1);
  b.app = std::make_unique<scene::SceneApp>();
  b.app->clock = &b.clock;
  b.app->device = b.device.get();
  b.app->enumeration.selectedFormat = b.headless->params().BackBufferFormat;
  b.app->enumeration.selectedDepthFormat = b.headless->params().AutoDepthStencilFormat;
  media::textureTable.SetTextureDevice(b.headless->direct3D(), b.device.get(), b.headless->params().BackBufferFormat, 0);
  media::bufferPool.SetBufferDevice(b.device.get(), 0);
  b.app->SetupDeviceState(b.device.get());
  b.app->LoadSceneData(b.device.get());
  // Two updates build the river; then the camera is held at the benchmark's view.
  for (int i = 0; i < 2; ++i) {
    b.clock.Advance(16);
    b.app->UpdateFrame(b.device.get(), 16.0f);
  }
  b.app->transition.alpha = 0;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  b.app->transition.Release();
  media::textureTable.ReleaseTextures();
  media::bufferPool.ReleaseBuffers();
  b.app.reset();
  return 0;
}
