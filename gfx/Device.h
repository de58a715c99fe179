// Device: the one drawing device of a window, shaped like the Direct3D 8 device the scene code was
// designed for (frame, state, transforms, lights and material, render targets, buffers, vertex
// shaders, draws, gamma) plus a few operations of our own for tests, screenshots and measurements.
//
// Made by Direct3D::CreateDevice (gfx/Direct3D.h) and released by its owner. Call order per frame:
// TestCooperativeLevel, BeginScene, Clear and draws, EndScene, Present. Draws outside
// BeginScene/EndScene fail with D3DERR_INVALIDCALL.
//
// Rendering goes to an offscreen back buffer whose rows run top first like a Direct3D surface, so
// render-target textures and the back buffer are sampled alike. Present scales it to the window when
// the sizes differ, applies the gamma ramp and swaps (with vsync for the default interval). The
// system's display gamma is never touched.
//
// Device loss is simulated: TestCooperativeLevel answers D3DERR_DEVICELOST while the window is
// minimised or hidden (or after ForceDeviceLoss), then D3DERR_DEVICENOTRESET until Reset succeeds.
// Resources of the managed pool survive a reset; state returns to its defaults.
//
// Who implements what: the device core (frame, Present, Reset, loss, gamma, caps, display mode,
// back buffer, read-back: gfx/GlDeviceFrame.cpp and gfx/GlDevice*.cpp of "device"); states,
// transforms, lights, textures, buffers, draws, render targets and vertex shaders by "pipeline"
// (gfx/GlDeviceState.cpp, GlDeviceDraw.cpp, GlDeviceResources.cpp, GlDeviceTargets.cpp,
// GlDeviceShaders.cpp). All share the internal state of gfx/GlDeviceImpl.h.
//
// Never throws; every failure is an HResult. Not thread-safe: one thread owns the device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/Resource.h"
#include "gfx/Types.h"

namespace gfx {

// Handles from CreateVertexShader lie above every FVF code, so SetVertexShader takes either.
constexpr uint32_t kVertexShaderHandleBase = 0xF0000000u;
constexpr bool IsVertexShaderHandle(uint32_t value) { return value > kVertexShaderHandleBase; }

// CreateVertexShader usage: the shader is run on the CPU (accepted and ignored).
constexpr uint32_t kVertexShaderUsageSoftware = 1;

// Number of 4-float constant registers of the vertex-shader constant file.
constexpr uint32_t kVertexShaderConstants = 96;

class Direct3D;

class Device : public Unknown {
 public:
  // --- Frame -----------------------------------------------------------------------------------
  // S_OK, D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET.
  virtual HResult TestCooperativeLevel() = 0;
  virtual HResult BeginScene() = 0;
  virtual HResult EndScene() = 0;
  // rects null = the whole viewport; flags from Clear::; colour ARGB; z in 0..1.
  virtual HResult Clear(uint32_t count, const Rect* rects, uint32_t flags, Color color, float z,
                        uint32_t stencil) = 0;
  // Only whole-buffer presents are supported: every argument must be null.
  virtual HResult Present(const Rect* source, const Rect* dest, void* overrideWindow,
                          const void* dirtyRegion) = 0;
  // Rebuilds the back buffer from params (size, format, multisampling, depth) and returns every
  // state to its default. Fails with D3DERR_DEVICELOST while the loss lasts.
  virtual HResult Reset(PresentParameters* params) = 0;

