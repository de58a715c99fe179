// Where a scene frame's time goes, pass by pass, on a headless device with the generated world, and
// what whole frames cost as multiples of a clear-and-present frame measured in the same run.
//
// Two views: the shots as the director plays them (a stepped clock, so every run sees the same
// frames, cuts included), and the heaviest held view, into the sun through trees with the shafts on.
// The shots are tracks flown end to end, about fifteen minutes for the generated world's nineteen,
// and they differ threefold in cost: the default 300 frames 3 s apart sample every one of them,
// where a short step would measure the first shot alone. The header says how many were seen.
// Pass times: the device is finished after every pass and the wall and main-thread CPU time since the
// previous pass are charged to it, averaged over all frames (a pass that is not drawn in a frame
// adds 0 to it), so the rows add up to the frame. Finishing after each pass stops the main thread's
// work from overlapping the rasteriser's, so the sum is a little above the whole frame, which is
// measured apart: blocks of frames drawn as the program draws them, alternating with blocks of
// reference frames, so a change of the machine's load touches both.
// Beside the times, the driver's own counts of the work (pipeline statistics: fragment-shader and
// vertex-shader invocations) per pass, which do not depend on the load at all.
//
//   frame_passes [--size WxH] [--frames N] [--step-ms MS] [--seed S] [--magnified-grass 0|1]
//
// --magnified-grass 0 draws every grass blade with the mip filter (GrassField::magnifiedWithoutMips
// off): the same picture, to compare the lever's cost against in one binary.
#include <GL/glcorearb.h>
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/Resources.h"
#include "tests/scene/SceneHarness.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// All threads of the process: the rasteriser's work, which other programs' load delays but hardly
// changes.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double SinceMs(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr GLenum kVertexInvocations = 0x82F0;    // GL_VERTEX_SHADER_INVOCATIONS_ARB
constexpr GLenum kFragmentInvocations = 0x82F4;  // GL_FRAGMENT_SHADER_INVOCATIONS_ARB

// The driver's counts of shader invocations, read around each pass (the context is current).
class WorkCounter {
 public:
  bool Load() {
    gen_ = reinterpret_cast<PFNGLGENQUERIESPROC>(SDL_GL_GetProcAddress("glGenQueries"));
    begin_ = reinterpret_cast<PFNGLBEGINQUERYPROC>(SDL_GL_GetProcAddress("glBeginQuery"));
    end_ = reinterpret_cast<PFNGLENDQUERYPROC>(SDL_GL_GetProcAddress("glEndQuery"));
    get_ = reinterpret_cast<PFNGLGETQUERYOBJECTUI64VPROC>(SDL_GL_GetProcAddress("glGetQueryObjectui64v"));
    if (!gen_ || !begin_ || !end_ || !get_) return false;
    gen_(2, queries_);
    return true;
  }
  void Begin() {
    if (!gen_) return;
    begin_(kVertexInvocations, queries_[0]);
    begin_(kFragmentInvocations, queries_[1]);
  }
  // Vertex and fragment invocations since Begin.
  void End(uint64_t* vertices, uint64_t* fragments) {
    *vertices = *fragments = 0;
    if (!gen_) return;
    end_(kVertexInvocations);
    end_(kFragmentInvocations);
    get_(queries_[0], GL_QUERY_RESULT, vertices);
    get_(queries_[1], GL_QUERY_RESULT, fragments);
  }

 private:
  PFNGLGENQUERIESPROC gen_ = nullptr;
  PFNGLBEGINQUERYPROC begin_ = nullptr;
  PFNGLENDQUERYPROC end_ = nullptr;
  PFNGLGETQUERYOBJECTUI64VPROC get_ = nullptr;
  GLuint queries_[2] = {0, 0};
};

// Rows of the table: the scene's passes, then the update (the camera, creatures, smoke).
constexpr int kUpdateRow = scene::kFramePassCount;
constexpr int kRows = kUpdateRow + 1;

struct PassClock final : scene::FramePassObserver {
  gfx::Device* device = nullptr;
  Clock::time_point last;
  double lastCpu = 0, lastWork = 0;
  std::array<double, kRows> wall{}, cpu{}, work{}, vertices{}, fragments{};
  int frames = 0;
  WorkCounter* counter = nullptr;

