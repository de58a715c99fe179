// ScreenSaverApp: the framework of the one application object: run modes, saver windows, the graphics
// object and device, the settings in use, the frame loop and its timing, password hooks and the log.
//
// A concrete saver derives from it and fills the virtual hooks (declared in slot order below); the
// framework ignores their HRESULT results. Life of the process: construction (defaults loaded,
// CurrentApp set) -> Create (defaults hook, command line, log, enumeration, single-instance check,
// monitors, windows, preview wait) -> Run (registry, mode selection, RunSaver: device, loading, the
// loop of one message or one frame per pass) -> ShutDown on user input, or the loop simply ends on
// close/destroy/quit.
//
// What the platform gives it is injected before Create: the window system, the clock, the display
// source, the password services, where message boxes go, the registry file and the command-line text. Tests make their own
// objects with fakes; the program's one global object gets the real ones in main.
// Single-threaded; owns everything it points to except the injected services, and holds the program's
// one texture table and buffer pool (`pools`).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/DeviceEnumeration.h"
#include "app/LogFile.h"
#include "app/PasswordServices.h"
#include "gfx/Device.h"
#include "media/DeviceResources.h"
#include "platform/Bitmap.h"
#include "platform/Clock.h"
#include "platform/Displays.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "settings/AboutDialog.h"
#include "settings/DialogControls.h"
#include "settings/SaverSettings.h"
#include "settings/SettingsOverrides.h"

namespace app {

enum class RunMode : int32_t { Config = 0, Preview = 1, Full = 2, Test = 3, PasswordChange = 4 };

struct MonitorRecord {
  uintptr_t monitor = 0;  // 0 when the device is not attached to the desktop
  platform::Rect rect;
  platform::WindowHandle window = 0;
};

constexpr const char* kSaverClassName = "Rillstone SS";
constexpr uintptr_t kPreviewTimer = 1;
constexpr uintptr_t kFrameRateTimer = 7;

// The linear ramp of a gamma setting of 100 is entry i = 256 i.
gfx::GammaRamp GammaRampFor(uint8_t gammControl);

// Milliseconds between the starts of frames that the loop keeps (0: no pause beyond its own): the
// frame-rate limit (0 for none), and, where Present does not wait for the display, the display's
// refresh rate (60 Hz when it is not known) as well, so that a cheap frame is not drawn hundreds of
// times a second for nobody to see.
double FrameInterval(int32_t frameRateLimit, bool presentWaits, uint32_t refreshHz);

// Whether a window of this size is small beside the screens it could be on (a settings window's
// preview pane, not a locker's window): under half of the smallest monitor attached to the desktop,
// or of the root window where no monitor is known. A locker covers a whole monitor, with one window
// for each where there are several, so the root window that spans them all is no measure.
bool IsSmallWindow(int32_t width, int32_t height, platform::DisplaySource* displays, const platform::Rect& root);

class ScreenSaverApp;

// Told around every frame that is drawn (headless rendering writes it out; tests count; a
// measurement times it): FrameStarting before its update, FrameDone after its present.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  virtual void FrameStarting(ScreenSaverApp&) {}
  virtual void FrameDone(ScreenSaverApp& app) = 0;
};

class ScreenSaverApp {
 public:
  // `boxes` takes the boxes from the start (the default settings report while the object is made).
  explicit ScreenSaverApp(platform::MessageBoxSink& boxes = platform::SystemMessageBoxes());
  virtual ~ScreenSaverApp();
  ScreenSaverApp(const ScreenSaverApp&) = delete;
  ScreenSaverApp& operator=(const ScreenSaverApp&) = delete;

