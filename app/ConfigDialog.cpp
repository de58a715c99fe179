// The configuration dialog of configure mode: the settings in use edited in place, the registry read
// when the dialog opens and written only by OK.
#include <cassert>
#include <string>

#include "app/ScreenSaverApp.h"
#include "platform/MessageBox.h"
#include "settings/LocalizationTable.h"
#include "settings/RegistrySettings.h"

namespace app {

namespace {

using settings::DialogControls;
using settings::LocalizationTable;
namespace idc = settings::idc;

// A message box does not wrap its text, and a refusal names a whole path: break it between words.
std::string WrapForBox(const std::string& text) {
  // Each break overwrites one space, so the text keeps its length. With spaces at 60 and 70, the
  // test first passes at i = 64: position 60 becomes the line break and the next line counts from
  // 61. A word longer than the width is never cut; its line runs on to the next space and breaks
  // there.
  constexpr size_t kWidth = 64;
  std::string out = text;
  size_t lineStart = 0;
  size_t lastSpace = std::string::npos;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == ' ') lastSpace = i;
    if (i - lineStart >= kWidth && lastSpace != std::string::npos && lastSpace > lineStart) {
      out[lastSpace] = '\n';
      lineStart = lastSpace + 1;
      lastSpace = std::string::npos;
    }
  }
  return out;
}

// The captions that are one text of the table each.
struct DialogText {
  int id;
  const char* key;
};
// The gamma label and the About button are missing here because their captions are put together
// from parts; ApplyDialogTexts sets those two after its loop.
constexpr DialogText kDialogTexts[] = {
    {idc::VideoModeGroup, "video_mode_selection"},
    {idc::SoundGroup, "sound_control"},
    {idc::MiscGroup, "misc_options"},
    {idc::UseDesktopSettings, "use_desktop_settings"},
    {idc::VolumeLabel, "master_volume:"},
    {idc::EnableMusic, "enable_music"},
    {idc::EnableSfx, "enable_sfx"},
    {idc::ShowFps, "show_fps"},
    {idc::ShowTime, "show_time"},
    {idc::ExitOnMouseMove, "exit_on_mouse_move"},
    {idc::ProductsGroup, "products"},
    {idc::Visit, "visit..."},
    {idc::RestoreDefaults, "restore_defaults"},
    {settings::IdOk, "ok"},
    {settings::IdCancel, "cancel"},
    {idc::VisitLabel, "visit_our_official_web-site_for_more_great_3d_screensavers"},
    {idc::GraphicsGroup, "graphics"},
    {idc::AntialiasLabel, "fullscreen_antialiasing"},
    {idc::Clock24h, "24h_style"},
    {idc::Clock12h, "12h_style"},
};

// The percent sign and the number are added outside the table, so a value of 100 gives the table's
// text followed by " 100%".
std::string GammaText(int percent) {
  return LocalizationTable::Text("gamma_control:") + " " + std::to_string(percent) + "%";
}

// Any non-zero flag counts as on, so a stored 5 goes to 0 first and only then to 1.
int32_t Toggled(int32_t flag) { return flag == 0 ? 1 : 0; }

}  // namespace

// The dialog takes a plain function with no object attached, so messages find their way to the
// application through CurrentApp. With no application the answer is 0, meaning not handled.
intptr_t ConfigDialogProc(DialogControls& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return CurrentApp != nullptr ? CurrentApp->HandleDialogMessage(dialog, message, wParam, lParam) : 0;
}

// The pointer is cleared again after the dialog returns, so that an end by some route other than
// OK or Cancel leaves no dangling configDialog.
void ScreenSaverApp::ShowConfigurationDialog() {
  if (dialogs == nullptr) return;
  dialogs->DialogBox(settings::ConfigurationTemplate(), nullptr, &ConfigDialogProc);
  configDialog = nullptr;
}

// Makes the settings agree with what the device really offers. It reads the selected* fields, so
// SelectMode or RefreshSelection has to run first. BitCount comes out as 16 or 32 only, the same
// count SelectMode compares with, and FSAA is the type's own number, not its place in the list.
void ScreenSaverApp::CopySelectionToSettings() {
  settings.Width = enumeration.selectedWidth;
  settings.Height = enumeration.selectedHeight;
  settings.BitCount = ModeBits(enumeration.selectedFormat);
  settings.FSAA = int32_t(enumeration.selectedMultiSample);
}

void ScreenSaverApp::ApplyDialogTexts(DialogControls& d) {
  d.SetCaption(settings::ConfigurationTitle);
  for (const DialogText& t : kDialogTexts) d.SetText(t.id, LocalizationTable::Text(t.key));
  // The 100 only fills the label for now; SetControlsFromSettings writes the real value over it.
  d.SetText(idc::GammaLabel, GammaText(100));
  d.SetText(idc::About, LocalizationTable::Text("about") + "...");
}

