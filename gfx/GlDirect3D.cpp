/*
 * Answers questions about display adapters from stored descriptions and turns checked presentation
 * parameters into a GL device. Queries that take an adapter go through Find, which accepts only
 * the Hal type and known indices, and then search that adapter's lists of modes, formats and
 * sample types. ValidatePresentParameters chains several of these queries. CreateDevice runs it
 * first, then fills in missing sizes and formats and calls GlDevice::Create. The free
 * CreateDirect3D functions are the way in: they check the SDK version and pass on the adapter
 * source.
 */
#include "gfx/GlDirect3D.h"

#include <SDL.h>

#include <algorithm>

#include "gfx/GlDeviceImpl.h"

namespace gfx {

namespace {
bool Contains(const std::vector<Format>& list, Format f) {
  return std::find(list.begin(), list.end(), f) != list.end();
}
}  // namespace

// The pointer refers to the description held by source_, so callers use it within the call and
// copy out what they return. Null stands for both a wrong type and an index past the end.
const AdapterDescription* GlDirect3D::Find(uint32_t adapter, DeviceType type) const {
  if (type != DeviceType::Hal || adapter >= source_->AdapterCount()) return nullptr;
  return &source_->Adapter(adapter);
}

uint32_t GlDirect3D::GetAdapterCount() { return source_->AdapterCount(); }

// The flags argument is ignored, so the same identifier comes back whatever is passed.
HResult GlDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier* id) {
  const AdapterDescription* a = Find(adapter, DeviceType::Hal);
  if (!a || !id) return D3DERR_INVALIDCALL;
  *id = a->identifier;
  return S_OK;
}

// An unknown adapter gives 0, so a loop over EnumAdapterModes simply does not run.
uint32_t GlDirect3D::GetAdapterModeCount(uint32_t adapter) {
  const AdapterDescription* a = Find(adapter, DeviceType::Hal);
  return a ? uint32_t(a->modes.size()) : 0;
}

HResult GlDirect3D::EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* out) {
  const AdapterDescription* a = Find(adapter, DeviceType::Hal);
  if (!a || !out || mode >= a->modes.size()) return D3DERR_INVALIDCALL;
  *out = a->modes[mode];
  return S_OK;
}

HResult GlDirect3D::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) {
  const AdapterDescription* a = Find(adapter, DeviceType::Hal);
  if (!a || !out) return D3DERR_INVALIDCALL;
  // An adapter that exists but whose desktop mode is not known gets its own result, distinct from
  // a bad index, and the output is left unwritten.
  if (!a->desktopKnown) return D3DERR_NOTAVAILABLE;
  *out = a->desktop;
  return S_OK;
}

HResult GlDirect3D::GetDeviceCaps(uint32_t adapter, DeviceType type, Caps* caps) {
  const AdapterDescription* a = Find(adapter, type);
  // Null caps is tested before the adapter, and an unknown adapter or type yields
  // D3DERR_NOTAVAILABLE here, where the other queries answer D3DERR_INVALIDCALL.
  if (!caps) return D3DERR_INVALIDCALL;
  if (!a) return D3DERR_NOTAVAILABLE;
  *caps = a->caps;
  // Overwrites the ordinal in the copy, so the caller sees the index it asked for whatever the
  // source stored.
  caps->AdapterOrdinal = adapter;
  return S_OK;
}

HResult GlDirect3D::CheckDeviceType(uint32_t adapter, DeviceType type, Format displayFormat,
                                    Format backBufferFormat, int32_t windowed) {
  const AdapterDescription* a = Find(adapter, type);
  if (!a) return D3DERR_INVALIDCALL;
  if (!Contains(a->displayFormats, displayFormat)) return D3DERR_NOTAVAILABLE;
  // A full-screen back buffer is shown in its own format; a windowed one may be any display
  // format the device renders (the picture is converted when shown).
  if (!windowed && backBufferFormat != displayFormat) {
    // The two formats differ only in whether the top byte holds alpha, which the display does not
    // show, so this one mismatch is allowed in full screen.
    const bool alphaVariant =
        displayFormat == Format::X8R8G8B8 && backBufferFormat == Format::A8R8G8B8;
    if (!alphaVariant) return D3DERR_NOTAVAILABLE;
  }
  // A8R8G8B8 passes in a window even when it is not a listed display format. With R5G6B5 and
  // X8R8G8B8 listed, an R5G6B5 display also accepts an X8R8G8B8 back buffer.
  if (windowed && !Contains(a->displayFormats, backBufferFormat) &&
      backBufferFormat != Format::A8R8G8B8) {
    return D3DERR_NOTAVAILABLE;
  }
  return S_OK;
}

