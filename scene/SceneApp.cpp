#include "scene/SceneApp.h"

#include "settings/RegistrySettings.h"
#include "settings/SettingsDefaults.h"

namespace scene {

namespace {

// The one application object; main reaches it through Application(), which also keeps the linker
// from dropping it out of the static library.
SceneApp theApp;

}  // namespace

SceneApp& Application() { return theApp; }

void SceneApp::SetDefaults() {
  overlayColor = {255, 255, 255};
  glyphHeight = 0.06375f;
  glyphWidth = 0.047f;
  glyphAdvance = 0.79f;
  clockX = 0.69f;
  clockY = 0.92f;
  fpsX = 0.01f;
  fpsY = 0.01f;
  effectsAvailable = 1;
  logEnabled = false;
  useMoreGrass = settings::UseMoreGrassDefault;
}

void SceneApp::ReadExtraSettings() {
  platform::RegistryKey key;
  if (key.Create(registryPath, settings::kSettingsKey, platform::RegAccess::Read) != platform::kRegSuccess) return;
  settings::ReadFlag(key, "UseMoreGrass", &useMoreGrass);
  key.Close();
}

void SceneApp::WriteExtraSettings() {
  platform::RegistryKey key;
  if (key.Create(registryPath, settings::kSettingsKey, platform::RegAccess::Write) != platform::kRegSuccess) return;
  settings::WriteFlag(key, "UseMoreGrass", useMoreGrass);
  key.Flush();
  key.Close();
}

void SceneApp::ResetExtraSettings() { useMoreGrass = settings::UseMoreGrassDefault; }

}  // namespace scene
