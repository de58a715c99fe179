/*
 * Holds the bounds-checked lookup of a fixed adapter list and builds one ready-made adapter
 * description. TypicalAdapter fills in the identifier, modes, formats and caps as plain data and
 * asks no driver for them. A caller can change the returned value before putting it into an
 * AdapterList, which then serves it by ordinal.
 */
#include <cassert>
#include <cstring>

#include "gfx/Direct3D.h"

namespace gfx {

const AdapterDescription& AdapterList::Adapter(uint32_t ordinal) const {
  // Callers must stay below AdapterCount(): the assert vanishes under NDEBUG and the index is then
  // unchecked. The reference lasts only as long as the list's vector is not resized.
  assert(ordinal < adapters_.size());
  return adapters_[ordinal];
}

AdapterDescription TypicalAdapter(std::vector<DisplayMode> modes, DisplayMode desktop) {
  AdapterDescription a;
  // The - 1 keeps strncpy off the last byte; a shorter name is terminated by strncpy's own zero
  // padding.
  std::strncpy(a.identifier.Driver, "glenmoor-gl", sizeof a.identifier.Driver - 1);
  std::strncpy(a.identifier.Description, "OpenGL 4.5 (llvmpipe)", sizeof a.identifier.Description - 1);
  a.modes = std::move(modes);
  a.desktop = desktop;
  // The format lists differ on purpose of use: A8R8G8B8 can be a texture or render target but not
  // a display format, while X1R5G5B5 can be displayed and sampled but not rendered to as a
  // texture.
  a.displayFormats = {Format::X8R8G8B8, Format::R5G6B5, Format::X1R5G5B5};
  a.textureFormats = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5, Format::X1R5G5B5,
                      Format::A1R5G5B5, Format::A4R4G4B4, Format::DXT1,     Format::DXT2,
                      Format::DXT3,     Format::DXT4,     Format::DXT5};
  a.renderTargetFormats = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5};
  a.depthFormats = {Format::D16, Format::D24X8, Format::D24S8, Format::D32};
  // None is left out because the field lists only the types beyond it.
  a.multiSampleTypes = {MultiSampleType::Samples4};

  Caps& c = a.caps;
  c.DeviceType = DeviceType::Hal;
  c.Caps2 = Caps2::FullscreenGamma | Caps2::CanCalibrateGamma | Caps2::CanRenderWindowed |
            Caps2::CanManageResource;
  c.PresentationIntervals = PresentIntervalCaps::One | PresentIntervalCaps::Immediate;
  c.DevCaps = DevCaps::ExecuteSystemMemory | DevCaps::ExecuteVideoMemory |
              DevCaps::TlVertexSystemMemory | DevCaps::TlVertexVideoMemory |
              DevCaps::TextureVideoMemory | DevCaps::DrawPrimTlVertex | DevCaps::CanRenderAfterFlip |
              DevCaps::DrawPrimitives2 | DevCaps::DrawPrimitives2Ex | DevCaps::HwTransformAndLight |
              DevCaps::HwRasterization;
  c.PrimitiveMiscCaps = PrimitiveMiscCaps::MaskZ | PrimitiveMiscCaps::CullNone |
                        PrimitiveMiscCaps::CullCw | PrimitiveMiscCaps::CullCcw |
                        PrimitiveMiscCaps::ColorWriteEnable | PrimitiveMiscCaps::BlendOp;
  c.RasterCaps = RasterCaps::ZTest | RasterCaps::FogVertex | RasterCaps::FogTable |
                 RasterCaps::MipMapLodBias | RasterCaps::Anisotropy;
  // Eight low bits, one for each Direct3D comparison function from Never to Always, shared by the
  // depth and alpha tests.
  const uint32_t allCmp = 0xFF;
  c.ZCmpCaps = allCmp;
  c.AlphaCmpCaps = allCmp;
  c.SrcBlendCaps = BlendCaps::All;
  c.DestBlendCaps = BlendCaps::All;
  c.ShadeCaps = ShadeCaps::ColorGouraudRgb | ShadeCaps::AlphaGouraudBlend | ShadeCaps::FogGouraud;
  c.TextureCaps = TextureCaps::Perspective | TextureCaps::Alpha | TextureCaps::Projected |
                  TextureCaps::MipMap;
  c.TextureFilterCaps = TextureFilterCaps::MinPoint | TextureFilterCaps::MinLinear |
                        TextureFilterCaps::MinAnisotropic | TextureFilterCaps::MipPoint |
                        TextureFilterCaps::MipLinear | TextureFilterCaps::MagPoint |
                        TextureFilterCaps::MagLinear | TextureFilterCaps::MagAnisotropic;
  c.TextureAddressCaps = TextureAddressCaps::Wrap | TextureAddressCaps::Mirror |
                         TextureAddressCaps::Clamp | TextureAddressCaps::Border |
                         TextureAddressCaps::IndependentUV | TextureAddressCaps::MirrorOnce;
  c.MaxTextureWidth = 16384;
  c.MaxTextureHeight = 16384;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = 16384;
  c.MaxAnisotropy = 16;
  c.MaxVertexW = 1e10f;
  // The guard band spans the range of a signed 16-bit integer on both axes.
  c.GuardBandLeft = -32768;
  c.GuardBandTop = -32768;
  c.GuardBandRight = 32767;
  c.GuardBandBottom = 32767;
  c.FVFCaps = 8;  // texture coordinate sets
  c.TextureOpCaps = 0x3FFFFFF;
  // The fixed-function emulation blends two texture stages and lights with one directional light.
  c.MaxTextureBlendStages = 2;
  // Matches MaxTextureBlendStages, so each stage can have its own texture.
  c.MaxSimultaneousTextures = 2;
  c.VertexProcessingCaps = VertexProcessingCaps::MaterialSource7 |
                           VertexProcessingCaps::DirectionalLights;
  c.MaxActiveLights = 1;
  c.MaxPointSize = 64;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFF;
  c.MaxStreams = 1;
  c.MaxStreamStride = 255;
  c.VertexShaderVersion = VertexShaderVersion(1, 1);
  // The same number as kVertexShaderConstants in gfx/Device.h; change the two together.
  c.MaxVertexShaderConst = 96;
  // Zero reports that there are no pixel shaders.
  c.PixelShaderVersion = 0;
  return a;
}

}  // namespace gfx
