// glenmoor-artgen: makes every image, sound and text resource of the program, deterministically.
//
//   glenmoor-artgen OUTPUT_DIR [--sheet FILE.png] [--threads N] [--verbose]
//
// Writes OUTPUT_DIR/453/Texture/..., OUTPUT_DIR/452/Digits/... and OUTPUT_DIR/res/TYPE_ID.ext; exits
// with 1 when any file could not be written. Files whose bytes did not change keep their time, so
// the archives and resources built from them are only redone when something really changed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/artgen/ContactSheet.h"
#include "tools/artgen/Jobs.h"
#include "tools/assetkit/ImageWriters.h"

int main(int argc, char** argv) {
  using namespace artgen;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [--sheet FILE.png] [--threads N]\n", argv[0]);
    return 2;
  }
  std::string root = argv[1], sheet;
  bool verbose = false;
  unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--sheet") && i + 1 < argc)
      sheet = argv[++i];
    else if (!std::strcmp(argv[i], "--verbose"))
      verbose = true;
    else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc)
      threads = unsigned(std::max(1, std::atoi(argv[++i])));
    else {
      std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  ArtOutput out(root);
  out.set_keep(!sheet.empty());
  // Longest jobs first, so the pool finishes together.
  std::vector<std::function<void()>> jobs = {
      [&] { MakeMusic(out); },
      [&] { MakeSkyFace(out, 0); },
      [&] { MakeSkyFace(out, 1); },
      [&] { MakeSkyFace(out, 2); },
      [&] { MakeSkyFace(out, 3); },
      [&] { MakeSkyFace(out, 4); },
      [&] { MakeSkyFace(out, 5); },
      [&] { MakeAmbientLoops(out); },
      [&] { MakeSurfaceTextures(out); },
      [&] { MakeGroundTextures(out); },
      [&] { MakeFoliageTextures(out); },
      [&] { MakeProgramImages(out); },
      [&] { MakeSceneTextures(out); },
      [&] { MakeEffectSounds(out); },
      [&] { MakeCreatureTextures(out); },
      [&] { MakeDigits(out); },
      [&] { MakeLocalization(out); },
  };
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t j; (j = next++) < jobs.size();) {
        auto start = std::chrono::steady_clock::now();
        jobs[j]();
        if (verbose)
          std::fprintf(stderr, "artgen: job %zu took %.2f s\n", j,
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
    });
  for (std::thread& t : pool) t.join();
  if (!sheet.empty() && !assetkit::WriteFileMakingDirs(sheet, assetkit::EncodePng(MakeContactSheet(out.TakeKept()))))
    return 1;
  if (out.failed()) return 1;
  return 0;
}
