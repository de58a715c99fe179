// The configuration and About dialogs' procedures, played through in-memory controls over a scripted
// adapter and a private registry file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "settings/LocalizationTable.h"
#include "settings/MemoryDialogs.h"
#include "settings/RegistrySettings.h"
#include "settings/SettingsDefaults.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::Mode;
using settings::MemoryDialog;
namespace idc = settings::idc;
namespace tb = settings::tb;

constexpr int kConfigTemplate = 2003;
constexpr int kAboutTemplate = 235;

// Kept at namespace level because RecordUrl is a free function with no object to hold them. SetUp
// empties the list, or addresses from one test would show up in the next.
std::vector<std::string> openedUrls;
bool RecordUrl(std::string_view url) {
  openedUrls.emplace_back(url);
  return true;
}

// The saver with a dense-grass setting of its own, as the scene keeps one.
class GrassApp : public apptest::RecordingApp {
 public:
  using RecordingApp::RecordingApp;
  // Sets the opposite of the starting value, so a test can tell that restoring the defaults
  // reached this hook. It adds nothing to calls, so a check on calls does not show whether it ran.
  void ResetExtraSettings() override { moreGrass = true; }
  void InitExtraDialogControls(settings::DialogControls& d) override {
    calls.push_back("InitExtraDialogControls");
    d.Check(idc::MoreGrass, moreGrass);
  }
  bool moreGrass = false;
};

// A typical test writes a record with Store, opens the dialog through Open with a script acting as
// the user, and compares what Stored or File then reads back from the private registry file.
class ConfigDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::LocalizationTable::Load(platform::BuiltInResources());
    openedUrls.clear();
    app_.registryPath = folder_.path + "/registry.reg";
    app_.dialogs = &dialogs_;
    app_.openUrl = &RecordUrl;
    // Modes in 32 and 16 bits; antialiasing with 2 and 4 samples, so the list is none, 2, 4.
    gfx::AdapterDescription a = gfx::TypicalAdapter(
        {Mode(640, 480), Mode(800, 600), Mode(1024, 768), Mode(800, 600, gfx::Format::R5G6B5)}, Mode(1024, 768));
    a.multiSampleTypes = {gfx::MultiSampleType::Samples2, gfx::MultiSampleType::Samples4};
    // Scripted keeps its own copy of the list, so the adapter must be complete by this line; later
    // changes to a would not reach the enumeration.
    app_.enumeration.factory = apptest::Scripted({a});
    ASSERT_EQ(app_.enumeration.Initialize(), 0);
  }
  void TearDown() override { gfx::SafeRelease(app_.enumeration.direct3D); }

  // Stores a record (and the grass flag) as a previous OK would have.
  void Store(const settings::SaverSettings& s) { settings::WriteSettingsToRegistry(s, app_.registryPath); }
  // The whole file as bytes, read from disk on each call. Comparing two of these catches a change
  // of any kind, not just one in the settings a test looks at. A missing file reads as empty.
  std::string File() const { return folder_.Read("registry.reg"); }
  uint32_t Stored(const char* name) const {
    platform::RegistryKey key;
    key.Create(app_.registryPath, settings::kSettingsKey, platform::RegAccess::Read);
    return settings::ReadDword(key, name);
  }
  // Opens the dialog with `user` playing it; returns the dialog's result.
  int Open(std::function<void(MemoryDialog&)> user) {
    // The script has to be registered before the dialog is shown, since showing it plays the
    // script and returns once the dialog has ended. The result is that of the first dialog in
    // shown: a nested About box comes after it, and a test that opens the dialog repeatedly must
    // clear shown or it gets the first result again. With nothing shown the answer is 0.
    dialogs_.Expect(kConfigTemplate, std::move(user));
    app_.ShowConfigurationDialog();
    return dialogs_.shown.empty() ? 0 : dialogs_.shown.front().result;
  }

  // Members are built in this order and destroyed in reverse. app_ takes a reference to boxes_ in
  // its constructor, so boxes_ must come before it, and the folder outlives the app that writes
  // into it.
  apptest::RecordingBoxes boxes_;
  apptest::TempFolder folder_;
  settings::MemoryDialogSystem dialogs_;
  GrassApp app_{boxes_};
};

// Windows-1252, as the table holds them.
const std::string kAboutButton = "\xDC" "ber...";

