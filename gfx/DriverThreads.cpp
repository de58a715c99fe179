// The GL driver's own threads: how many rasterise, and whether one executes the calls. Both are read
// from the environment when the driver sets up a display, so they are chosen before the first one.
#include <cstdlib>
#include <cstring>

#include "gfx/Direct3D.h"
#include "platform/OwnEnvironment.h"

namespace gfx {

void PreferSerialSoftwareRasteriser() {
  // Mesa's llvmpipe: 0 threads of its own, the rasterising done at each flush by the caller.
  platform::SetOwnVariable("LP_NUM_THREADS", "0");
}

void PreferSubmissionThread() {
  if (std::getenv("mesa_glthread") != nullptr) return;
  // A picture rasterised on the caller's thread is held to a share of one core for the whole process
  // (a small window), or the user asked for one thread: a second thread replaying the calls would add
  // the cost of recording them and take nothing off that share.
  const char* rasterisers = std::getenv("LP_NUM_THREADS");
  if (rasterisers != nullptr && std::strcmp(rasterisers, "0") == 0) return;
  // Mesa's glthread: the caller only records the calls, and a thread of the driver's executes them.
  // On llvmpipe that moves vertex shading, setup and binning, most of a frame's cost to the caller,
  // off the saver's own thread, which then waits only where a call returns a result.
  platform::SetOwnVariable("mesa_glthread", "true");
  // The driver announces on standard error, at every display it sets up, each of its options that
  // the environment sets, unless told to keep quiet; a debugging user's own setting stands.
  platform::SetOwnVariable("MESA_DEBUG", "silent");
}

}  // namespace gfx