  // --- State -----------------------------------------------------------------------------------
  virtual HResult SetRenderState(RenderState state, uint32_t value) = 0;
  virtual HResult GetRenderState(RenderState state, uint32_t* value) = 0;
  virtual HResult SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) = 0;
  virtual HResult GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) = 0;
  virtual HResult SetTransform(TransformState state, const Matrix* matrix) = 0;
  virtual HResult GetTransform(TransformState state, Matrix* matrix) = 0;
  virtual HResult SetMaterial(const Material* material) = 0;
  virtual HResult GetMaterial(Material* material) = 0;
  virtual HResult SetLight(uint32_t index, const Light* light) = 0;
  virtual HResult GetLight(uint32_t index, Light* light) = 0;
  virtual HResult LightEnable(uint32_t index, int32_t enable) = 0;
  virtual HResult GetLightEnable(uint32_t index, int32_t* enable) = 0;
  virtual HResult SetViewport(const Viewport* viewport) = 0;
  virtual HResult GetViewport(Viewport* viewport) = 0;
  // Ours: draws touch only the pixels of the render target inside rect (left and top included,
  // right and bottom not); null lets them touch the whole target again. Clear ignores it, and
  // SetRenderTarget and Reset drop it, as they set the viewport anew.
  virtual HResult SetScissorRect(const Rect* rect) = 0;

  // --- Render targets --------------------------------------------------------------------------
  // The back buffer (index 0) and the automatic depth surface; the caller releases them.
  virtual HResult GetBackBuffer(uint32_t index, Surface** surface) = 0;
  virtual HResult GetRenderTarget(Surface** surface) = 0;
  virtual HResult GetDepthStencilSurface(Surface** surface) = 0;
  // color null keeps the current target; depth null renders without depth. The viewport then
  // covers the whole new target.
  virtual HResult SetRenderTarget(Surface* color, Surface* depth) = 0;
  virtual HResult CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                            MultiSampleType multiSample, Surface** surface) = 0;

  // --- Textures --------------------------------------------------------------------------------
  // levels 0 = the full chain down to 1 x 1.
  virtual HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                Format format, Pool pool, Texture** texture) = 0;
  virtual HResult SetTexture(uint32_t stage, Texture* texture) = 0;
  virtual HResult GetTexture(uint32_t stage, Texture** texture) = 0;

  // --- Geometry --------------------------------------------------------------------------------
  virtual HResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                     VertexBuffer** buffer) = 0;
  // format Index16 (or Index32).
  virtual HResult CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                    IndexBuffer** buffer) = 0;
  virtual HResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) = 0;
  virtual HResult SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) = 0;
  virtual HResult DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                                uint32_t primitiveCount) = 0;
  virtual HResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                       uint32_t startIndex, uint32_t primitiveCount) = 0;
  // Vertices from the caller's memory (stream 0 is unset afterwards, as Direct3D does).
  virtual HResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                  uint32_t stride) = 0;

  // --- Vertex shaders --------------------------------------------------------------------------
  // declaration: declaration tokens ending in 0xFFFFFFFF; function: the assembled token stream
  // (version token first, 0x0000FFFF last). The handle is above kVertexShaderHandleBase.
  virtual HResult CreateVertexShader(const uint32_t* declaration, const uint32_t* function,
                                     uint32_t* handle, uint32_t usage) = 0;
  // A handle from CreateVertexShader, or an FVF code for the fixed-function pipeline.
  virtual HResult SetVertexShader(uint32_t handleOrFvf) = 0;
  virtual HResult GetVertexShader(uint32_t* handleOrFvf) = 0;
  virtual HResult DeleteVertexShader(uint32_t handle) = 0;
  // count registers of four floats starting at reg.
  virtual HResult SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) = 0;
  virtual HResult GetVertexShaderConstant(uint32_t reg, void* data, uint32_t count) = 0;

  // --- Gamma, caps, display --------------------------------------------------------------------
  // The ramp takes effect at the next Present, as a lookup of its final pass. flags kGammaCalibrate
  // or kGammaNoCalibration (both mean the same here).
  virtual void SetGammaRamp(uint32_t flags, const GammaRamp* ramp) = 0;
  virtual void GetGammaRamp(GammaRamp* ramp) = 0;
  virtual HResult GetDeviceCaps(Caps* caps) = 0;
  // The mode the device was made (or last reset) for: back-buffer size and format.
  virtual HResult GetDisplayMode(DisplayMode* mode) = 0;
  virtual HResult GetDirect3D(Direct3D** direct3D) = 0;
  virtual HResult GetCreationPresentParameters(PresentParameters* params) = 0;

  // --- Our own ---------------------------------------------------------------------------------
  // The back buffer as it stands (before gamma), resolved when multisampled: width x height RGBA
  // pixels, top row first, into rgba (capacity bytes). Works inside or outside a scene.
  virtual HResult ReadBackBuffer(uint8_t* rgba, size_t capacity, uint32_t* width,
                                 uint32_t* height) = 0;
  // The picture Present makes of the back buffer as it stands: scaled to the window's size and
  // through the current gamma ramp; same layout. Works headless too.
  virtual HResult ReadPresented(uint8_t* rgba, size_t capacity, uint32_t* width,
                                uint32_t* height) = 0;
  // Makes TestCooperativeLevel report a loss, as if the window had been minimised and restored.
  virtual void ForceDeviceLoss() = 0;
  // Returns once everything submitted so far is drawn, so a measurement can put the rasteriser's
  // work where it was asked for.
  virtual void Finish() = 0;
};

}  // namespace gfx