// The stored values differ from the defaults (volume 35 against 70, gamma 120 against 100), so
// controls left at the defaults would fail. Turning the desktop's settings off is what leaves the
// mode list enabled.
TEST_F(ConfigDialog, OpensWithTheTextsTheListsAndTheStoredSettings) {
  settings::SaverSettings stored = settings::DefaultSettings;
  stored.ShowFPS = 1;
  stored.MusicVolume = 35;
  stored.GammControl = 120;
  stored.UseDesktopSettings = 0;
  Store(stored);
  Open([&](MemoryDialog& d) {
    EXPECT_EQ(d.caption(), settings::ConfigurationTitle);
    EXPECT_EQ(d.caption(), "Lindmoos 3D Bildschirmschoner Konfiguration");
    EXPECT_EQ(d.Text(idc::VideoModeGroup), "Videomodus");
    EXPECT_EQ(d.Text(idc::AntialiasLabel), "Vollbild mit Antialias");
    EXPECT_EQ(d.Text(settings::IdCancel), "Abbrechen");
    EXPECT_EQ(d.Text(idc::About), kAboutButton);
    EXPECT_EQ(d.Text(idc::GammaLabel), "Gammakontrolle: 120%");
    EXPECT_EQ(d.ComboTexts(idc::AntialiasList), (std::vector<std::string>{"Kein", "2 Proben", "4 Proben"}));
    // The item data is the position 0, 1, 2 and not the sample count; position 2 is stored as FSAA
    // 4.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.ComboItemData(idc::AntialiasList, i), i) << i;
    EXPECT_EQ(d.SelectedText(idc::AntialiasList), "Kein");
    const std::vector<std::string> modes = d.ComboTexts(idc::ModeList);
    ASSERT_EQ(modes.size(), 4u);
    EXPECT_EQ(modes.front(), "640 x 480 32 bits");
    EXPECT_EQ(modes.back(), "1024 x 768 32 bits");
    EXPECT_EQ(d.SelectedText(idc::ModeList), "800 x 600 32 bits");
    // Each mode entry carries its mode's index, in the enumeration's order.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.ComboItemData(idc::ModeList, i), i) << i;
    EXPECT_TRUE(d.IsChecked(idc::ShowFps));
    EXPECT_TRUE(d.IsEnabled(idc::ModeList));
    EXPECT_EQ(d.TrackbarPosition(idc::VolumeSlider), 35);
    EXPECT_EQ(d.Control(idc::VolumeSlider)->minimum, 1);
    EXPECT_EQ(d.Control(idc::VolumeSlider)->maximum, 100);
    EXPECT_EQ(d.Control(idc::VolumeSlider)->pageSize, 10);
    EXPECT_EQ(d.Control(idc::GammaSlider)->minimum, 10);
    EXPECT_EQ(d.Control(idc::GammaSlider)->maximum, 200);
    EXPECT_EQ(d.Control(idc::GammaSlider)->pageSize, 1);
    EXPECT_TRUE(d.IsChecked(idc::Clock24h));
    EXPECT_FALSE(d.IsChecked(idc::Clock12h));
    d.PressEscape();
  });
  // The scene's hooks ran once each, and the dialog is forgotten once it has ended.
  EXPECT_EQ(app_.calls, (std::vector<std::string>{"ReadExtraSettings", "InitExtraDialogControls"}));
  EXPECT_EQ(app_.configDialog, nullptr);
}