// Brings the controls in line with the settings, both when the dialog opens and after the defaults
// are restored. The mode and antialiasing lists are not filled here; FillDialogLists does that
// beforehand.
void ScreenSaverApp::SetControlsFromSettings(DialogControls& d) {
  ApplyDialogTexts(d);
  d.Check(idc::ShowFps, settings.ShowFPS != 0);
  d.Check(idc::ShowTime, settings.ShowTime != 0);
  // Only the value 1 means the 24-hour clock. The two tests are opposites, so exactly one of the
  // buttons is checked whatever number was stored.
  d.Check(idc::Clock24h, settings.DigClock_24H == 1);
  d.Check(idc::Clock12h, settings.DigClock_24H != 1);
  d.Enable(idc::Clock24h, settings.ShowTime != 0);
  d.Enable(idc::Clock12h, settings.ShowTime != 0);
  d.Check(idc::ExitOnMouseMove, settings.ExitOnMouseMove != 0);
  // The upper end has to stay below 256, since the scroll handler keeps the position in a single
  // byte.
  d.TrackbarSetRange(idc::GammaSlider, 10, 200, true);
  d.TrackbarSetPosition(idc::GammaSlider, settings.GammControl, true);
  d.TrackbarSetPageSize(idc::GammaSlider, 1);
  d.SetText(idc::GammaLabel, GammaText(settings.GammControl));
  d.Check(idc::EnableSfx, settings.SFX != 0);
  // Without effects the setting itself is cleared, not just its box hidden. This has to come
  // before the volume test below, or an invisible option could keep the slider enabled; it also
  // means OK passes on SFX as 0.
  if (effectsAvailable == 0) {
    settings.SFX = 0;
    d.Show(idc::EnableSfx, false);
  }
  d.Check(idc::EnableMusic, settings.Music != 0);
  d.Check(idc::UseDesktopSettings, settings.UseDesktopSettings != 0);
  d.Enable(idc::ModeList, settings.UseDesktopSettings == 0);
  d.TrackbarSetRange(idc::VolumeSlider, 1, 100, true);
  d.TrackbarSetPosition(idc::VolumeSlider, settings.MusicVolume, true);
  d.TrackbarSetPageSize(idc::VolumeSlider, 10);
  const bool sound = settings.Music != 0 || settings.SFX != 0;
  d.Enable(idc::VolumeSlider, sound);
  d.Enable(idc::VolumeLabel, sound);
}