HResult GlDirect3D::CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat,
                                      uint32_t usage, ResourceType resourceType,
                                      Format checkFormat) {
  const AdapterDescription* a = Find(adapter, type);
  if (!a) return D3DERR_INVALIDCALL;
  if (!Contains(a->displayFormats, adapterFormat)) return D3DERR_NOTAVAILABLE;
  // Depth usage is tested first and returns at once, so a request with both usage flags is judged
  // by depthFormats alone.
  if (usage & Usage::DepthStencil) {
    if (resourceType != ResourceType::Surface && resourceType != ResourceType::Texture) {
      return D3DERR_NOTAVAILABLE;
    }
    return Contains(a->depthFormats, checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
  }
  // The resource type plays no part for render targets; only the format decides.
  if (usage & Usage::RenderTarget) {
    return Contains(a->renderTargetFormats, checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
  }
  if (resourceType == ResourceType::Texture || resourceType == ResourceType::Surface) {
    return Contains(a->textureFormats, checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
  }
  return D3DERR_NOTAVAILABLE;
}

// The windowed argument is ignored. The format must be in one of three lists even for None, and
// multiSampleTypes applies to the adapter as a whole, not to each format.
HResult GlDirect3D::CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type,
                                               Format surfaceFormat, int32_t,
                                               MultiSampleType multiSample) {
  const AdapterDescription* a = Find(adapter, type);
  if (!a) return D3DERR_INVALIDCALL;
  if (!Contains(a->displayFormats, surfaceFormat) && !Contains(a->renderTargetFormats, surfaceFormat) &&
      !Contains(a->depthFormats, surfaceFormat)) {
    return D3DERR_NOTAVAILABLE;
  }
  if (multiSample == MultiSampleType::None) return S_OK;
  const auto& types = a->multiSampleTypes;
  return std::find(types.begin(), types.end(), multiSample) != types.end() ? S_OK
                                                                           : D3DERR_NOTAVAILABLE;
}

HResult GlDirect3D::CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat,
                                           Format renderTargetFormat, Format depthFormat) {
  const AdapterDescription* a = Find(adapter, type);
  if (!a) return D3DERR_INVALIDCALL;
  if (!Contains(a->displayFormats, adapterFormat)) return D3DERR_NOTAVAILABLE;
  if (!Contains(a->renderTargetFormats, renderTargetFormat) &&
      !Contains(a->displayFormats, renderTargetFormat)) {
    return D3DERR_NOTAVAILABLE;
  }
  // GL attaches any depth format to any colour format.
  return Contains(a->depthFormats, depthFormat) ? S_OK : D3DERR_NOTAVAILABLE;
}

// Failures of the inner checks are all reported as D3DERR_INVALIDCALL, even where the check itself
// said D3DERR_NOTAVAILABLE.
HResult GlDirect3D::ValidatePresentParameters(uint32_t adapter, const PresentParameters& p) {
  const AdapterDescription* a = Find(adapter, DeviceType::Hal);
  if (!a) return D3DERR_INVALIDCALL;
  // A count of 0 passes, and CreateDevice later turns it into 1.
  if (p.BackBufferCount > 1) return D3DERR_INVALIDCALL;
  if (p.Windowed) {
    // In a window an Unknown format and zero sizes are accepted, because CreateDevice replaces
    // them from the window.
    if (p.BackBufferFormat != Format::Unknown &&
        Failed(CheckDeviceType(adapter, DeviceType::Hal, p.BackBufferFormat, p.BackBufferFormat, 1))) {
      return D3DERR_INVALIDCALL;
    }
  } else {
    // Full screen needs a listed mode equal in width, height and format, so nothing is filled in
    // for it. The refresh rate is not compared.
    const bool listed = std::any_of(a->modes.begin(), a->modes.end(), [&p](const DisplayMode& m) {
      return m.Width == p.BackBufferWidth && m.Height == p.BackBufferHeight &&
             m.Format == p.BackBufferFormat;
    });
    if (!listed) return D3DERR_INVALIDCALL;
    if (Failed(CheckDeviceType(adapter, DeviceType::Hal, p.BackBufferFormat, p.BackBufferFormat, 0))) {
      return D3DERR_INVALIDCALL;
    }
  }
  // Must stay the same substitute that CreateDevice writes for Unknown, or the checks below would
  // cover a different format from the one created.
  const Format shown = p.BackBufferFormat == Format::Unknown ? Format::X8R8G8B8 : p.BackBufferFormat;
  if (Failed(CheckDeviceMultiSampleType(adapter, DeviceType::Hal, shown, p.Windowed,
                                        p.MultiSampleType))) {
    return D3DERR_INVALIDCALL;
  }
  if (p.EnableAutoDepthStencil &&
      Failed(CheckDepthStencilMatch(adapter, DeviceType::Hal, shown, shown, p.AutoDepthStencilFormat))) {
    return D3DERR_INVALIDCALL;
  }
  return S_OK;
}

HResult GlDirect3D::CreateDevice(uint32_t adapter, DeviceType type, SDL_Window* focusWindow,
                                 uint32_t behaviourFlags, PresentParameters* params,
                                 Device** device) {
  // Cleared before any check, so the caller finds null after every failure.
  if (device) *device = nullptr;
  if (!device || !params) return D3DERR_INVALIDCALL;
  const AdapterDescription* a = Find(adapter, type);
  if (!a) return D3DERR_INVALIDCALL;
  // The window in params wins over focusWindow. It is cast without a check, so it has to be an
  // SDL_Window.
  SDL_Window* window =
      params->hDeviceWindow ? static_cast<SDL_Window*>(params->hDeviceWindow) : focusWindow;
  if (!window) return D3DERR_INVALIDCALL;
  const uint32_t vertexProcessing =
      behaviourFlags & (Create::SoftwareVertexProcessing | Create::HardwareVertexProcessing |
                        Create::MixedVertexProcessing);
  // At least one vertex processing flag is required, but which one makes no difference: the flags
  // are not passed to GlDevice::Create.
  if (vertexProcessing == 0) return D3DERR_INVALIDCALL;
  if (HResult hr = ValidatePresentParameters(adapter, *params); Failed(hr)) return hr;

  // Defaults go into a copy that is written back only on success, so a failed call leaves the
  // caller's parameters as they were.
  PresentParameters actual = *params;
  if (actual.Windowed) {
    int w = 0, h = 0;
    // Asks for pixels because on high-density displays these can exceed the window's logical size.
    // A reported size of 0 becomes 1, while a width the caller set, such as 640, is kept.
    SDL_GetWindowSizeInPixels(window, &w, &h);
    if (actual.BackBufferWidth == 0) actual.BackBufferWidth = uint32_t(std::max(w, 1));
    if (actual.BackBufferHeight == 0) actual.BackBufferHeight = uint32_t(std::max(h, 1));
    if (actual.BackBufferFormat == Format::Unknown) actual.BackBufferFormat = Format::X8R8G8B8;
  }
  if (actual.BackBufferCount == 0) actual.BackBufferCount = 1;
  GlDevice* created = nullptr;
  Caps caps = a->caps;
  caps.AdapterOrdinal = adapter;
  HResult hr = GlDevice::Create(this, adapter, window, caps, actual, &created);
  if (Failed(hr)) return hr;
  *params = actual;
  *device = created;
  return S_OK;
}

// Takes over the source even when it returns null, in which case the source is destroyed with the
// argument.
Direct3D* CreateDirect3D(uint32_t sdkVersion, std::unique_ptr<AdapterSource> source) {
  if (sdkVersion != kSdkVersion || !source) return nullptr;
  return new GlDirect3D(std::move(source));
}

Direct3D* CreateDirect3D(uint32_t sdkVersion) {
  // Tested here as well so that no adapter source is built for a version that will be refused.
  if (sdkVersion != kSdkVersion) return nullptr;
  return CreateDirect3D(sdkVersion, MakeSdlAdapterSource());
}

}  // namespace gfx
