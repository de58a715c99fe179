// DeviceEnumeration: the graphics object, every adapter's device with its usable full-screen modes,
// multisample types and depth format, and the current choice among them.
//
// Call order: Initialize once at start-up (creates the graphics object and builds the lists), then
// SelectMode from the stored settings, or the configuration dialog's picks; RefreshSelection copies the
// choice into the selected* fields that the device set-up and the scene read. The graphics object is
// released by the application's shutdown, after the device.
//
// The factory is a seam: the program's makes the object over SDL's displays, tests pass one over a
// scripted adapter list. ShowError owns the framework's error texts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "gfx/Direct3D.h"
#include "gfx/Types.h"
#include "platform/MessageBox.h"
#include "settings/DialogControls.h"

namespace app {

class LogFile;

constexpr gfx::HResult AppErrDirect3DInit = gfx::HResult(0x82000001u);
constexpr gfx::HResult AppErrNoDevices = gfx::HResult(0x82000003u);
constexpr gfx::HResult AppErrDesktopNotWindowable = gfx::HResult(0x82000004u);
constexpr gfx::HResult AppErrNoAcceleration = gfx::HResult(0x82000005u);
constexpr gfx::HResult AppErrMissingFeatures = gfx::HResult(0x82000006u);
constexpr gfx::HResult AppErrNoWindowedRender = gfx::HResult(0x82000007u);
constexpr gfx::HResult AppErrNoDesktopRender = gfx::HResult(0x82000008u);
constexpr gfx::HResult AppErrMissingFeaturesInMode = gfx::HResult(0x82000009u);
constexpr gfx::HResult AppErrObjectsLeaked = gfx::HResult(0x8200000Au);
constexpr gfx::HResult AppErrMediaMissing = gfx::HResult(0x8200000Bu);
constexpr gfx::HResult AppErrResetFailed = gfx::HResult(0x8200000Cu);

// The error box's text for a code.
const char* ErrorText(gfx::HResult code);

struct DisplayModeEntry {
  uint32_t width = 0;
  uint32_t height = 0;
  gfx::Format format = gfx::Format::Unknown;
};

// The multisample list: none, then 2 to 16 samples (there is no type 1).
constexpr int kMultiSampleListSize = 16;
constexpr gfx::MultiSampleType MultiSampleListEntry(int k) {
  return k == 0 ? gfx::MultiSampleType::None : gfx::MultiSampleType(uint32_t(k) + 1);
}

struct DeviceInfo {
  gfx::Caps caps;
  const char* typeName = "HAL";
  int modeCount = 0;
  std::array<DisplayModeEntry, 150> modes{};
  int currentMode = 0;
  gfx::MultiSampleType multiSampleType = gfx::MultiSampleType::None;
  std::array<int, kMultiSampleListSize> multiSampleSupported{};
  gfx::Format depthFormat = gfx::Format::D16;
  int hasD16 = 0, hasD24X8 = 0, hasD32 = 0;
};

struct AdapterInfo {
  gfx::AdapterIdentifier identifier;
  DeviceInfo device;
};

// A mode's colour depth as the choice lists and SelectMode count it: 32 for the two 32-bit formats,
// 16 for anything else (24-bit modes included).
constexpr int ModeBits(gfx::Format f) {
  return f == gfx::Format::A8R8G8B8 || f == gfx::Format::X8R8G8B8 ? 32 : 16;
}

class DeviceEnumeration {
 public:
  using Factory = std::function<gfx::Direct3D*(uint32_t sdkVersion)>;

  DeviceEnumeration();

  gfx::HResult Initialize();
  gfx::HResult BuildDeviceList();
  void SelectMode(int width, int height, int bits, int multiSample);
  void RefreshSelection();
  // The configuration dialog's two lists: antialiasing (each entry's number is its place among the
  // supported types) and modes (each entry's number is the mode's index), with the current choice
  // selected in both.
  void FillDialogLists(settings::DialogControls& dialog);
  gfx::HResult ShowError(gfx::HResult code);

  DeviceInfo& CurrentDevice() { return adapters[size_t(currentAdapter)].device; }

  int selectionChanged = 0;
  int selectedWidth = 0, selectedHeight = 0;
  gfx::Format selectedFormat = gfx::Format::Unknown;
  gfx::Format selectedDepthFormat = gfx::Format::Unknown;
  gfx::MultiSampleType selectedMultiSample = gfx::MultiSampleType::None;
  std::array<AdapterInfo, 10> adapters{};
  int adapterCount = 0;
  int currentAdapter = 0;
  gfx::Direct3D* direct3D = nullptr;
  LogFile* log = nullptr;
  // Where ShowError's box goes.
  platform::MessageBoxSink* boxes = &platform::SystemMessageBoxes();

  // How the graphics object is made (the program's over SDL unless replaced).
  Factory factory;
};

}  // namespace app
