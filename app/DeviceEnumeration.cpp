/*
 * Reduces what the graphics object reports to a table of adapters, each with the distinct
 * full-screen modes its hardware device can render, and keeps one choice in that table. The choice
 * itself is currentMode and multiSampleType in the current DeviceInfo; SelectMode and the dialog
 * change those, and RefreshSelection then publishes them in the selected* fields. Multisample and
 * depth support is pooled over all usable formats of an adapter, so a listed type need not work
 * with the chosen mode, and device set-up checks the pair again. Apart from RefreshSelection, the
 * methods that read the choice need a list with at least one adapter.
 */
#include "app/DeviceEnumeration.h"

#include <algorithm>

#include <cstdio>
#include <string>

#include "app/LogFile.h"
#include "platform/MessageBox.h"
#include "settings/LocalizationTable.h"

namespace app {

namespace {

// Below the 150 entries of DeviceInfo::modes, so the modes kept for an adapter fit there.
constexpr int kMaxCollectedModes = 100;
constexpr int kMaxFormats = 20;

}  // namespace

// The line breaks belong to the texts, as the message box does not wrap. The results are string
// literals, so nobody frees them, and an unlisted code gets the generic text.
const char* ErrorText(gfx::HResult code) {
  switch (uint32_t(code)) {
    case 0x82000001u:
      return "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
             "correctly installed on your\nsystem.";
    case 0x82000003u:
      return "Could not find any compatible Direct3D\ndevices.";
    case 0x82000004u:
      return "This program cannot run in a desktop\nwindow with the current display settings.\nPlease change "
             "your desktop settings to a\n16- or 32-bit display mode and re-run this\nprogram.";
    case 0x82000005u:
      return "No hardware-accelerated Direct3D devices\nwere found.";
    case 0x82000006u:
      return "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.";
    case 0x82000007u:
      return "Your Direct3D hardware accelerator cannot\nrender into a window.";
    case 0x82000008u:
      return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
             "settings.";
    case 0x82000009u:
      return "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator "
             "with the current desktop display\nsettings.";
    case 0x8200000Au:
      return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up.";
    case 0x8200000Bu:
      return "Could not load required media.";
    case 0x8200000Cu:
      return "Could not reset the Direct3D device.";
    case 0x8007000Eu:
      return "Not enough memory.";
    case 0x8876017Cu:
      return "Not enough video memory.";
    default:
      return "Generic application error.";
  }
}

DeviceEnumeration::DeviceEnumeration()
    : factory([](uint32_t version) { return gfx::CreateDirect3D(version); }) {}

// On failure the user has already seen the error box when this returns, so the caller only needs
// the code.
gfx::HResult DeviceEnumeration::Initialize() {
  // An empty factory is treated like one that could not make the object.
  direct3D = factory ? factory(gfx::kSdkVersion) : nullptr;
  if (direct3D == nullptr) return ShowError(AppErrDirect3DInit);
  // The first letter is a Cyrillic Es in code page 1251, as the log has always had it.
  if (log != nullptr) log->Write("\xD1reate D3D complete");
  const gfx::HResult hr = BuildDeviceList();
  if (gfx::Succeeded(hr)) {
    if (log != nullptr) log->Write("Enumerate Device List complete");
    return 0;
  }
  if (log != nullptr) log->Write("Cant Enumerate Device List");
  gfx::SafeRelease(direct3D);
  ShowError(hr);
  return hr;
}

// Adapters are added from adapterCount onwards and the count is not reset here, so a second call
// would append to the list. Returns AppErrNoDevices if no adapter has a usable mode.
gfx::HResult DeviceEnumeration::BuildDeviceList() {
  const uint32_t count = direct3D->GetAdapterCount();
  for (uint32_t ordinal = 0; ordinal < count && adapterCount < int(adapters.size()); ++ordinal) {
    AdapterInfo& adapter = adapters[size_t(adapterCount)];
    // The slot may still hold an adapter that was turned down, since adapterCount moves on only
    // for one with usable modes. For the same reason a slot's index can differ from the adapter's
    // ordinal.
    adapter = AdapterInfo{};
    direct3D->GetAdapterIdentifier(ordinal, 0, &adapter.identifier);

    std::array<DisplayModeEntry, kMaxCollectedModes> kept{};
    int keptCount = 0;
    std::array<gfx::Format, kMaxFormats> formats{};
    int formatCount = 0;
    const uint32_t modes = direct3D->GetAdapterModeCount(ordinal);
    for (uint32_t m = 0; m < modes && keptCount < kMaxCollectedModes; ++m) {
      gfx::DisplayMode mode;
      if (gfx::Failed(direct3D->EnumAdapterModes(ordinal, m, &mode))) continue;
      if (mode.Width < 640 || mode.Height < 400) continue;
      bool seen = false;
      // The refresh rate is not compared, so one size and format offered at 60 and 75 Hz is kept
      // once.
      for (int k = 0; k < keptCount && !seen; ++k) {
        seen = kept[size_t(k)].width == mode.Width && kept[size_t(k)].height == mode.Height &&
               kept[size_t(k)].format == mode.Format;
      }
      if (seen) continue;
      kept[size_t(keptCount++)] = {mode.Width, mode.Height, mode.Format};
      bool known = false;
      for (int f = 0; f < formatCount && !known; ++f) known = formats[size_t(f)] == mode.Format;
      if (!known && formatCount < kMaxFormats) formats[size_t(formatCount++)] = mode.Format;
    }
    // Narrower modes come first, then lower ones: 1280 x 720 stands before 1280 x 1024. Formats
    // are not compared, so the order of two modes of equal size is not fixed.
    std::sort(kept.begin(), kept.begin() + keptCount, [](const DisplayModeEntry& a, const DisplayModeEntry& b) {
      return a.width != b.width ? a.width < b.width : a.height < b.height;
    });

    DeviceInfo& device = adapter.device;
    direct3D->GetDeviceCaps(ordinal, gfx::DeviceType::Hal, &device.caps);
    device.typeName = "HAL";
    device.modeCount = 0;
    device.currentMode = 0;
    device.multiSampleType = gfx::MultiSampleType::None;
    device.hasD16 = device.hasD24X8 = device.hasD32 = 0;
    device.multiSampleSupported.fill(0);

    std::array<bool, kMaxFormats> usable{};
    for (int f = 0; f < formatCount; ++f) {
      const gfx::Format format = formats[size_t(f)];
      // The format has to work as display and back buffer at once; the final 0 asks about full
      // screen. Modes in a format that fails here are dropped when the list is copied below.
      if (gfx::Failed(direct3D->CheckDeviceType(ordinal, gfx::DeviceType::Hal, format, format, 0))) continue;
      usable[size_t(f)] = true;
      const struct {
        gfx::Format depth;
        int* flag;
      } depths[] = {{gfx::Format::D16, &device.hasD16},
                    {gfx::Format::D24X8, &device.hasD24X8},
                    {gfx::Format::D32, &device.hasD32}};
      // A depth format counts only if the device can make such a surface and can also pair it with
      // this colour format. The flags are only ever raised, so one fitting colour format is
      // enough.
      for (const auto& d : depths) {
        if (gfx::Succeeded(direct3D->CheckDeviceFormat(ordinal, gfx::DeviceType::Hal, format,
                                                       gfx::Usage::DepthStencil, gfx::ResourceType::Surface,
                                                       d.depth)) &&
            gfx::Succeeded(
                direct3D->CheckDepthStencilMatch(ordinal, gfx::DeviceType::Hal, format, format, d.depth)))
          *d.flag = 1;
      }
      for (int k = 0; k < kMultiSampleListSize; ++k) {
        if (gfx::Succeeded(direct3D->CheckDeviceMultiSampleType(ordinal, gfx::DeviceType::Hal, format, 0,
                                                                MultiSampleListEntry(k))))
          device.multiSampleSupported[size_t(k)] = 1;
      }
    }
    // Walking the kept modes on the outside preserves their sorted order. The collected formats
    // are distinct, so a mode is copied at most once.
    for (int k = 0; k < keptCount; ++k) {
      for (int f = 0; f < formatCount; ++f) {
        if (usable[size_t(f)] && formats[size_t(f)] == kept[size_t(k)].format &&
            device.modeCount < int(device.modes.size()))
          device.modes[size_t(device.modeCount++)] = kept[size_t(k)];
      }
    }
    if (device.modeCount > 0) ++adapterCount;
  }
  if (adapterCount == 0) return AppErrNoDevices;
  currentAdapter = 0;
  DeviceInfo& device = CurrentDevice();
  device.currentMode = 0;
  device.multiSampleType = gfx::MultiSampleType::None;
  // The deepest supported format wins. D16 is the fallback even when its own flag is 0, and
  // SetUpDevice falls back to it too when the pair does not match.
  device.depthFormat = device.hasD32     ? gfx::Format::D32
                       : device.hasD24X8 ? gfx::Format::D24X8
                                         : gfx::Format::D16;
  RefreshSelection();
  return 0;
}

// The two searches are independent, and one that finds nothing leaves the earlier choice standing.
// The sample count is compared as a type number: 4 matches entry k = 3, provided it is supported.
void DeviceEnumeration::SelectMode(int width, int height, int bits, int multiSample) {
  DeviceInfo& device = CurrentDevice();
  for (int k = 0; k < kMultiSampleListSize; ++k) {
    if (int(MultiSampleListEntry(k)) == multiSample && device.multiSampleSupported[size_t(k)] != 0) {
      device.multiSampleType = MultiSampleListEntry(k);
      break;
    }
  }
  for (int m = 0; m < device.modeCount; ++m) {
    const DisplayModeEntry& mode = device.modes[size_t(m)];
    // Several formats can share a bit count, as both 32-bit formats do; the first in list order is
    // taken.
    if (int(mode.width) == width && int(mode.height) == height && ModeBits(mode.format) == bits) {
      device.currentMode = m;
      break;
    }
  }
  RefreshSelection();
}

// The flag speaks for this call alone: it is 1 if at least one field changed, and a second call
// straight after sets it back to 0.
void DeviceEnumeration::RefreshSelection() {
  selectionChanged = 0;
  if (adapterCount == 0) return;
  const DeviceInfo& device = CurrentDevice();
  // An adapter enters the list only with at least one mode, so index 0 is valid even before a
  // choice is made.
  const DisplayModeEntry& mode = device.modes[size_t(device.currentMode)];
  auto copy = [this](auto& field, auto value) {
    if (field != value) {
      field = value;
      selectionChanged = 1;
    }
  };
  copy(selectedDepthFormat, device.depthFormat);
  copy(selectedMultiSample, device.multiSampleType);
  copy(selectedFormat, mode.format);
  copy(selectedHeight, int(mode.height));
  copy(selectedWidth, int(mode.width));
}

void DeviceEnumeration::FillDialogLists(settings::DialogControls& dialog) {
  const DeviceInfo& device = CurrentDevice();
  dialog.ComboReset(settings::idc::AntialiasList);
  int supported = 0;
  for (int k = 0; k < kMultiSampleListSize; ++k) {
    if (device.multiSampleSupported[size_t(k)] == 0) continue;
    const gfx::MultiSampleType type = MultiSampleListEntry(k);
    std::string text = settings::LocalizationTable::Text("none");
    // Entry 0 keeps the "none" text; the others show their type's number, so k = 1 reads 2
    // followed by the table's word.
    if (k != 0) {
      char count[16];
      std::snprintf(count, sizeof count, "%i ", int(type));
      text = count + settings::LocalizationTable::Text("samples");
    }
    // The index returned by ComboAdd is used for the data and the selection, because the list
    // decides where an entry goes.
    const int index = dialog.ComboAdd(settings::idc::AntialiasList, text);
    dialog.ComboSetItemData(settings::idc::AntialiasList, index, supported++);
    if (type == device.multiSampleType) dialog.ComboSetSelection(settings::idc::AntialiasList, index);
  }
  dialog.ComboReset(settings::idc::ModeList);
  for (int m = 0; m < device.modeCount; ++m) {
    const DisplayModeEntry& mode = device.modes[size_t(m)];
    char text[64];
    // A 1024 x 768 mode in X8R8G8B8 reads "1024 x 768 32 bits".
    std::snprintf(text, sizeof text, "%ld x %ld %s", long(mode.width), long(mode.height),
                  ModeBits(mode.format) == 32 ? "32 bits" : "16 bits");
    const int index = dialog.ComboAdd(settings::idc::ModeList, text);
    dialog.ComboSetItemData(settings::idc::ModeList, index, m);
    if (m == device.currentMode) dialog.ComboSetSelection(settings::idc::ModeList, index);
  }
  RefreshSelection();
}

// The text is logged before the box opens, so it is on record while the box waits. The code comes
// back unchanged, which lets a caller report and return in one statement. The log may be null, but
// boxes must be set.
gfx::HResult DeviceEnumeration::ShowError(gfx::HResult code) {
  const char* text = ErrorText(code);
  if (log != nullptr) log->Write(text);
  platform::ShowMessageBox(*boxes, 0, text, "Error!", platform::MessageBoxFlags::IconError);
  return code;
}

}  // namespace app
