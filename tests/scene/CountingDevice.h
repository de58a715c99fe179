// CountingDevice: a device that passes every call on to a real one and counts the draw calls and the
// texture changes of stage 0, so tests and benchmarks can say what a pass submits.
#pragma once

#include <cstdint>

#include "gfx/Device.h"

namespace testscene {

using namespace gfx;  // the device interface spelled as it is declared

// Stands wherever a gfx::Device is expected and hands each call to the inner device with the same
// arguments, returning its result unchanged. Only SetTexture and the three draw calls do anything
// more, and they count before forwarding, so a call that the inner device fails is counted as
// well. A virtual method added to gfx::Device needs a forwarder here: if it has a default body,
// leaving it out compiles but runs that body instead of the inner device's.
class CountingDevice final : public gfx::Device {
 public:
  // The pointer is kept as it is, with no AddRef and no null check, so the device has to be there
  // for as long as calls are made through this object.
  explicit CountingDevice(gfx::Device* device) : inner(device) {}
  // The wrapper has no reference count of its own. References are taken and given back on the
  // inner device, and no Release deletes the wrapper, whose lifetime is its creator's business.
  uint32_t AddRef() override { return inner->AddRef(); }
  uint32_t Release() override { return inner->Release(); }
  HResult TestCooperativeLevel() override { return inner->TestCooperativeLevel(); }
  // A new scene does not start a new count. Whoever measures one pass sets the counters to 0
  // first, as the ModelDraw tests do before they draw.
  HResult BeginScene() override { return inner->BeginScene(); }
  HResult EndScene() override { return inner->EndScene(); }
  // A clear is not a draw here, so it leaves the counters alone.
  HResult Clear(uint32_t count, const Rect* rects, uint32_t flags, Color color, float z, uint32_t stencil) override { return inner->Clear(count, rects, flags, color, z, stencil); }
  HResult Present(const Rect* source, const Rect* dest, void* overrideWindow, const void* dirtyRegion) override { return inner->Present(source, dest, overrideWindow, dirtyRegion); }
  // Resets the inner device only; the counts run on across it.
  HResult Reset(PresentParameters* params) override { return inner->Reset(params); }
  HResult SetRenderState(RenderState state, uint32_t value) override { return inner->SetRenderState(state, value); }
  HResult GetRenderState(RenderState state, uint32_t* value) override { return inner->GetRenderState(state, value); }
  HResult SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override { return inner->SetTextureStageState(stage, type, value); }
  HResult GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) override { return inner->GetTextureStageState(stage, type, value); }
  HResult SetTransform(TransformState state, const Matrix* matrix) override { return inner->SetTransform(state, matrix); }
  HResult GetTransform(TransformState state, Matrix* matrix) override { return inner->GetTransform(state, matrix); }
  HResult SetMaterial(const Material* material) override { return inner->SetMaterial(material); }
  HResult GetMaterial(Material* material) override { return inner->GetMaterial(material); }
  HResult SetLight(uint32_t index, const Light* light) override { return inner->SetLight(index, light); }
  HResult GetLight(uint32_t index, Light* light) override { return inner->GetLight(index, light); }
  HResult LightEnable(uint32_t index, int32_t enable) override { return inner->LightEnable(index, enable); }
  HResult GetLightEnable(uint32_t index, int32_t* enable) override { return inner->GetLightEnable(index, enable); }
  HResult SetViewport(const Viewport* viewport) override { return inner->SetViewport(viewport); }
  HResult GetViewport(Viewport* viewport) override { return inner->GetViewport(viewport); }
  HResult SetScissorRect(const Rect* rect) override { return inner->SetScissorRect(rect); }
  HResult GetBackBuffer(uint32_t index, Surface** surface) override { return inner->GetBackBuffer(index, surface); }
  HResult GetRenderTarget(Surface** surface) override { return inner->GetRenderTarget(surface); }
  HResult GetDepthStencilSurface(Surface** surface) override { return inner->GetDepthStencilSurface(surface); }
  HResult SetRenderTarget(Surface* color, Surface* depth) override { return inner->SetRenderTarget(color, depth); }
  HResult CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, MultiSampleType multiSample, Surface** surface) override { return inner->CreateDepthStencilSurface(width, height, format, multiSample, surface); }
  // The caller gets the inner device's own texture, not a wrapped one, so code that casts it to
  // the concrete type, as the held-texture tests do with gfx::GlTexture, still works.
  HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool, Texture** texture) override { return inner->CreateTexture(width, height, levels, usage, format, pool, texture); }
  // Counts calls, not differences: setting the texture that is already set, or null, adds one too.
  // That is what lets a test see whether the caller skips needless sets: two bark groups followed
  // by a leaf group should give 2, not 3. Other stages are forwarded uncounted.
  HResult SetTexture(uint32_t stage, Texture* texture) override { if (stage == 0) ++textureChanges; return inner->SetTexture(stage, texture); }
  HResult GetTexture(uint32_t stage, Texture** texture) override { return inner->GetTexture(stage, texture); }
  HResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** buffer) override { return inner->CreateVertexBuffer(length, usage, fvf, pool, buffer); }
  HResult CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** buffer) override { return inner->CreateIndexBuffer(length, usage, format, pool, buffer); }
  HResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override { return inner->SetStreamSource(stream, buffer, stride); }
  HResult SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) override { return inner->SetIndices(buffer, baseVertexIndex); }
  // One call is one draw however many primitives it asks for: two calls of 6 primitives each add 2
  // to draws and 12 to primitives.
  HResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override { ++draws; primitives += primitiveCount; return inner->DrawPrimitive(type, startVertex, primitiveCount); }
  // It is primitiveCount that is added, not numVertices: a quad of 4 vertices drawn as 2 triangles
  // adds 2.
  HResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) override { ++draws; primitives += primitiveCount; return inner->DrawIndexedPrimitive(type, minIndex, numVertices, startIndex, primitiveCount); }
  HResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override { ++draws; return inner->DrawPrimitiveUP(type, primitiveCount, vertices, stride); }
  HResult CreateVertexShader(const uint32_t* declaration, const uint32_t* function, uint32_t* handle, uint32_t usage) override { return inner->CreateVertexShader(declaration, function, handle, usage); }
  HResult SetVertexShader(uint32_t handleOrFvf) override { return inner->SetVertexShader(handleOrFvf); }
  HResult GetVertexShader(uint32_t* handleOrFvf) override { return inner->GetVertexShader(handleOrFvf); }
  HResult DeleteVertexShader(uint32_t handle) override { return inner->DeleteVertexShader(handle); }
  HResult SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) override { return inner->SetVertexShaderConstant(reg, data, count); }
  HResult GetVertexShaderConstant(uint32_t reg, void* data, uint32_t count) override { return inner->GetVertexShaderConstant(reg, data, count); }
  void SetGammaRamp(uint32_t flags, const GammaRamp* ramp) override { inner->SetGammaRamp(flags, ramp); }
  void GetGammaRamp(GammaRamp* ramp) override { inner->GetGammaRamp(ramp); }
  HResult GetDeviceCaps(Caps* caps) override { return inner->GetDeviceCaps(caps); }
  HResult GetDisplayMode(DisplayMode* mode) override { return inner->GetDisplayMode(mode); }
  // What comes back belongs to the inner device, so anything reached through it goes past the
  // counters.
  HResult GetDirect3D(Direct3D** direct3D) override { return inner->GetDirect3D(direct3D); }
  HResult GetCreationPresentParameters(PresentParameters* params) override { return inner->GetCreationPresentParameters(params); }
  // Pixels come straight from the inner device, so frames drawn through the wrapper can be
  // compared byte for byte.
  HResult ReadBackBuffer(uint8_t* rgba, size_t capacity, uint32_t* width, uint32_t* height) override { return inner->ReadBackBuffer(rgba, capacity, width, height); }
  HResult ReadPresented(uint8_t* rgba, size_t capacity, uint32_t* width, uint32_t* height) override { return inner->ReadPresented(rgba, capacity, width, height); }
  void ForceDeviceLoss() override { inner->ForceDeviceLoss(); }
  void Finish() override { inner->Finish(); }

  // Not owned: there is no destructor here that releases it. Calls made directly on this device
  // are not counted.
  gfx::Device* inner;
  // The counters are public and start at 0, and nothing in the class sets them back. A caller
  // either zeroes them or takes the difference of two readings.
  uint64_t draws = 0;
  uint64_t primitives = 0;  // triangles (or lines, points) asked for by the draws
  uint64_t textureChanges = 0;  // stage 0
};

}  // namespace testscene
