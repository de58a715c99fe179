/*
 * Fills a pool buffer with the unchanging part of a screen quad; the corners all sit at (0, 0)
 * until a draw writes their positions.
 */
#include "scene/ScreenQuad.h"

#include "media/BufferPool.h"
#include "media/DeviceResources.h"

namespace scene {

bool FillStillQuad(media::DeviceResources& pools, int slot) {
  auto* v = reinterpret_cast<media::ScreenVertex*>(pools.buffers.LockVertices(slot));
  if (!v) return false;
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) v[i] = {0, 0, 0.99f, 0.5f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
  pools.buffers.UnlockVertices(slot);
  return true;
}

}  // namespace scene