  // --- Hooks, in slot order ---------------------------------------------------------------------
  virtual void SetDefaults() {}
  virtual void ReadExtraSettings() {}
  virtual void WriteExtraSettings() {}
  virtual void ResetExtraSettings() {}
  virtual void InitExtraDialogControls(settings::DialogControls&) {}
  virtual intptr_t ExtraDialogProc(settings::DialogControls&, uint32_t, uintptr_t, intptr_t) { return 0; }
  virtual intptr_t DefaultWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);
  virtual void InitSound() {}
  virtual void StopSound() {}
  virtual void CheckCapabilities() {}
  virtual gfx::HResult SetupDeviceState(gfx::Device* device);
  virtual gfx::HResult ShowLoadingScreen(gfx::Device* device);
  virtual gfx::HResult LoadSceneData(gfx::Device*) { return 0; }
  virtual gfx::HResult PostLoad(gfx::Device*) { return 0; }
  virtual gfx::HResult UpdateFrame(gfx::Device* device, float elapsedMs);
  virtual gfx::HResult RenderFrame(gfx::Device* device);
  virtual gfx::HResult ShutdownScene() { return 0; }

  // --- The framework ----------------------------------------------------------------------------
  void Create(void* moduleInstance);
  int Run();
  RunMode ParseCommandLine(const char* commandLine);
  // ParseCommandLine without an object: the run mode, and the number after its switch in *window.
  static RunMode ParseRunMode(const char* commandLine, uintptr_t* window);
  // The '/' or '-' after the program path that ParseRunMode reads the run mode at; null when none.
  static const char* FirstSwitch(const char* commandLine);
  void EnumerateMonitors();
  // Whether the foreign window is a small one (IsSmallWindow): a settings window's preview pane.
  bool ForeignWindowIsSmall() const;
  gfx::HResult CreateSaverWindows();
  void RunSaver();
  int SetUpDevice(platform::WindowHandle window);
  void LoadDigitGlyphs(gfx::Device* device);
  // Dispatches every message that waits, so that input and signals are answered while loading; false
  // once the saver is to end, and from then on (a loader then skips what is left). A close asked for
  // during loading releases the device only after loading has returned.
  bool AnswerWaitingMessages();
  gfx::HResult StepFrame();
  intptr_t HandleMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  int RequestClose();
  void ShutDown();
  void ChangePassword();
  void DrawOverlays(gfx::Device* device);
  void ShowConfigurationDialog();
  // The configuration dialog's procedure, reached through ConfigDialogProc.
  intptr_t HandleDialogMessage(settings::DialogControls& dialog, uint32_t message, uintptr_t wParam,
                               intptr_t lParam);
  void ApplyDialogTexts(settings::DialogControls& dialog);
  void SetControlsFromSettings(settings::DialogControls& dialog);
  // Width, Height, BitCount and FSAA from the enumeration's current choice.
  void CopySelectionToSettings();

  static intptr_t SaverWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);

  // --- Fields, in declared order ----------------------------------------------------------------
  bool quitRequested = false;
  bool okToRun = false;
  uintptr_t parentWindow = 0;
  RunMode runMode = RunMode::Config;
  void* instance = nullptr;
  platform::WindowHandle mainWindow = 0;
  std::array<MonitorRecord, 9> monitors{};
  int monitorCount = 0;
  bool passwordModule = false;  // the verification library is loaded
  int previewWaiting = 0;
  int isWin9x = 0;
  VerifyPasswordFn verifyPassword = nullptr;
  settings::SaverSettings settings;
  int effectsAvailable = 1;
  DeviceEnumeration enumeration;
  gfx::Device* device = nullptr;
  // The texture table and the buffer pool of the device, handed to every loader and drawer.
  media::DeviceResources pools;
  std::array<uint8_t, 3> overlayColor{255, 255, 255};
  std::array<media::TextureRecord, 15> digitGlyphs{};  // 0-9, ':', '.', 'A', 'M', 'P'; index -1 until loaded
  int quadBuffer = -1;
  float glyphHeight = 0.048f, glyphWidth = 0.037f, glyphAdvance = 1.0f;
  float clockX = 0.70f, clockY = 0.92f;
  float fpsX = 0.01f, fpsY = 0.01f;
  int presentParity = 1;
  int framesPerSecond = 0;
  int frameCounter = 0;
  // The heap's free memory has been handed back once, after the first frame (StepFrame).
  bool heapTrimmed = false;
  uint32_t lastFrameTime = 0;  // the clock at the previous frame, in its own milliseconds
  platform::Bitmap previewBitmap;
  int mouseMovesLeft = 30;
  gfx::PresentParameters presentParams;
  bool logEnabled = false;
  LogFile log;
  // The foreign window is a small one, a settings window's preview pane (set by Create).
  bool smallForeignWindow = false;
  // Frames a second RunSaver holds the loop to, 0 for no limit of its own (set by Run).
  int32_t frameRateLimit = 0;
  // The share of one core (CPU time of the whole process over wall time) RunSaver holds the loop to,
  // 0 for none (set by Run).
  double cpuShareLimit = 0;
  // False where frames are not shown to anyone (headless rendering and measuring): the loop then
  // keeps no pace at all, neither the limit's nor the display's.
  bool pacedToDisplay = true;

  // True from the device's creation until loading is over; a close asked for meanwhile sets
  // shutDownWhenLoaded instead of releasing what the loaders still use.
  bool loading = false;
  bool shutDownWhenLoaded = false;

  // --- What the platform gives (set before Create) ----------------------------------------------
  platform::WindowSystem* windows = nullptr;
  platform::Clock* clock = &platform::DefaultClock();
  // The bytes the program carries: the loading screen's and the preview's pictures, the digits, the
  // world archive, the sounds, the interface's texts.
  const platform::ResourceSet* resources = &platform::NoResources();
  // Every box of the framework, its log, its device list and its texture table goes here.
  platform::MessageBoxSink* boxes;
  platform::DisplaySource* displays = nullptr;
  PasswordServices* passwords = &PlatformPasswordServices();
  std::string registryPath;
  std::string commandLine;
  // Another program's X11 window that full-screen mode draws into instead of opening its own.
  uint64_t foreignWindow = 0;
  // Settings given as switches for this run, laid over the registry's in the running modes.
  settings::SettingsOverrides overrides;
  // Frames a second a small foreign window (a settings window's preview pane) is drawn at, unless a
  // switch says otherwise: the scene there is a glance at the real thing, not worth several cores.
  int32_t smallWindowFrameRate = 30;
  // The share of one core a small foreign window's frames may take, unless a switch sets the frame
  // rate: on a software rasteriser one frame of the pane costs several times what that rate leaves
  // it, and the next frame then waits until the share is kept.
  double smallWindowCpuShare = 0.25;
  FrameObserver* frameObserver = nullptr;
  // Where the configuration and About dialogs are shown, and how the web-site button opens its address.
  settings::DialogSystem* dialogs = nullptr;
  settings::UrlOpener openUrl = &platform::OpenUrl;
  // The configuration dialog while it is open (the About box's owner); null otherwise.
  settings::DialogControls* configDialog = nullptr;
  // The log's file names; relative to the current folder.
  const char* saverLogName = "Saver_Log.txt";
  const char* configLogName = "Config_Log.txt";
};

// The one application object of the process (set by its constructor).
extern ScreenSaverApp* CurrentApp;

// The configuration dialog's procedure: forwards to CurrentApp.
intptr_t ConfigDialogProc(settings::DialogControls& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace app
