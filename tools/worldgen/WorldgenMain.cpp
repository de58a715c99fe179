// glenmoor-worldgen: writes the generated world into a folder, as the archive will hold it.
//
//   glenmoor-worldgen OUT_DIR [--map FILE.png] [--keep-bad-shots]
//
// OUT_DIR receives Data/, Models/, shaders/ and Texture/Shadow.jpg; files whose bytes have not
// changed are left alone. Exit status 0 on success, 1 when a file cannot be written, 2 for a bad
// command line, 3 when a camera track fails its check (each fault is named; nothing is written unless
// --keep-bad-shots asks for the world anyway, to look at those shots).
#include <cstdio>
#include <string>

#include "tools/assetkit/ImageWriters.h"
#include "tools/worldgen/World.h"

int main(int argc, char** argv) {
  std::string out, map;
  bool keepBadShots = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--map" && i + 1 < argc) {
      map = argv[++i];
    } else if (a == "--keep-bad-shots") {
      keepBadShots = true;
    } else if (out.empty() && !a.empty() && a[0] != '-') {
      out = a;
    } else {
      std::fputs("usage: glenmoor-worldgen OUT_DIR [--map FILE.png] [--keep-bad-shots]\n", stderr);
      return 2;
    }
  }
  if (out.empty()) {
    std::fputs("usage: glenmoor-worldgen OUT_DIR [--map FILE.png] [--keep-bad-shots]\n", stderr);
    return 2;
  }
  worldgen::World world = worldgen::BuildWorld();
  if (!world.shotFaults.empty()) {
    for (const worldgen::TrackFault& f : world.shotFaults) {
      std::fprintf(stderr, "glenmoor-worldgen: camera track %d at %.0f s: %s\n", f.track, f.fault.seconds,
                   f.fault.what.c_str());
    }
    if (!keepBadShots) {
      std::fputs("glenmoor-worldgen: refusing to write shots not worth watching\n", stderr);
      return 3;
    }
  }
  int status = 0;
  for (const worldgen::WorldFile& f : world.files) {
    if (!assetkit::WriteFileMakingDirs(out + "/" + f.path, f.bytes)) {
      std::fprintf(stderr, "glenmoor-worldgen: cannot write %s/%s\n", out.c_str(), f.path.c_str());
      status = 1;
    }
  }
  if (!map.empty() && !assetkit::WriteFileMakingDirs(map, assetkit::EncodePng(world.map))) {
    std::fprintf(stderr, "glenmoor-worldgen: cannot write %s\n", map.c_str());
    status = 1;
  }
  return status;
}
