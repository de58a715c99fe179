// glenmoor-shots: the scene's camera tracks rendered on a headless device (Mesa's llvmpipe).
//
//   glenmoor-shots sheet DIR [--samples K]            one frame per camera track at its midpoint
//                                                     (DIR/track-NN.png) and, on stdout, the mean
//                                                     look of K frames spread along each track
//   glenmoor-shots run DIR --seed S --frames N --step-ms MS [--measure FRAMES]
//                                                     a run as the program plays it: DIR/frame-NNNN.png
//                                                     and DIR/shots.txt (the track of every frame);
//                                                     on stdout the mean look of each track's frames.
//                                                     With --measure the frames are read from FRAMES
//                                                     (what `glenmoor --render` wrote) instead of drawn.
//   glenmoor-shots track DIR --track T [--every SECONDS]
//                                                     one camera track from start to end, a frame
//                                                     every few seconds (DIR/track-TT-SSS.png, the
//                                                     second of the shot in the name)
//   glenmoor-shots view DIR --eye X,Y,Z --yaw DEG --pitch DEG [--size WxH]
//                                                     one still frame from a chosen place
//                                                     (DIR/view.png); Y is above the ground
//   common options: --size WxH (320x180), --world FILE (a world archive in place of the built-in one)
//
// Nothing here is part of the program; it exists to look at the world and to measure it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/PngWriter.h"
#include "media/DeviceResources.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "tests/scene/SceneHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDevice.h"
#include "tests/support/PngReader.h"
#include "tools/shots/ShotStats.h"
#include "world/Frustum.h"
#include "world/VectorMath.h"

namespace {

struct Options {
  std::string mode, dir, world, measure;
  uint32_t width = 320, height = 180;
  int seed = 1, frames = 480, stepMs = 2500, samples = 9, track = -1, every = 2;
  float eye[3] = {0, 100, 0}, yaw = 0, pitch = 0;
};

// The world archive from a file; every other resource as built in.
class WorldFromFile final : public platform::ResourceSet {
 public:
  explicit WorldFromFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::span<const uint8_t> Find(std::string_view type, int id) const override {
    if (type == "MediaData" && id == 453) return bytes_;
    return platform::BuiltInResources().Find(type, id);
  }

 private:
  std::vector<uint8_t> bytes_;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  if (argc < 3) return false;
  o->mode = argv[1];
  o->dir = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--world") o->world = value;
    else if (name == "--measure") o->measure = value;
    else if (name == "--seed") o->seed = std::atoi(value.c_str());
    else if (name == "--frames") o->frames = std::atoi(value.c_str());
    else if (name == "--step-ms") o->stepMs = std::atoi(value.c_str());
    else if (name == "--samples") o->samples = std::atoi(value.c_str());
    else if (name == "--track") o->track = std::atoi(value.c_str());
    else if (name == "--every") o->every = std::atoi(value.c_str());
    else if (name == "--yaw") o->yaw = std::strtof(value.c_str(), nullptr);
    else if (name == "--pitch") o->pitch = std::strtof(value.c_str(), nullptr);
    else if (name == "--eye") {
      if (std::sscanf(value.c_str(), "%f,%f,%f", &o->eye[0], &o->eye[1], &o->eye[2]) != 3) return false;
    }
    else if (name == "--size") {
      if (std::sscanf(value.c_str(), "%ux%u", &o->width, &o->height) != 2) return false;
    } else {
      return false;
    }
  }
  if (o->mode == "track" && (o->track < 0 || o->every <= 0)) return false;
  return (o->mode == "sheet" || o->mode == "run" || o->mode == "track" || o->mode == "view") && o->width > 0 && o->height > 0 && o->frames > 0 &&
         o->stepMs > 0 && o->samples > 0;
}

