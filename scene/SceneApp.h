// SceneApp: the one application object of the program, the forest scene on top of the saver framework.
//
// It fills the framework's hooks; the framework owns windows, device, loop and log. The object is a
// global with static storage (Application() returns it), constructed before main: the framework's
// constructor loads the default settings first, then the members here start at their defaults.
// Its own setting, UseMoreGrass, lives beside the framework's settings in the registry.
#pragma once

#include "app/ScreenSaverApp.h"

namespace scene {

class SceneApp : public app::ScreenSaverApp {
 public:
  void SetDefaults() override;
  void ReadExtraSettings() override;
  void WriteExtraSettings() override;
  void ResetExtraSettings() override;

  bool useMoreGrass = true;
};

// The process's one SceneApp.
SceneApp& Application();

}  // namespace scene