// The Part's cases, each played from the stored settings it starts with to what OK stores.
TEST_F(ConfigDialog, EditsAsTheUserSeesThemAndOkStoresThem) {
  struct Case {
    const char* name;
    std::function<void(settings::SaverSettings&)> stored;
    std::function<void(MemoryDialog&)> user;  // ends with the values on screen, before OK
    // The raw numbers expected in the registry. On/off settings are kept as the flag plus one, so
    // 1 is off and 2 is on: music clicked off gives 1, effects clicked off and on again give 2.
    // Sizes, bit depth, volume, gamma and the sample count are plain numbers.
    std::vector<std::pair<const char*, uint32_t>> written;
  };
  const Case cases[] = {
      {"ShowTime off greys the clock style and on again brings back the remembered one",
       [](auto& s) { s.DigClock_24H = 0; },
       [](MemoryDialog& d) {
         EXPECT_TRUE(d.Click(idc::ShowTime));
         EXPECT_FALSE(d.IsEnabled(idc::Clock24h));
         EXPECT_FALSE(d.IsEnabled(idc::Clock12h));
         EXPECT_FALSE(d.Click(idc::Clock24h));  // grey: out of reach
         EXPECT_TRUE(d.Click(idc::ShowTime));
         EXPECT_TRUE(d.IsEnabled(idc::Clock24h));
         EXPECT_TRUE(d.IsChecked(idc::Clock12h));
         EXPECT_FALSE(d.IsChecked(idc::Clock24h));
       },
       {{"ShowTime", 2}, {"DigClock_24H", 1}}},
      {"a clock style picked with the radio buttons",
       [](auto&) {},
       [](MemoryDialog& d) {
         EXPECT_TRUE(d.Click(idc::Clock12h));
         EXPECT_FALSE(d.IsChecked(idc::Clock24h));
       },
       {{"DigClock_24H", 1}}},
      {"music and effects both off grey the volume; either one on brings it back",
       [](auto&) {},
       [](MemoryDialog& d) {
         EXPECT_TRUE(d.Click(idc::EnableMusic));
         EXPECT_TRUE(d.IsEnabled(idc::VolumeSlider));
         EXPECT_TRUE(d.Click(idc::EnableSfx));
         EXPECT_FALSE(d.IsEnabled(idc::VolumeSlider));
         EXPECT_FALSE(d.IsEnabled(idc::VolumeLabel));
         EXPECT_TRUE(d.Click(idc::EnableSfx));
         EXPECT_TRUE(d.IsEnabled(idc::VolumeSlider));
         EXPECT_TRUE(d.IsEnabled(idc::VolumeLabel));
       },
       {{"Music", 1}, {"SFX", 2}}},
      {"with the desktop's settings the mode list is grey but keeps and stores its mode",
       [](auto& s) {
         s.Width = 1024;
         s.Height = 768;
         s.UseDesktopSettings = 1;
       },
       [](MemoryDialog& d) {
         EXPECT_FALSE(d.IsEnabled(idc::ModeList));
         EXPECT_EQ(d.SelectedText(idc::ModeList), "1024 x 768 32 bits");
         // A grey list takes no choice, so OK must store the mode that was loaded, 1024 x 768, and
         // not entry 0, which is 640 x 480.
         EXPECT_FALSE(d.Choose(idc::ModeList, 0));
       },
       {{"UseDesktopSettings", 2}, {"Width", 1024}, {"Height", 768}, {"BitCount", 32}}},
      {"the gamma slider at 200 shows and stores 200",
       [](auto&) {},
       [](MemoryDialog& d) {
         EXPECT_TRUE(d.Slide(idc::GammaSlider, 200, {tb::ThumbTrack, tb::ThumbPosition, tb::EndTrack}));
         EXPECT_EQ(d.Text(idc::GammaLabel), "Gammakontrolle: 200%");
       },
       {{"GmCntrl", 200}}},
      {"the last antialiasing entry of none, 2 and 4 samples stores 4",
       [](auto&) {},
       [](MemoryDialog& d) { EXPECT_TRUE(d.Choose(idc::AntialiasList, 2)); },
       {{"FSAA", 4}}},
      {"a display mode picked after the antialiasing keeps the antialiasing",
       [](auto& s) { s.UseDesktopSettings = 0; },
       [](MemoryDialog& d) {
         EXPECT_TRUE(d.Choose(idc::AntialiasList, 1));
         // Entry 3 is the largest mode. It is chosen second, so a mode change that put the
         // antialiasing back to none would be caught.
         EXPECT_TRUE(d.Choose(idc::ModeList, 3));
         EXPECT_EQ(d.SelectedText(idc::AntialiasList), "2 Proben");
       },
       {{"FSAA", 2}, {"Width", 1024}, {"Height", 768}}},
      {"a 16-bit mode stores 16 bits",
       [](auto& s) { s.UseDesktopSettings = 0; },
       [](MemoryDialog& d) {
         const std::vector<std::string> modes = d.ComboTexts(idc::ModeList);
         // Two entries share the size 800 x 600, so the 16-bit one is looked up by its text
         // instead of by an assumed position. If the text were missing, the index would be 4, one
         // past the last entry.
         const int index = int(std::find(modes.begin(), modes.end(), "800 x 600 16 bits") - modes.begin());
         EXPECT_TRUE(d.Choose(idc::ModeList, index));
       },
       {{"Width", 800}, {"Height", 600}, {"BitCount", 16}}},
      {"a stored mode that matches nothing is replaced by the one selected",
       [](auto& s) {
         // No mode is 1234 x 567, so the enumeration keeps its current choice, mode 0, which the
         // loop below sets before each case. In size order that is 640 x 480, and OK writes it
         // over the stored size.
         s.Width = 1234;
         s.Height = 567;
       },
       [](MemoryDialog& d) { EXPECT_EQ(d.SelectedText(idc::ModeList), "640 x 480 32 bits"); },
       {{"Width", 640}, {"Height", 480}}},
      {"a stored antialiasing type the device lacks is replaced by none",
       [](auto& s) { s.FSAA = 3; },
       [](MemoryDialog& d) { EXPECT_EQ(d.SelectedText(idc::AntialiasList), "Kein"); },
       {{"FSAA", 0}}},
      {"the volume moved with the keys is the volume stored",
       [](auto&) {},
       [](MemoryDialog& d) { EXPECT_TRUE(d.Slide(idc::VolumeSlider, 40, {tb::LineUp, tb::EndTrack})); },
       {{"MusicVolume", 40}}},
      {"the volume dragged",
       [](auto&) {},
       [](MemoryDialog& d) { EXPECT_TRUE(d.Slide(idc::VolumeSlider, 90, {tb::ThumbTrack})); },
       {{"MusicVolume", 90}}},
      {"the check boxes toggle their settings",
       [](auto&) {},
       [](MemoryDialog& d) {
         EXPECT_TRUE(d.Click(idc::ShowFps));
         EXPECT_TRUE(d.Click(idc::ExitOnMouseMove));
         EXPECT_TRUE(d.Click(idc::UseDesktopSettings));
         EXPECT_TRUE(d.IsEnabled(idc::ModeList));
       },
       {{"ShowFPS", 2}, {"ExitOnMouseMove", 2}, {"UseDesktopSettings", 1}}},
  };
  for (const Case& c : cases) {
    std::remove(app_.registryPath.c_str());
    // Open answers with the first dialog in shown, which would otherwise still be the first
    // case's.
    dialogs_.shown.clear();
    // Each case starts as a new process does: defaults in use, the enumeration's first choice.
    app_.settings = settings::DefaultSettings;
    // The enumeration lives as long as the fixture. A mode picked by the case before would still
    // stand, and the case without a matching mode would not end at 640 x 480.
    app_.enumeration.CurrentDevice().currentMode = 0;
    app_.enumeration.CurrentDevice().multiSampleType = gfx::MultiSampleType::None;
    settings::SaverSettings stored = settings::DefaultSettings;
    // Set before the case's own change, which may overrule it: the first case puts it back to 0 to
    // start with the 12-hour clock.
    stored.DigClock_24H = 1;
    c.stored(stored);
    Store(stored);
    const int result = Open([&](MemoryDialog& d) {
      c.user(d);
      d.Click(settings::IdOk);
    });
    EXPECT_EQ(result, settings::IdOk) << c.name;
    for (const auto& [name, value] : c.written) EXPECT_EQ(Stored(name), value) << c.name << ": " << name;
  }
}

