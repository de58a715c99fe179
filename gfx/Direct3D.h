// Direct3D: the factory of the graphics layer: adapters, their display modes, formats and caps, and
// device creation.
//
// The adapters come from an AdapterSource given at creation: in the program, SDL's displays probed
// once with a GL context (MakeSdlAdapterSource); in tests, a scripted AdapterList, so that duplicate
// refresh rates, 24-bit-only devices or adapters without a large mode can be tried. The Check*
// queries answer from the source alone; CreateDevice refuses what they would refuse, then makes a
// GL device on the focus window.
//
// Display modes are virtual: no mode switch ever happens. A full-screen device renders at the chosen
// mode's size and Present scales the picture to its window. The SDL source therefore lists, besides
// the modes SDL reports, the common sizes up to the desktop's, in X8R8G8B8 and R5G6B5.
//
// Windows: a focus window must be made with SDL_WINDOW_OPENGL; a foreign window (another program's X11
// window) is adopted with AdoptForeignWindow, which sets what SDL needs to draw with GL into it.
//
// Implemented by "device" (gfx/GlDirect3D.cpp, gfx/SdlAdapterSource.cpp, gfx/AdapterList.cpp).
// Never throws; one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Resource.h"
#include "gfx/Types.h"

struct SDL_Window;

namespace gfx {

constexpr uint32_t kSdkVersion = 220;

// What one adapter offers. Plain data filled once.
struct AdapterDescription {
  AdapterIdentifier identifier;
  // Every mode the driver lists, duplicates (other refresh rates) included, in the driver's order.
  std::vector<DisplayMode> modes;
  // The desktop's mode; desktopKnown false makes GetAdapterDisplayMode fail.
  DisplayMode desktop;
  bool desktopKnown = true;
  // Formats the device renders to as a full-screen back buffer (CheckDeviceType).
  std::vector<Format> displayFormats;
  // Formats of textures, of render-target textures and of depth surfaces (CheckDeviceFormat).
  std::vector<Format> textureFormats;
  std::vector<Format> renderTargetFormats;
  std::vector<Format> depthFormats;
  // Multisample types beyond None that the device supports (CheckDeviceMultiSampleType).
  std::vector<MultiSampleType> multiSampleTypes;
  Caps caps;
};

class AdapterSource {
 public:
  virtual ~AdapterSource() = default;
  virtual uint32_t AdapterCount() const = 0;
  // ordinal < AdapterCount().
  virtual const AdapterDescription& Adapter(uint32_t ordinal) const = 0;
};

// A fixed list: the scripted source of tests, and what the SDL probe fills.
class AdapterList final : public AdapterSource {
 public:
  AdapterList() = default;
  explicit AdapterList(std::vector<AdapterDescription> adapters) : adapters_(std::move(adapters)) {}
  uint32_t AdapterCount() const override { return uint32_t(adapters_.size()); }
  const AdapterDescription& Adapter(uint32_t ordinal) const override;
  std::vector<AdapterDescription>& adapters() { return adapters_; }

 private:
  std::vector<AdapterDescription> adapters_;
};

// An adapter as llvmpipe presents it (formats, depth formats, 4 samples, caps of a GL 4.5 device),
// with the given modes and desktop: the starting point of scripted adapters.
AdapterDescription TypicalAdapter(std::vector<DisplayMode> modes, DisplayMode desktop);

// SDL's displays, one adapter each, probed once with a hidden GL window (SDL's video must be
// initialised). Null when no GL 3.3 context can be made.
std::unique_ptr<AdapterSource> MakeSdlAdapterSource();

// Prepares SDL to draw with GL into a window another program made (xscreensaver's -window-id) and
// wraps it; null on failure (SDL_GetError tells why). The caller destroys it with SDL_DestroyWindow,
// which leaves the foreign window itself alone.
SDL_Window* AdoptForeignWindow(uint64_t nativeWindow);

// Asks a software rasteriser to draw on the thread that submits the work rather than hand each
// frame out to a thread per core: for a small picture the hand-offs cost more than they save. A
// thread count the user set in the environment stands. Only a call before the process's first GL
// context counts (the driver reads it once); it changes the process's environment.
void PreferSerialSoftwareRasteriser();

// Asks the GL driver to execute the calls on a thread of its own, the caller only recording them,
// unless the user's environment says otherwise or the rasteriser is to run on the caller's thread
// (PreferSerialSoftwareRasteriser, called first, or the user's LP_NUM_THREADS=0). MakeSdlAdapterSource
// asks before its probe, which is the first GL window of every run of the program; a test or tool
// that makes a GL window of its own asks before that window. Changes the process's environment.
void PreferSubmissionThread();

class Direct3D : public Unknown {
 public:
  virtual uint32_t GetAdapterCount() = 0;
  // flags are ignored.
  virtual HResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* id) = 0;
  virtual uint32_t GetAdapterModeCount(uint32_t adapter) = 0;
  virtual HResult EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* out) = 0;
  virtual HResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) = 0;
  virtual HResult GetDeviceCaps(uint32_t adapter, DeviceType type, Caps* caps) = 0;
  // S_OK when a back buffer of backBufferFormat can be shown in displayFormat.
  virtual HResult CheckDeviceType(uint32_t adapter, DeviceType type, Format displayFormat,
                                  Format backBufferFormat, int32_t windowed) = 0;
  // usage 0: a texture of checkFormat; Usage::RenderTarget: a render-target texture;
  // Usage::DepthStencil: a depth surface.
  virtual HResult CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat,
                                    uint32_t usage, ResourceType resourceType,
                                    Format checkFormat) = 0;
  virtual HResult CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format surfaceFormat,
                                             int32_t windowed, MultiSampleType multiSample) = 0;
  virtual HResult CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat,
                                         Format renderTargetFormat, Format depthFormat) = 0;
  // Only the HAL type on an adapter of the source. A full-screen device (Windowed 0) needs a back
  // buffer of a listed mode's width, height and format, every device a supported multisample type
  // and depth format; otherwise D3DERR_INVALIDCALL (or D3DERR_NOTAVAILABLE when GL fails).
  virtual HResult CreateDevice(uint32_t adapter, DeviceType type, SDL_Window* focusWindow,
                               uint32_t behaviourFlags, PresentParameters* params,
                               Device** device) = 0;
};

// The program's factory over SDL's displays; null when the version is not kSdkVersion or no GL
// context can be made.
Direct3D* CreateDirect3D(uint32_t sdkVersion);
// A factory over a source of the caller's choosing (tests).
Direct3D* CreateDirect3D(uint32_t sdkVersion, std::unique_ptr<AdapterSource> source);

}  // namespace gfx
