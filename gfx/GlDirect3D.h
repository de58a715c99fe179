// GlDirect3D: the factory behind gfx::Direct3D: answers from its AdapterSource, makes GlDevices.
#pragma once

#include <memory>

#include "gfx/Direct3D.h"

namespace gfx {

// Holds no state besides the adapter source, so the query methods do not depend on the order in
// which they are called.
class GlDirect3D final : public RefCounted<Direct3D> {
 public:
  // Takes ownership of the source, which must not be null: the methods use source_ without
  // checking. CreateDirect3D refuses a null source before it gets here.
  explicit GlDirect3D(std::unique_ptr<AdapterSource> source) : source_(std::move(source)) {}

  uint32_t GetAdapterCount() override;
  HResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* id) override;
  uint32_t GetAdapterModeCount(uint32_t adapter) override;
  HResult EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* out) override;
  HResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) override;
  HResult GetDeviceCaps(uint32_t adapter, DeviceType type, Caps* caps) override;
  HResult CheckDeviceType(uint32_t adapter, DeviceType type, Format displayFormat,
                          Format backBufferFormat, int32_t windowed) override;
  HResult CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, uint32_t usage,
                            ResourceType resourceType, Format checkFormat) override;
  HResult CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format surfaceFormat,
                                     int32_t windowed, MultiSampleType multiSample) override;
  HResult CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat,
                                 Format renderTargetFormat, Format depthFormat) override;
  // params is read and written: on success it holds the sizes, format and buffer count actually
  // used.
  HResult CreateDevice(uint32_t adapter, DeviceType type, SDL_Window* focusWindow,
                       uint32_t behaviourFlags, PresentParameters* params, Device** device) override;

  // The checks CreateDevice makes before touching GL; public for the device's Reset.
  HResult ValidatePresentParameters(uint32_t adapter, const PresentParameters& params);

 private:
  // Private, so outside code can neither delete the object nor put it on the stack; its life is
  // governed by the reference count.
  ~GlDirect3D() override = default;
  const AdapterDescription* Find(uint32_t adapter, DeviceType type) const;

  // Find returns pointers into this source's descriptions, so replacing it would leave such
  // pointers dangling.
  std::unique_ptr<AdapterSource> source_;
};

}  // namespace gfx