TEST_F(ConfigDialog, RestoreDefaultsReturnsEveryControlAndWritesNothing) {
  // Each field set below differs from its default, so a control that the restore left out would
  // still show the stored value and fail.
  settings::SaverSettings stored = settings::DefaultSettings;
  stored.ShowFPS = 1;
  stored.ShowTime = 0;
  stored.Music = 0;
  stored.MusicVolume = 30;
  stored.GammControl = 150;
  stored.Width = 1024;
  stored.Height = 768;
  stored.FSAA = 4;
  stored.UseDesktopSettings = 0;
  stored.DigClock_24H = 0;
  stored.ExitOnMouseMove = 1;
  Store(stored);
  const std::string before = File();
  Open([&](MemoryDialog& d) {
    EXPECT_EQ(d.SelectedText(idc::AntialiasList), "4 Proben");
    // Cleared after the dialog has opened, so only the restore can turn it on again.
    app_.moreGrass = false;
    EXPECT_TRUE(d.Click(idc::RestoreDefaults));
    EXPECT_EQ(d.TrackbarPosition(idc::VolumeSlider), 70);
    EXPECT_EQ(d.TrackbarPosition(idc::GammaSlider), 100);
    EXPECT_EQ(d.Text(idc::GammaLabel), "Gammakontrolle: 100%");
    EXPECT_EQ(d.SelectedText(idc::ModeList), "800 x 600 32 bits");
    EXPECT_FALSE(d.IsEnabled(idc::ModeList));
    EXPECT_EQ(d.SelectedText(idc::AntialiasList), "Kein");
    EXPECT_TRUE(d.IsChecked(idc::Clock24h));
    EXPECT_FALSE(d.IsChecked(idc::Clock12h));
    EXPECT_TRUE(d.IsEnabled(idc::Clock24h));
    EXPECT_FALSE(d.IsChecked(idc::ShowFps));
    EXPECT_TRUE(d.IsChecked(idc::ShowTime));
    EXPECT_TRUE(d.IsChecked(idc::EnableMusic));
    EXPECT_TRUE(d.IsEnabled(idc::VolumeSlider));
    EXPECT_FALSE(d.IsChecked(idc::ExitOnMouseMove));
    EXPECT_TRUE(app_.moreGrass);
    // Compared while the dialog is still open, so a write made by the restore itself shows up
    // here; one made on leaving shows up in the check after the dialog.
    EXPECT_EQ(File(), before);
    d.PressEscape();
  });
  EXPECT_EQ(File(), before);
}