// The scene loaded on a headless device, as the framework would set it up.
class Stage {
 public:
  bool Open(const Options& o, const platform::ResourceSet& resources) {
    headless_ = testsupport::HeadlessDevice::Create({.width = o.width, .height = o.height});
    if (!headless_) {
      std::fprintf(stderr, "glenmoor-shots: %s\n", testsupport::HeadlessDevice::LastError().c_str());
      return false;
    }
    device = headless_->device();
    clock_.SetSeed(uint32_t(o.seed));
    app = testscene::MakeSceneApp(*headless_, device, clock_, resources);
    app->SetupDeviceState(device);
    return app->LoadSceneData(device) == 0;
  }
  ~Stage() {
    if (!app) return;
    app->transition.Release();
    app->pools.ReleaseAll();
    app.reset();
  }
  void Step(uint32_t ms) {
    clock_.Advance(ms);
    app->UpdateFrame(device, float(ms));
  }
  testsupport::Image Draw() {
    app->RenderFrame(device);
    return testsupport::ReadBack(device);
  }

  gfx::Device* device = nullptr;
  std::unique_ptr<scene::SceneApp> app;

 private:
  platform::SteppedClock clock_;
  std::unique_ptr<testsupport::HeadlessDevice> headless_;
};

void PrintHeader() { std::printf("track  frames  sky   contrast  brightness\n"); }

void PrintRow(int track, const shots::ShotSummary& s) {
  const shots::FrameStats m = s.Mean();
  std::printf("%5d  %6d  %4.2f  %8.1f  %10.1f\n", track, s.frames, m.skyFraction, m.contrast, m.brightness);
}

shots::FrameStats Measure(const testsupport::Image& image) {
  return shots::MeasureFrame(image.rgba, image.width, image.height);
}

bool Save(const testsupport::Image& image, const std::string& path) {
  if (gfx::WritePng(path, image.rgba.data(), image.width, image.height)) return true;
  std::fprintf(stderr, "glenmoor-shots: cannot write %s\n", path.c_str());
  return false;
}

// Time units (tenths of a second) a track takes from its start to its end.
float TrackDuration(const world::TrackSet& tracks, int t) {
  auto copy = std::make_unique<world::TrackSet>(tracks);
  copy->StartSegment(t, 0);
  float time = 0;
  for (int step = 0; step < 200000; ++step) {
    copy->AdvanceTrack(1);
    time += 1;
    if (copy->ended) break;
  }
  return time;
}

// Starts a camera track as the director starts a shot, with no fade left over.
void PlayTrack(scene::SceneApp& app, int t) {
  app.director.shots[0] = {t, false};
  app.director.currentShot = 0;
  app.director.StartShot(app.director.shots[0]);
  app.transition.alpha = 0;
}

int Track(Stage& stage, const Options& o) {
  scene::SceneApp& app = *stage.app;
  if (o.track >= app.tracks.trackCount) return 1;
  const float duration = TrackDuration(app.tracks, o.track);
  PlayTrack(app, o.track);
  stage.Step(0);  // the view of the shot's first frame
  for (int second = 0; second * 10 < duration; second += o.every) {
    if (second > 0) {
      for (int k = 0; k < o.every * 10; ++k) stage.Step(100);
    }
    char name[64];
    std::snprintf(name, sizeof name, "/track-%02d-%03d.png", o.track, second);
    if (!Save(stage.Draw(), o.dir + name)) return 1;
  }
  return 0;
}

int View(Stage& stage, const Options& o) {
  scene::SceneApp& app = *stage.app;
  stage.Step(100);
  stage.Step(100);  // the river's meshes are built by the first updates
  const float y = o.yaw * world::kRadiansPerDegree, p = o.pitch * world::kRadiansPerDegree;
  const world::Vector3 eye{o.eye[0], app.terrain.GetTerrainHeight(o.eye[0], o.eye[2], 0) + o.eye[1], o.eye[2]};
  const world::Vector3 dir{std::cos(p) * std::cos(y), std::sin(p), std::cos(p) * std::sin(y)};
  world::Matrix view, projection;
  if (!world::LookAtMatrix(eye, eye + dir, {0, 1, 0}, &view)) return 1;
  stage.device->SetTransform(gfx::TransformState::View, &view);
  stage.device->GetTransform(gfx::TransformState::Projection, &projection);
  app.frustum = world::ComputeFrustum(view, projection);
  app.director.cameraYaw = o.yaw;
  app.director.cameraPitch = o.pitch;
  app.transition.alpha = 0;
  return Save(stage.Draw(), o.dir + "/view.png") ? 0 : 1;
}

