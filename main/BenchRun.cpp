/*
 * Measures what the saver's frames cost while it runs. FrameStarting notes the wall clock, the
 * thread's CPU time and the heap count, and FrameDone turns them into differences, so the two must
 * be called in pairs around a frame. The first frame yields only the start-up figures and sets the
 * start of the run; each later one adds one sample to scene_ and one to reference_. Report reads
 * the collected totals once the run is over.
 */
#include "main/BenchRun.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/HeapCounter.h"

namespace glenmoor {

namespace {

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Stays -1 when the status file cannot be opened or has no VmRSS line. atol skips the padding
// before the number and stops at the unit after it.
long ResidentKb() {
  long kb = -1;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr)
      if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
  }
  return kb;
}

struct Figures {
  double medianMs = 0, p95Ms = 0, cpuMs = 0;
};

// Median and 95th percentile of the wall times, mean of the CPU times.
template <typename Samples>
Figures Summarise(Samples samples) {
  Figures f;
  // The early return keeps the division and size() - 1 below away from zero samples; the figures
  // are then all 0.
  if (samples.empty()) return f;
  double cpu = 0;
  for (const auto& s : samples) cpu += s.cpuMs;
  f.cpuMs = cpu / double(samples.size());
  // The samples came in by value, so sorting leaves the caller's arrays in frame order.
  std::sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.wallMs < b.wallMs; });
  // With an even count this is the upper of the two middle values: index 5 of 10.
  f.medianMs = samples[samples.size() / 2].wallMs;
  // The index rounds down: 200 samples give 190, 10 samples give 9, the slowest.
  f.p95Ms = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)].wallMs;
  return f;
}

}  // namespace

BenchRun::BenchRun(int seconds, uint32_t width, uint32_t height, Clock::time_point processStart,
                   platform::SteppedClock* clock, uint32_t stepMs)
    : seconds_(seconds), width_(width), height_(height), processStart_(processStart), clock_(clock), stepMs_(stepMs) {
  // More than the loop can draw: it sleeps 2 ms after every pass.
  const size_t capacity = size_t(seconds) * 500 + 16;
  // Ten seconds reserve room for 5016 samples. FrameDone also uses the capacity as its limit.
  scene_.reserve(capacity);
  reference_.reserve(capacity);
}

void BenchRun::FrameStarting(app::ScreenSaverApp&) {
  frameStart_ = Clock::now();
  frameCpuStart_ = ThreadCpuMs();
  frameHeapStart_ = platform::HeapAllocations();
}

void BenchRun::FrameDone(app::ScreenSaverApp& app) {
  if (app.device == nullptr) return;
  // Waits for the drawing before the clock is read; otherwise work still queued would be charged
  // to the reference frame.
  app.device->Finish();
  // This moves the saver's own time only; the measurements use steady_clock.
  if (clock_ != nullptr) clock_->Advance(stepMs_);
  const auto now = Clock::now();
  const Sample frame{float(std::chrono::duration<double, std::milli>(now - frameStart_).count()),
                     float(ThreadCpuMs() - frameCpuStart_)};
  // Negative means no frame has been finished yet. runStart_ is read anew, after ResidentKb, so
  // reading the status file does not count towards the run.
  if (firstFrameMs_ < 0) {
    firstFrameMs_ = std::chrono::duration<double, std::milli>(now - processStart_).count();
    firstFrameRssKb_ = ResidentKb();
    runStart_ = Clock::now();
    return;
  }
  // Taken before the reference frame is drawn, so its allocations stay out of the count.
  const uint64_t allocated = platform::HeapAllocations() - frameHeapStart_;
  allocations_ += allocated;
  if (allocated != 0) {
    ++allocatingFrames_;
    // The sample is pushed only afterwards, so the first measured frame sees size 0 and is
    // numbered 2.
    lastAllocatingFrame_ = int(scene_.size()) + 2;  // counted from 1, the first frame unmeasured
  }
  scene_.push_back(frame);

  const auto referenceStart = Clock::now();
  const double referenceCpu = ThreadCpuMs();
  // The qualified name runs the base class's RenderFrame even where the application overrides it,
  // so the scene is not drawn again.
  app.app::ScreenSaverApp::RenderFrame(app.device);
  app.device->Finish();
  const auto referenceEnd = Clock::now();
  const double referenceMs = std::chrono::duration<double, std::milli>(referenceEnd - referenceStart).count();
  reference_.push_back({float(referenceMs), float(ThreadCpuMs() - referenceCpu)});
  referenceSeconds_ += referenceMs / 1e3;

  // Time between frames stays in: 12 s since runStart_ with 4.5 s of reference frames leaves 7.5
  // s.
  sceneSeconds_ = std::chrono::duration<double>(referenceEnd - runStart_).count() - referenceSeconds_;
  // Stopping at full capacity means push_back never has to reallocate during the run.
  if (sceneSeconds_ >= seconds_ || scene_.size() == scene_.capacity()) app.RequestClose();
}