  void Start() {
    device->Finish();
    last = Clock::now();
    lastCpu = ThreadCpuMs();
    lastWork = ProcessCpuMs();
    counter->Begin();
  }
  void Charge(int row) {
    device->Finish();
    uint64_t v = 0, f = 0;
    counter->End(&v, &f);
    vertices[size_t(row)] += double(v);
    fragments[size_t(row)] += double(f);
    counter->Begin();
    const auto now = Clock::now();
    const double c = ThreadCpuMs(), w = ProcessCpuMs();
    wall[size_t(row)] += std::chrono::duration<double, std::milli>(now - last).count();
    cpu[size_t(row)] += c - lastCpu;
    work[size_t(row)] += w - lastWork;
    last = now;
    lastCpu = c;
    lastWork = w;
  }
  void Stop() {
    uint64_t v = 0, f = 0;
    counter->End(&v, &f);
  }
  void PassDone(scene::FramePass pass) override { Charge(int(pass)); }
};

struct Whole {
  double frameMs = 0, cpuMs = 0, referenceMs = 0;
  double Ratio() const { return referenceMs > 0 ? frameMs / referenceMs : 0; }
};

class Run {
 public:
  explicit Run(testscene::SceneHarness& h) : h_(h) {
    if (!work_.Load()) std::fprintf(stderr, "frame_passes: no pipeline statistics; work counts read 0\n");
  }

  // One scene frame; the sun view holds its camera instead of updating it.
  void Frame(bool sunView, uint32_t stepMs) {
    Advance(sunView, stepMs);
    h_.app->RenderFrame(h_.device.get());
  }

  PassClock Passes(bool sunView, int frames, uint32_t stepMs) {
    PassClock passes;
    seen_.fill(false);
    passes.device = h_.device.get();
    passes.counter = &work_;
    h_.app->passObserver = &passes;
    for (int i = 0; i < frames; ++i) {
      passes.Start();
      Advance(sunView, stepMs);
      passes.Charge(kUpdateRow);
      h_.app->RenderFrame(h_.device.get());
      passes.Stop();
      ++passes.frames;
      const int shot = h_.app->director.currentShot;
      if (shot >= 0 && shot < scene::kMaxShots) seen_[size_t(shot)] = true;
    }
    h_.app->passObserver = nullptr;
    return passes;
  }

  // Blocks of `block` frames of each kind, alternating, `frames` scene frames in all.
  Whole Frames(bool sunView, int frames, uint32_t stepMs, int block = 10) {
    Whole w;
    double sceneMs = 0, sceneCpu = 0, referenceMs = 0;
    int scene = 0, reference = 0;
    while (scene < frames) {
      h_.device->Finish();
      auto start = Clock::now();
      double cpu = ThreadCpuMs();
      const int n = std::min(block, frames - scene);
      for (int i = 0; i < n; ++i) Frame(sunView, stepMs);
      h_.device->Finish();
      sceneMs += SinceMs(start);
      sceneCpu += ThreadCpuMs() - cpu;
      scene += n;
      start = Clock::now();
      for (int i = 0; i < n; ++i) h_.ReferenceFrame();
      h_.device->Finish();
      referenceMs += SinceMs(start);
      reference += n;
    }
    w.frameMs = sceneMs / scene;
    w.cpuMs = sceneCpu / scene;
    w.referenceMs = referenceMs / reference;
    return w;
  }

  // The shots the last Passes run drew a frame of, and how many the director has.
  int ShotsSeen() const { return int(std::count(seen_.begin(), seen_.end(), true)); }
  int ShotCount() const { return h_.app->director.shotCount; }

 private:
  // The held view has no cut fading over it.
  void Advance(bool sunView, uint32_t stepMs) {
    if (!sunView) return h_.Update(stepMs);
    h_.clock.Advance(stepMs);
    h_.LookIntoTheSun();
    h_.app->transition.alpha = 0;
  }

  testscene::SceneHarness& h_;
  WorkCounter work_;
  std::array<bool, scene::kMaxShots> seen_{};
};