TEST_F(ConfigDialog, CancelAndEscWriteNothing) {
  settings::SaverSettings stored = settings::DefaultSettings;
  stored.MusicVolume = 55;
  Store(stored);
  const std::string before = File();
  const std::function<void(MemoryDialog&)> endings[] = {
      [](MemoryDialog& d) { d.Click(settings::IdCancel); },
      [](MemoryDialog& d) { d.PressEscape(); },
  };
  for (const auto& end : endings) {
    dialogs_.shown.clear();
    const int result = Open([&](MemoryDialog& d) {
      d.Click(idc::ShowFps);
      d.Slide(idc::VolumeSlider, 99, {tb::ThumbTrack});
      d.Click(idc::RestoreDefaults);
      end(d);
    });
    EXPECT_EQ(result, settings::IdCancel);
    EXPECT_EQ(File(), before);
  }
}

// A file the store refuses to edit (here a UTF-16 export) is left as it was, the user is told why, and
// the dialog stays open so that Cancel still ends it.
TEST_F(ConfigDialog, ARefusedSaveSaysWhyAndKeepsTheDialogOpen) {
  // The length is given because the text holds zero bytes: built from the pointer alone, the
  // string would stop after three characters. It counts 2 bytes of byte order mark, 7 letters of 2
  // bytes each, and 4 bytes for the line end, 20 in all.
  const std::string utf16("\xFF\xFEW\0i\0n\0d\0o\0w\0s\0\r\0\n\0", 20);
  {
    // The inner block closes the stream, so the bytes are on disk before the dialog opens the
    // file.
    std::ofstream out(app_.registryPath, std::ios::binary);
    out << utf16;
  }
  const int result = Open([&](MemoryDialog& d) {
    d.Click(idc::ShowFps);
    d.Click(settings::IdOk);
    d.Click(settings::IdCancel);
  });
  EXPECT_EQ(result, settings::IdCancel);
  EXPECT_EQ(File(), utf16);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_NE(boxes_.boxes[0].find("UTF-16"), std::string::npos) << boxes_.boxes[0];
  // RecordingBoxes puts the caption and a colon before the text. Searching backwards from position
  // 0 can match only at the very start, so this is a check of the caption.
  EXPECT_EQ(boxes_.boxes[0].rfind(settings::ConfigurationTitle + ": ", 0), 0u) << boxes_.boxes[0];
}

TEST_F(ConfigDialog, WithoutEffectsTheEffectsBoxIsHiddenAndOff) {
  app_.effectsAvailable = 0;
  Open([&](MemoryDialog& d) {
    EXPECT_FALSE(d.IsShown(idc::EnableSfx));
    EXPECT_FALSE(d.Click(idc::EnableSfx));
    d.Click(settings::IdOk);
  });
  // As in the cases above, 1 is off. The hidden box took no click, so the off state does not come
  // from the user.
  EXPECT_EQ(Stored("SFX"), 1u);
}