int Sheet(Stage& stage, const Options& o) {
  scene::SceneApp& app = *stage.app;
  PrintHeader();
  for (int t = 0; t < app.tracks.trackCount; ++t) {
    if (app.tracks.tracks[t].excludeFromCamera || app.tracks.tracks[t].segmentCount == 0) continue;
    const float duration = TrackDuration(app.tracks, t);
    PlayTrack(app, t);
    shots::ShotSummary summary;
    float elapsed = 0;  // time units
    for (int k = 0; k < o.samples; ++k) {
      const float at = duration * (float(k) + 0.5f) / float(o.samples);
      while (elapsed + 1 <= at) {
        stage.Step(100);
        elapsed += 1;
      }
      const testsupport::Image frame = stage.Draw();
      summary.Add(Measure(frame));
      char name[64];
      if (k == o.samples / 2) {
        std::snprintf(name, sizeof name, "/track-%02d.png", t);
        if (!Save(frame, o.dir + name)) return 1;
      }
    }
    PrintRow(t, summary);
  }
  return 0;
}

int Run(Stage& stage, const Options& o) {
  scene::SceneApp& app = *stage.app;
  std::ofstream log(o.dir + "/shots.txt");
  std::map<int, shots::ShotSummary> byTrack;
  for (int f = 1; f <= o.frames; ++f) {
    // The program draws its first frame before its clock has moved.
    stage.Step(f == 1 ? 0 : uint32_t(o.stepMs));
    const scene::Shot shot = app.director.shots[app.director.currentShot];
    const int track = shot.followObject ? app.objectMap.objects[shot.index].track : shot.index;
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%04d.png", f);
    testsupport::Image frame;
    if (o.measure.empty()) {
      frame = stage.Draw();
      if (!Save(frame, o.dir + name)) return 1;
    } else {
      std::string error;
      if (!testsupport::ReadPng(o.measure + name, &frame, &error)) {
        std::fprintf(stderr, "glenmoor-shots: %s\n", error.c_str());
        return 1;
      }
    }
    log << f << " " << track << "\n";
    byTrack[track].Add(Measure(frame));
  }
  PrintHeader();
  for (const auto& [track, summary] : byTrack) PrintRow(track, summary);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    std::fputs("usage: glenmoor-shots sheet|run|track|view DIR [--size WxH] [--world FILE] [--samples K]\n"
               "       [--seed S] [--frames N] [--step-ms MS] [--measure FRAMES] [--track T] [--every S]\n"
               "       [--eye X,Y,Z] [--yaw DEG] [--pitch DEG]\n",
               stderr);
    return 2;
  }
  const platform::ResourceSet* resources = &platform::BuiltInResources();
  std::unique_ptr<WorldFromFile> world;
  if (!o.world.empty()) {
    std::ifstream in(o.world, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
      std::fprintf(stderr, "glenmoor-shots: cannot read %s\n", o.world.c_str());
      return 1;
    }
    world = std::make_unique<WorldFromFile>(std::move(bytes));
    resources = world.get();
  }
  platform::SetResourceSet(resources);
  int result = 1;
  {
    Stage stage;
    if (stage.Open(o, *resources)) {
      result = o.mode == "sheet" ? Sheet(stage, o)
               : o.mode == "run"  ? Run(stage, o)
               : o.mode == "view" ? View(stage, o)
                                  : Track(stage, o);
    }
  }
  platform::SetResourceSet(nullptr);
  return result;
}