bool ParseSize(const char* text, uint32_t* w, uint32_t* h) {
  unsigned a = 0, b = 0;
  if (std::sscanf(text, "%ux%u", &a, &b) != 2 || a == 0 || b == 0) return false;
  *w = a, *h = b;
  return true;
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetResourceSet(&platform::BuiltInResources());
  uint32_t width = 1280, height = 720, seed = 1, stepMs = 3000;
  int frames = 300;
  bool magnifiedGrass = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--size" && ParseSize(argv[i + 1], &width, &height)) continue;
    if (a == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--step-ms") stepMs = uint32_t(std::max(1, std::atoi(argv[i + 1])));
    else if (a == "--seed") seed = uint32_t(std::atoi(argv[i + 1]));
    else if (a == "--magnified-grass") magnifiedGrass = std::atoi(argv[i + 1]) != 0;
    else {
      std::fprintf(stderr,
                   "usage: frame_passes [--size WxH] [--frames N] [--step-ms MS] [--seed S] [--magnified-grass 0|1]\n");
      return 2;
    }
  }
  testscene::SceneHarness h;
  if (!h.Load("frame_passes", width, height, seed)) return 1;
  h.app->grass.magnifiedWithoutMips = magnifiedGrass;
  Run run(h);
  // One frame of each kind first: programs are made on first use, not in the measurement.
  run.Frame(true, stepMs);
  run.Frame(false, stepMs);
  h.ReferenceFrame();

  const PassClock shots = run.Passes(false, frames, stepMs);
  const int shotsSeen = run.ShotsSeen();
  const PassClock sun = run.Passes(true, std::max(10, frames / 5), stepMs);
  const Whole shotsWhole = run.Frames(false, frames, stepMs);
  const Whole sunWhole = run.Frames(true, std::max(10, frames / 5), stepMs);

  double load[3] = {0, 0, 0};
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
    std::fclose(f);
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("frame_passes %ux%u, %d shot frames %u ms apart (%d of the %d shots), %d sun frames; "
              "LP_NUM_THREADS=%s; load %.2f %.2f %.2f\n",
              width, height, shots.frames, stepMs, shotsSeen, run.ShotCount(), sun.frames,
              threads ? threads : "(default)", load[0], load[1], load[2]);
  std::printf("%-11s|%8s %6s %6s %7s %6s %7s |%8s %6s %6s %7s %6s %7s\n", "", "shots ms", "x ref", "main", "threads",
              "kvert", "kfrag", "sun ms", "x ref", "main", "threads", "kvert", "kfrag");
  std::array<double, 12> sums{};
  for (int r = 0; r < kRows; ++r) {
    const size_t i = size_t(r);
    const char* name = r == kUpdateRow ? "update" : scene::kFramePassNames[i];
    const double a = shots.frames, b = sun.frames;
    const double row[12] = {shots.wall[i] / a, shots.wall[i] / a / shotsWhole.referenceMs, shots.cpu[i] / a,
                            shots.work[i] / a, shots.vertices[i] / a / 1e3, shots.fragments[i] / a / 1e3,
                            sun.wall[i] / b, sun.wall[i] / b / sunWhole.referenceMs, sun.cpu[i] / b,
                            sun.work[i] / b, sun.vertices[i] / b / 1e3, sun.fragments[i] / b / 1e3};
    for (size_t k = 0; k < sums.size(); ++k) sums[k] += row[k];
    std::printf("%-11s|%8.2f %6.2f %6.2f %7.2f %6.1f %7.0f |%8.2f %6.2f %6.2f %7.2f %6.1f %7.0f\n", name, row[0], row[1],
                row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9], row[10], row[11]);
  }
  std::printf("%-11s|%8.2f %6.2f %6.2f %7.2f %6.1f %7.0f |%8.2f %6.2f %6.2f %7.2f %6.1f %7.0f\n", "sum", sums[0],
              sums[1], sums[2], sums[3], sums[4], sums[5], sums[6], sums[7], sums[8], sums[9], sums[10], sums[11]);
  std::printf("%-11s|%8.2f %6.2f %6.2f %22s |%8.2f %6.2f %6.2f\n", "whole frame", shotsWhole.frameMs,
              shotsWhole.Ratio(), shotsWhole.cpuMs, "", sunWhole.frameMs, sunWhole.Ratio(), sunWhole.cpuMs);
  std::printf("%-11s|%8.2f %6s %29s |%8.2f\n", "reference", shotsWhole.referenceMs, "1", "", sunWhole.referenceMs);
  std::printf("columns: wall ms per frame, as a multiple of the reference frame, main-thread CPU ms, CPU ms of all\n"
              "threads (the rasteriser's included), thousands of vertex and fragment shader invocations\n");
  std::printf("resident %ld KB (peak %ld KB)\n", StatusKb("VmRSS:"), StatusKb("VmHWM:"));
  std::printf("shots_x_ref=%.2f sun_x_ref=%.2f shots_cpu_ms=%.2f sun_cpu_ms=%.2f reference_ms=%.3f\n",
              shotsWhole.Ratio(), sunWhole.Ratio(), shotsWhole.cpuMs, sunWhole.cpuMs, shotsWhole.referenceMs);
  h.Release();
  return 0;
}