// Opening, scrolling and commands each change the settings in memory first and then the controls.
// OK, Cancel and a list notification without a selection return 1 at once; everything else ends in
// ExtraDialogProc, whose result is returned.
intptr_t ScreenSaverApp::HandleDialogMessage(DialogControls& d, uint32_t message, uintptr_t wParam,
                                             intptr_t lParam) {
  namespace wm = settings::wm;
  namespace tb = settings::tb;
  // One slider serves music and effects, so it is disabled only when both are off.
  auto enableVolume = [&] {
    const bool sound = settings.Music != 0 || settings.SFX != 0;
    d.Enable(idc::VolumeLabel, sound);
    d.Enable(idc::VolumeSlider, sound);
  };

  if (message == wm::InitDialog) {
    configDialog = &d;
    d.SetCaption(settings::ConfigurationTitle);
    settings::ReadSettingsFromRegistry(settings, registryPath);
    ResetExtraSettings();
    ReadExtraSettings();
    log.Write("Read settings from reg complete.");
    // The order matters from here on. SelectMode looks for the stored mode, and the copy then
    // replaces values the device does not have: if 1024 x 768 at 32 bits is not in its list, the
    // settings take over the mode that was already current. The lists and controls are filled last
    // because they show the result.
    enumeration.SelectMode(settings.Width, settings.Height, settings.BitCount, settings.FSAA);
    CopySelectionToSettings();
    enumeration.FillDialogLists(d);
    log.Write("Video mode controls init complete.");
    InitExtraDialogControls(d);
    log.Write("Dialog controls init complete.");
    SetControlsFromSettings(d);
    log.Write("Def Dialog controls init complete.");
    log.Write("Create Config Window complete.");
  }

  if (message == wm::HScroll) {
    // The sender is not examined: both sliders are read. The volume follows every move that ends
    // (a key, a page click, a released drag) as well as dragging, so what it shows is what OK stores.
    const uint16_t code = settings::LowWord(wParam);
    const bool moved = code == tb::PageUp || code == tb::PageDown || code == tb::ThumbPosition ||
                       code == tb::ThumbTrack || code == tb::EndTrack;
    if (moved) {
      settings.MusicVolume = d.TrackbarPosition(idc::VolumeSlider);
      // The slider's range of 10 to 200 fits a byte, so the mask loses nothing.
      settings.GammControl = uint8_t(d.TrackbarPosition(idc::GammaSlider) & 0xFF);
      d.SetText(idc::GammaLabel, GammaText(settings.GammControl));
    }
  }

  if (message == wm::Command) {
    // The low word is the control and the high word the notification. The buttons are matched by
    // control alone; only the lists further down look at the notification.
    const int id = settings::LowWord(wParam);
    if (id == idc::ShowFps) {
      // The setting decides and the box follows it: the flag is flipped, then the check mark is
      // set from it.
      settings.ShowFPS = Toggled(settings.ShowFPS);
      d.Check(idc::ShowFps, settings.ShowFPS != 0);
    }
    if (id == idc::ShowTime) {
      settings.ShowTime = Toggled(settings.ShowTime);
      d.Check(idc::ShowTime, settings.ShowTime != 0);
      d.Enable(idc::Clock24h, settings.ShowTime != 0);
      d.Enable(idc::Clock12h, settings.ShowTime != 0);
    }
    if (id == idc::Clock24h) {
      settings.DigClock_24H = 1;
      d.Check(idc::Clock24h, true);
      d.Check(idc::Clock12h, false);
    }
    if (id == idc::Clock12h) {
      settings.DigClock_24H = 0;
      d.Check(idc::Clock24h, false);
      d.Check(idc::Clock12h, true);
    }
    if (id == idc::ExitOnMouseMove) {
      settings.ExitOnMouseMove = Toggled(settings.ExitOnMouseMove);
      d.Check(idc::ExitOnMouseMove, settings.ExitOnMouseMove != 0);
    }
    if (id == idc::EnableSfx) {
      settings.SFX = Toggled(settings.SFX);
      d.Check(idc::EnableSfx, settings.SFX != 0);
      enableVolume();
    }
    if (id == idc::EnableMusic) {
      settings.Music = Toggled(settings.Music);
      d.Check(idc::EnableMusic, settings.Music != 0);
      enableVolume();
    }
    if (id == idc::UseDesktopSettings) {
      settings.UseDesktopSettings = Toggled(settings.UseDesktopSettings);
      d.Check(idc::UseDesktopSettings, settings.UseDesktopSettings != 0);
      d.Enable(idc::ModeList, settings.UseDesktopSettings == 0);
    }
    if (id == idc::About && dialogs != nullptr) settings::ShowAboutDialog(*dialogs, configDialog);
    if (id == idc::RestoreDefaults) {
      // The same steps as on opening, with the defaults in place of the registry. Default values
      // the device lacks are corrected by SelectMode and the copy. Nothing is stored until OK.
      ResetExtraSettings();
      settings = settings::DefaultSettings;
      enumeration.SelectMode(settings.Width, settings.Height, settings.BitCount, settings.FSAA);
      CopySelectionToSettings();
      enumeration.FillDialogLists(d);
      InitExtraDialogControls(d);
      SetControlsFromSettings(d);
    }
    if (id == idc::Visit) settings::OpenWebSite(openUrl);
    if (id == settings::IdOk) {
      // A file the store will not touch keeps the dialog open: the user reads why and can still cancel,
      // and nothing else is written behind the refusal.
      const platform::RegistryStatus saved = settings::WriteSettingsToRegistry(settings, registryPath);
      if (!saved.ok()) {
        log.Write(saved.message);
        platform::ShowMessageBox(*boxes, 0, WrapForBox(saved.message), settings::ConfigurationTitle,
                                 platform::MessageBoxFlags::IconError);
        // The log and configDialog are left as they are, because the dialog is still running and a
        // later OK or Cancel closes them.
        return 1;
      }
      WriteExtraSettings();
      log.Write("Write settings to reg complete.");
      log.Close();
      configDialog = nullptr;
      d.EndDialog(settings::IdOk);
      return 1;
    }
    if (id == settings::IdCancel) {
      log.Close();
      configDialog = nullptr;
      d.EndDialog(settings::IdCancel);
      return 1;
    }

    if (settings::HighWord(wParam) == settings::CbnSelEndOk) {
      const int index = d.ComboSelection(id);
      if (index == -1) return 1;
      // The entry's data identifies the choice, not its position, so the list may show its entries
      // in any order.
      const intptr_t data = d.ComboItemData(id, index);
      DeviceInfo& device = enumeration.CurrentDevice();
      if (id == idc::ModeList) {
        assert(data >= 0 && data < device.modeCount);
        device.currentMode = int(data);
        enumeration.RefreshSelection();
        // A mode pick may change only width, height and bit depth. CopySelectionToSettings writes
        // FSAA as well, so the value is put back afterwards.
        const int32_t fsaa = settings.FSAA;
        CopySelectionToSettings();
        settings.FSAA = fsaa;
      }
      if (id == idc::AntialiasList) {
        // Turns the entry's place among the supported types back into a type. If none, 2 and 4
        // samples are supported, a pick of 2 passes k = 0 and k = 1, skips k = 2 and stops at k =
        // 3, which is 4 samples.
        int supported = 0;
        for (int k = 0; k < kMultiSampleListSize; ++k) {
          if (device.multiSampleSupported[size_t(k)] == 0) continue;
          if (supported == data) {
            device.multiSampleType = MultiSampleListEntry(k);
            break;
          }
          ++supported;
        }
        enumeration.RefreshSelection();
        settings.FSAA = int32_t(enumeration.selectedMultiSample);
      }
    }
  }

  return ExtraDialogProc(d, message, wParam, lParam);
}

}  // namespace app