TEST_F(ConfigDialog, AboutBoxIsOwnedByTheDialogAndTheWebButtonOpensTheAddress) {
  // Registered before the configuration dialog opens, because the About box is shown from inside
  // that dialog's script, during the click on About.
  dialogs_.Expect(kAboutTemplate, [](MemoryDialog& about) {
    // The literal is split because a hex escape takes in the hex digits that follow it: in one
    // piece, the b and the e would be read as part of the escape.
    EXPECT_EQ(about.caption(), "\xDC" "ber");
    EXPECT_EQ(about.Text(settings::IdOk), "OK");
    for (int i = 0; i < idc::AboutLineCount; ++i)
      EXPECT_EQ(about.Text(idc::AboutFirstLine + i), settings::AboutLines[size_t(i)]) << i;
    EXPECT_EQ(about.Text(idc::AboutFirstLine), "Lindmoos 3D Bildschirmschoner");
    about.PressEscape();
  });
  MemoryDialog* config = nullptr;
  Open([&](MemoryDialog& d) {
    config = &d;
    EXPECT_TRUE(d.Click(idc::About));
    EXPECT_TRUE(d.Click(idc::Visit));
    d.PressEscape();
  });
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[1].templateId, kAboutTemplate);
  EXPECT_EQ(dialogs_.shown[1].owner, config);
  EXPECT_EQ(dialogs_.shown[1].result, settings::IdCancel);
  EXPECT_EQ(openedUrls, (std::vector<std::string>{settings::WebSiteUrl}));
  EXPECT_EQ(settings::WebSiteUrl.substr(0, 7), "http://");
}

TEST(AboutDialogProc, OkEndsWithOneAndOtherCommandsAreNotHandled) {
  // There is no fixture here to load the texts, so the test does it before building the dialog.
  settings::LocalizationTable::Load(platform::BuiltInResources());
  MemoryDialog about(settings::AboutTemplate(), &settings::AboutDialogProc);
  EXPECT_EQ(about.Send(settings::wm::InitDialog, 0, 0), 1);  // the dialog manager gives the focus
  EXPECT_EQ(about.Send(settings::wm::Command, 1125, 0), 0);
  EXPECT_FALSE(about.ended());
  EXPECT_TRUE(about.Click(settings::IdOk));
  EXPECT_TRUE(about.ended());
  EXPECT_EQ(about.result(), settings::IdOk);
}

TEST(AboutDialogProc, AShortAboutTextLeavesTheLastLinesEmpty) {
  // The text is cut at the percent signs. Three parts fill the first three of the seven strings
  // and leave the other four empty.
  const std::array<std::string, 7> lines = settings::SplitAboutText("one%two%three");
  const std::array<std::string, 7> saved = settings::AboutLines;
  settings::AboutLines = lines;
  MemoryDialog about(settings::AboutTemplate(), &settings::AboutDialogProc);
  about.Send(settings::wm::InitDialog, 0, 0);
  // AboutLines is shared with the other tests, so it is put back before the checks can fail. That
  // is early enough because InitDialog has already put the lines into the controls.
  settings::AboutLines = saved;
  EXPECT_EQ(about.Text(idc::AboutFirstLine + 2), "three");
  for (int i = 3; i < idc::AboutLineCount; ++i) EXPECT_EQ(about.Text(idc::AboutFirstLine + i), "") << i;
}

TEST_F(ConfigDialog, LogsEachStepOfOpeningAndSaving) {
  app_.log.enabled = true;
  app_.log.Open((folder_.path + "/Config_Log.txt").c_str());
  Open([](MemoryDialog& d) { d.Click(settings::IdOk); });
  EXPECT_FALSE(app_.log.isOpen);
  const std::string log = folder_.Read("Config_Log.txt");
  // One string of six lines, so find needs them in this order with nothing in between. The write
  // comes last because the script clicks OK only once the dialog is up.
  const std::string steps =
      "Read settings from reg complete.\r\nVideo mode controls init complete.\r\n"
      "Dialog controls init complete.\r\nDef Dialog controls init complete.\r\n"
      "Create Config Window complete.\r\nWrite settings to reg complete.\r\n";
  EXPECT_NE(log.find(steps), std::string::npos) << log;
}

}  // namespace
