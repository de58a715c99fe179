// CutTransition: the cross-fade that softens the camera's cuts. At a cut the last frame of the old
// shot is rendered into a texture; the snapshot is then laid over the new shot and fades away.
//
// InitTransition makes the snapshot texture, its depth surface and the screen quad once; without
// them (ready false) every cut is a hard cut. StartTransition at each cut; UpdateTransition per frame
// while it fades; DrawTransition over the finished frame while alpha is above 0.
// Owns: the snapshot texture and depth surface (released by Release).
#pragma once

#include <cstdint>

#include "gfx/Types.h"

namespace gfx {
class Device;
class Texture;
class Surface;
}  // namespace gfx

namespace media {
struct DeviceResources;
}  // namespace media

namespace scene {

class CutTransition {
 public:
  bool ready = false;
  float alpha = 0;
  float speed = 20;
  bool rising = true;
  int quad = -1;
  gfx::Texture* texture = nullptr;
  gfx::Surface* depthSurface = nullptr;
  uint8_t colour[3] = {255, 255, 255};
  uint32_t size = 0;

  // The snapshot texture (the device's largest square, at most 1024), its depth surface and the
  // quad; ready only when all exist.
  void InitTransition(gfx::Device* device, media::DeviceResources& pools, gfx::Format backBufferFormat,
                      gfx::Format depthFormat);
  // Darkens the frame by the snapshot's alpha, then adds the snapshot scaled by it.
  void DrawTransition(gfx::Device* device, media::DeviceResources& pools);
  void Release();

  void StartTransition() { alpha = rising ? 0.0f : 255.0f; }
  void UpdateTransition(float dt);
};

}  // namespace scene
