// SceneApp: the one application object of the program, the forest scene on top of the saver framework.
//
// It fills the framework's hooks; the framework owns windows, device, loop and log. The object has
// static storage and is made on the first call of Application(), from main, after main has handed the
// resources to the platform layer: its constructor reads them and fills other files' globals (the
// default settings and the web address), which must exist by then, so it cannot be a global of its
// own. The framework's constructor loads the default settings first, then the members here start at
// their defaults.
// Its own setting, UseMoreGrass, lives beside the framework's settings in the registry.
//
// Hooks in the order the framework drives them: SetDefaults; ReadExtraSettings; SetupDeviceState
// (after device creation and after every reset); LoadSceneData once; then per frame UpdateFrame and
// RenderFrame. The scene owns every scene object by value; after LoadSceneData nothing is loaded,
// created or freed per frame. Scene time is in tenths of a second (frame milliseconds x 0.01).
#pragma once

#include <array>

#include "app/ScreenSaverApp.h"
#include "media/ResourceBlob.h"
#include "scene/CameraDirector.h"
#include "scene/CutTransition.h"
#include "scene/DeviceStates.h"
#include "scene/FramePasses.h"
#include "scene/GrassField.h"
#include "scene/River.h"
#include "scene/SceneRandom.h"
#include "scene/SceneTimers.h"
#include "scene/SkyBox.h"
#include "scene/SmokeSystem.h"
#include "scene/Sun.h"
#include "sound/SoundSystem.h"
#include "world/Frustum.h"
#include "world/ObjectMap.h"
#include "world/Terrain.h"
#include "world/TerrainPatchGrid.h"
#include "world/TrackSet.h"

namespace scene {

// Where the chimney's smoke rises from.
constexpr world::Vector3 kChimney{-357, 199, -468};
// Full-screen passes of the light shafts, each 10 % of the viewport larger than the one before.
constexpr int kShaftPasses = 7;

class SceneApp : public app::ScreenSaverApp, private CutHandler {
 public:
  explicit SceneApp(platform::MessageBoxSink& boxes = platform::SystemMessageBoxes());

  void SetDefaults() override;
  void ReadExtraSettings() override;
  void WriteExtraSettings() override;
  void ResetExtraSettings() override;
  // The dense-grass check box, for a dialog that has one (the configuration template does not).
  void InitExtraDialogControls(settings::DialogControls& dialog) override;
  intptr_t ExtraDialogProc(settings::DialogControls& dialog, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) override;
  // Music, the three ambient loops and the effects' samples, when Music or SFX is on.
  void InitSound() override;
  // The library goes whenever it was started (Music off and SFX on too), so its output and file go.
  void StopSound() override;
  gfx::HResult SetupDeviceState(gfx::Device* device) override;
  gfx::HResult LoadSceneData(gfx::Device* device) override;
  gfx::HResult UpdateFrame(gfx::Device* device, float elapsedMs) override;
  gfx::HResult RenderFrame(gfx::Device* device) override;
  // The snapshot texture and its depth surface are the scene's own (not in the texture table), so
  // they go here, before the device is released.
  gfx::HResult ShutdownScene() override;

  void DrawWorld(gfx::Device* device);
  // The sky box and the sun's glow over it.
  void DrawSkyAndSun(gfx::Device* device);
  // The frame as the old shot saw it, drawn into the transition's texture (no present, no overlays).
  void CaptureTransitionFrame(gfx::Device* device);
  // The sun glow with every object drawn black over it, into the 256 x 256 mask target.
  void DrawSunMask(gfx::Device* device);
  // The mask added over the frame kShaftPasses times, enlarging about the sun's point on the screen
  // (summed at the mask's size first, where the bright part of the mask can reach).
  void DrawLightShafts(gfx::Device* device, const gfx::Viewport& viewport);
  // One of the five effects, once, at the effect's volume and place in the stereo field; an effect
  // still sounding is not started again but moves to the new volume and pan.
  void PlayAmbientEffect(const AmbientEffect& effect);

  // --- Scene members, in order ------------------------------------------------------------------
  SmokeSystem smoke;
  Sun sun;
  SkyBox skyBox;
  CutTransition transition;
  River river;
  world::ObjectMap objectMap;
  world::TerrainPatchGrid patchGrid;
  world::TrackSet tracks;
  CameraDirector director;
  world::Terrain terrain;
  int musicStream = -1;
  std::array<int, 3> loopSounds{-1, -1, -1};
  std::array<int, 5> ambientSounds{-1, -1, -1, -1, -1};
  SceneTimers timers;  // ambientTimer and ambientInterval among them
  sound::SoundSystem sound;
  bool useMoreGrass = true;
  GrassField grass;  // the grass cells and patches

  // Scene-wide state of the frame.
  int screenQuad = -1;
  int sunMaskTarget = -1;
  int sunMaskDepth = -1;
  // The mask's size (at most the frame's): the light shafts add up here before they go onto the
  // frame.
  int shaftTarget = -1;
  world::FrustumPlanes frustum;
  SceneRandom random;
  // True while the sun is in view this frame (decided while the sky pass draws it).
  bool sunVisible = false;
  // The states the sky is drawn under and those the terrain leaves, kept while the sky is drawn
  // after the terrain (members: the frame allocates nothing).
  DeviceStates skyStates, terrainStates;
  // False draws the sky and the sun first, over the whole frame: what the frame must look like.
  bool skyAfterTerrain = true;
  // False draws the mask's objects under the frame's own texture stages: what the mask must look
  // like, byte for byte (its black needs no second stage).
  bool leanSunMask = true;
  // False samples the mask's objects between two mip levels as the frame does; true takes the
  // nearest level, which moves the shafts by a level or two in a few pixels.
  bool sunMaskNearestMip = true;
  // False lets the mask's draws reach the whole mask: what it must look like, byte for byte. True
  // keeps them inside the sprite's rectangle, the only part that is not black whatever is drawn.
  bool clipSunMask = true;
  // The world archive, mapped once by LoadSceneData.
  media::ResourceBlob worldArchive;
  // Hears the end of every pass (measurements only; null in a normal run).
  FramePassObserver* passObserver = nullptr;

 private:
  void CutToNextShot() override;
  void PassDone(FramePass pass) {
    if (passObserver != nullptr) passObserver->PassDone(pass);
  }
};

// The process's one SceneApp, made by the first call.
SceneApp& Application();

}  // namespace scene