bool BenchRun::Report(std::FILE* out) const {
  if (scene_.empty()) {
    std::fprintf(out, "glenmoor --bench: no scene frame was measured\n");
    return false;
  }
  const Figures scene = Summarise(scene_);
  const Figures reference = Summarise(reference_);
  const double frames = double(scene_.size());
  const double fps = sceneSeconds_ > 0 ? frames / sceneSeconds_ : 0;
  const double allocs = double(allocations_) / frames;
  // A load average that cannot be read is printed as -1.
  double load[3] = {-1, -1, -1};
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
    std::fclose(f);
  }
  // getenv returns null for an unset variable, which must not reach %s.
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::fprintf(out, "glenmoor --bench: %ux%u, %.1f s of scene frames; LP_NUM_THREADS=%s; load %.2f %.2f %.2f\n",
               width_, height_, sceneSeconds_, threads != nullptr ? threads : "(default)", load[0], load[1], load[2]);
  std::fprintf(out, "scene:     %zu frames, %.1f fps; frame median %.2f ms, 95th percentile %.2f ms; "
               "main-thread CPU %.2f ms per frame; %.2f heap allocations per frame\n",
               scene_.size(), fps, scene.medianMs, scene.p95Ms, scene.cpuMs, allocs);
  if (allocatingFrames_ > 0)
    std::fprintf(out, "           %d of the frames allocated, the last of them frame %d\n", allocatingFrames_,
                 lastAllocatingFrame_);
  std::fprintf(out, "reference: %zu clear-and-present frames; median %.2f ms, 95th percentile %.2f ms; "
               "main-thread CPU %.2f ms; a scene frame costs %.1f of them\n",
               reference_.size(), reference.medianMs, reference.p95Ms, reference.cpuMs,
               reference.medianMs > 0 ? scene.medianMs / reference.medianMs : 0.0);
  std::fprintf(out, "start to the first scene frame %.0f ms; resident after it %.1f MB\n", firstFrameMs_,
               double(firstFrameRssKb_) / 1024);
  // Repeats the figures on a single line for scripts, with more decimals for most of them.
  std::fprintf(out,
               "frames=%zu fps=%.2f frame_ms_median=%.3f frame_ms_p95=%.3f cpu_ms_per_frame=%.3f "
               "allocs_per_frame=%.3f start_ms=%.1f reference_ms_median=%.3f reference_ms_p95=%.3f "
               "reference_cpu_ms=%.3f x_reference=%.2f allocating_frames=%d rss_mb=%.1f width=%u height=%u load1=%.2f\n",
               scene_.size(), fps, scene.medianMs, scene.p95Ms, scene.cpuMs, allocs, firstFrameMs_,
               reference.medianMs, reference.p95Ms, reference.cpuMs,
               reference.medianMs > 0 ? scene.medianMs / reference.medianMs : 0.0, allocatingFrames_,
               double(firstFrameRssKb_) / 1024, width_, height_, load[0]);
  return true;
}

}  // namespace glenmoor
