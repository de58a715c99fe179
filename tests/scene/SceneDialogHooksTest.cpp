// The scene's dense-grass option in the configuration dialog: read with the other settings, changed
// by a command for its check box, put back by Restore Defaults, and written by OK.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Resources.h"
#include "scene/SceneApp.h"
#include "settings/MemoryDialogs.h"
#include "settings/RegistrySettings.h"
#include "settings/SettingsDefaults.h"
#include "tests/app/AppFixture.h"

namespace {

namespace idc = settings::idc;

// The option is stored as 1 for off and 2 for on, as the steps below show, so the raw number is
// compared and not a truth value.
uint32_t StoredGrass(const std::string& file) {
  platform::RegistryKey key;
  key.Create(file, settings::kSettingsKey, platform::RegAccess::Read);
  return settings::ReadDword(key, "UseMoreGrass");
}

TEST(SceneDialogHooks, GrassFollowsItsCommandAndRestoreDefaultsAndOkStoresIt) {
  apptest::RecordingBoxes boxes;
  apptest::TempFolder folder;
  auto app = std::make_unique<scene::SceneApp>(boxes);
  app->resources = &platform::BuiltInResources();
  app->registryPath = folder.path + "/registry.reg";
  app->enumeration.factory = apptest::Scripted({gfx::TypicalAdapter({apptest::Mode(800, 600)}, apptest::Mode(800, 600))});
  ASSERT_EQ(app->enumeration.Initialize(), 0);
  settings::MemoryDialogSystem dialogs;
  app->dialogs = &dialogs;
  // The stored value written next is off, the opposite of this default, so the first step can tell
  // a setting that was read from one left at its default.
  ASSERT_TRUE(settings::UseMoreGrassDefault);
  {
    platform::RegistryKey key;
    key.Create(app->registryPath, settings::kSettingsKey, platform::RegAccess::Write);
    settings::WriteFlag(key, "UseMoreGrass", false);
  }
  const uintptr_t grassCommand = settings::MakeWParam(idc::MoreGrass, settings::BnClicked);
  struct Step {
    const char* what;
    bool restore;
    int commands;
    uint32_t stored;
  };
  // The steps share one registry file and depend on their order: each dialog starts from what the
  // previous OK stored, so the value goes 1, 2, 2, 2.
  const Step steps[] = {
      {"the stored value read and kept", false, 0, 1},
      {"one command turns it on", false, 1, 2},
      {"two commands leave it as read", false, 2, 2},
      {"restore defaults puts back the default", true, 0, 2},
  };
  for (const Step& s : steps) {
    // The script has to be registered before ShowConfigurationDialog, which runs it.
    dialogs.Expect(2003, [&](settings::MemoryDialog& d) {
      if (s.restore) {
        // The previous step left the option on, so it is turned off by hand first; otherwise the
        // expected 2 would appear even if Restore Defaults did nothing.
        app->useMoreGrass = false;
        d.Click(settings::idc::RestoreDefaults);
      }
      for (int i = 0; i < s.commands; ++i) EXPECT_EQ(d.Send(settings::wm::Command, grassCommand, 0), 0);
      d.Click(settings::IdOk);
    });
    app->ShowConfigurationDialog();
    EXPECT_EQ(StoredGrass(app->registryPath), s.stored) << s.what;
  }
  gfx::SafeRelease(app->enumeration.direct3D);
}

}  // namespace
