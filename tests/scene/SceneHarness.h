// SceneHarness: the scene loaded on a headless device with the generated world, for benchmarks and
// the tests of whole running frames.
//
// Load() makes the device (llvmpipe, no display), loads the world as the program does and runs the
// two updates that build the river; the clock is stepped, so the frames of a run repeat exactly.
// LookIntoTheSun() holds the camera at the heaviest view: into the sun through trees, shafts on
// (the view of the golden "scene/sun_through_trees"). MakeSceneApp is the wiring alone, for tests that
// load and draw on a device of their own.
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>

#include "media/DeviceResources.h"
#include "media/ResourceBlob.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "tests/scene/CountingDevice.h"
#include "tests/support/HeadlessDevice.h"
#include "world/VectorMath.h"

namespace testscene {

// A scene application over a headless device, given what the framework gives its own before it
// loads: the resources, the clock, the device and its formats, and the texture table and buffer pool
// attached to the device. SetupDeviceState and LoadSceneData are the caller's, as in the framework.
inline std::unique_ptr<scene::SceneApp> MakeSceneApp(testsupport::HeadlessDevice& headless, gfx::Device* device,
                                                    platform::Clock& clock,
                                                    const platform::ResourceSet& resources = platform::BuiltInResources()) {
  auto app = std::make_unique<scene::SceneApp>();
  app->resources = &resources;
  app->clock = &clock;
  app->device = device;
  app->enumeration.selectedFormat = headless.params().BackBufferFormat;
  app->enumeration.selectedDepthFormat = headless.params().AutoDepthStencilFormat;
  app->pools.AttachDevice(headless.direct3D(), device, headless.params().BackBufferFormat, 0);
  return app;
}

struct SceneHarness {
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  std::unique_ptr<testscene::CountingDevice> device;
  std::unique_ptr<scene::SceneApp> app;
  platform::SteppedClock clock;

  // False (with the reason on stderr) when there is no world or no device.
  bool Load(const char* program, uint32_t width, uint32_t height, uint32_t seed = 1) {
    media::ResourceBlob blob;
    media::LoadResourceBlob(platform::BuiltInResources(), &blob, 453);
    if (blob.size == 0) {
      std::fprintf(stderr, "%s: no world archive in this build\n", program);
      return false;
    }
    headless = testsupport::HeadlessDevice::Create({.width = width, .height = height});
    if (!headless) {
      std::fprintf(stderr, "%s: %s\n", program, testsupport::HeadlessDevice::LastError().c_str());
      return false;
    }
    device = std::make_unique<testscene::CountingDevice>(headless->device());
    clock.SetSeed(seed);
    app = MakeSceneApp(*headless, device.get(), clock);
    app->SetupDeviceState(device.get());
    app->LoadSceneData(device.get());
    for (int i = 0; i < 2; ++i) Update(16);
    return true;
  }

  void Update(uint32_t ms) {
    clock.Advance(ms);
    app->UpdateFrame(device.get(), float(ms));
  }

  // A clear and a present, nothing drawn: the unit every frame cost is stated in.
  void ReferenceFrame() { app->app::ScreenSaverApp::RenderFrame(device.get()); }

  // 150 units behind the tree nearest 45 units tall, 45 above the ground, looking toward the sun
  // (or turned from it to the given yaw and pitch).
  void LookIntoTheSun(float yawDegrees = 225, float pitchDegrees = 14) {
    scene::SceneApp& a = *app;
    const world::PlacedObject* tree = nullptr;
    for (const world::PlacedObject& o : a.objectMap.objects)
      if (o.track < 0 && (!tree || std::fabs(o.height - 45) < std::fabs(tree->height - 45))) tree = &o;
    world::Vector3 eye{0, 0, 0};
    if (tree) eye = {tree->x + 150 * 0.7071f, 0, tree->z + 150 * 0.7071f};
    eye.y = a.terrain.GetTerrainHeight(eye.x, eye.z, 0) + 45;
    const float y = yawDegrees * world::kRadiansPerDegree, p = pitchDegrees * world::kRadiansPerDegree;
    const world::Vector3 dir{std::cos(p) * std::cos(y), std::sin(p), std::cos(p) * std::sin(y)};
    world::Matrix view, projection;
    world::LookAtMatrix(eye, eye + dir, {0, 1, 0}, &view);
    device->SetTransform(gfx::TransformState::View, &view);
    device->GetTransform(gfx::TransformState::Projection, &projection);
    a.frustum = world::ComputeFrustum(view, projection);
    a.director.cameraYaw = yawDegrees;
    a.director.cameraPitch = pitchDegrees;
  }

  void Release() {
    if (!app) return;
    app->transition.Release();
    app->pools.ReleaseAll();
    app.reset();
  }
};

}  // namespace testscene
