// Sun: the glowing sprite at a fixed direction in the sky, and whether it is in view this frame.
//
// DrawSun places the sprite where the sun direction meets the screen (the camera's position is
// ignored, so the sun never gets nearer), grows it as the view turns toward it and decides `visible`;
// the light shafts (SceneApp::DrawSunMask, DrawLightShafts) run only when it is. Call order:
// CreateSunQuad, LoadSunTextures and the direction once at load; DrawSun in every world pass (and
// once more into the shaft mask).
//
// Owns: one 4-vertex pool slot and four texture slots (only the first is drawn). Never allocates
// after loading. Angles in degrees; sizes in fractions of the viewport height.
#pragma once

#include <array>
#include <cstdint>

#include "world/MathTypes.h"

namespace gfx {
class Device;
struct Viewport;
}
namespace world {
class WorldAssets;
}

namespace media {
struct DeviceResources;
}  // namespace media

namespace scene {

// Where the sprite lands for one view.
struct SunPlacement {
  bool visible = false;
  float viewAngle = 0;  // degrees between the view axis and the sun
  float x = 0, y = 0;   // screen point in viewport fractions
  float size = 0;       // sprite height in viewport heights; its width is 0.75 of that in widths
};

class Sun {
 public:
  float yaw = 225;
  float pitch = 20;
  float distance = 100;
  int quad = -1;
  int textureCount = 4;
  std::array<int, 4> textures{-1, -1, -1, -1};
  float baseSize = 0.35f;
  float growth = 0.75f;
  float growAngle = 22;
  float maxAngle = 32;
  std::array<uint8_t, 3> colour{230, 180, 55};
  bool visible = false;
  float viewAngle = 0;
  // Where the last DrawSun put the sprite (the light shafts read the bright part of the mask from it).
  SunPlacement placement;

  void CreateSunQuad(gfx::Device* device, media::DeviceResources& pools);
  // corona, coronacircle, coronaringa twice; then the sprite's size, growth, angles and colour.
  void LoadSunTextures(world::WorldAssets& assets);
  // Draws the sprite with the device's world, view and projection, and sets visible and viewAngle.
  void DrawSun(gfx::Device* device, media::DeviceResources& pools, float brightness);

  // The placement DrawSun uses, from the three transforms.
  SunPlacement Place(const world::Matrix& worldTransform, const world::Matrix& view,
                     const world::Matrix& projection) const;
};

}  // namespace scene
