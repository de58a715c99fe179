// Render, texture-stage, transform, material, light and viewport state of the GL device: stored
// here, turned into GL state at draw time.
#include <cstring>

#include "gfx/GlDeviceImpl.h"

namespace gfx {

namespace {
// The setters and getters index renderStates directly, so this check is what keeps an out-of-range
// state from reaching past the array. The value stored under the state is not checked.
bool ValidRenderState(RenderState state) { return uint32_t(state) < kRenderStateCount; }
bool ValidStageState(uint32_t stage, TextureStageState type) {
  return stage < kMaxTextureStages && uint32_t(type) < kTextureStageStateCount;
}

// Maps a transform state to the matrix that stores it, or to null for a state this device does not
// hold. SetTransform and GetTransform share it, so both accept exactly the same states.
Matrix* TransformSlot(GlPipelineState& pipe, TransformState state) {
  switch (state) {
    case TransformState::World: return &pipe.world;
    case TransformState::View: return &pipe.view;
    case TransformState::Projection: return &pipe.projection;
    default: break;
  }
  const uint32_t t = uint32_t(state);
  // Texture transforms are found by offset, which relies on Texture0 to Texture7 having
  // consecutive values: Texture0 + 2 lands on textureTransforms[2].
  if (t >= uint32_t(TransformState::Texture0) && t <= uint32_t(TransformState::Texture7)) {
    return &pipe.textureTransforms[t - uint32_t(TransformState::Texture0)];
  }
  return nullptr;
}

// Render states are 32-bit words, and the float ones carry the bit pattern of the float rather
// than a converted number: 1.0f is stored as 0x3F800000, not as 1. The memcpy does this without
// breaking the aliasing rules.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
}  // namespace

// Does not bump serial or touch the viewport, scissor, bindings and shader constants.
// PipelineCreate and PipelineReset call BindBackBuffer right after it, which sets the viewport and
// scissor and bumps serial, so programs upload the new defaults.
void SetDefaultStates(GlPipelineState& s, bool zEnable) {
  // Zero is the default of each state not set below, such as Ambient, FogColor and AlphaRef, so
  // the fill has to come first.
  s.renderStates.fill(0);
  auto rs = [&s](RenderState state, uint32_t value) { s.renderStates[uint32_t(state)] = value; };
  // The callers pass whether the back buffer has a depth buffer, so depth testing starts off on a
  // device without one.
  rs(RenderState::ZEnable, zEnable ? ZBuffer::True : ZBuffer::False);
  rs(RenderState::FillMode, Fill::Solid);
  rs(RenderState::ShadeMode, Shade::Gouraud);
  rs(RenderState::ZWriteEnable, kTrue);
  rs(RenderState::LastPixel, kTrue);
  // Source times one plus destination times zero leaves the source colour unchanged, so turning
  // blending on without choosing factors still draws opaque.
  rs(RenderState::SrcBlend, Blend::One);
  rs(RenderState::DestBlend, Blend::Zero);
  rs(RenderState::CullMode, Cull::Ccw);
  rs(RenderState::ZFunc, Cmp::LessEqual);
  rs(RenderState::AlphaFunc, Cmp::Always);
  rs(RenderState::FogStart, FloatBits(0.0f));
  rs(RenderState::FogEnd, FloatBits(1.0f));
  rs(RenderState::FogDensity, FloatBits(1.0f));
  rs(RenderState::StencilFail, StencilOp::Keep);
  rs(RenderState::StencilZFail, StencilOp::Keep);
  rs(RenderState::StencilPass, StencilOp::Keep);
  rs(RenderState::StencilFunc, Cmp::Always);
  rs(RenderState::StencilMask, 0xFFFFFFFFu);
  rs(RenderState::StencilWriteMask, 0xFFFFFFFFu);
  rs(RenderState::TextureFactor, 0xFFFFFFFFu);
  rs(RenderState::Clipping, kTrue);
  rs(RenderState::Lighting, kTrue);
  rs(RenderState::ColorVertex, kTrue);
  rs(RenderState::LocalViewer, kTrue);
  rs(RenderState::DiffuseMaterialSource, MaterialSource::Color1);
  rs(RenderState::SpecularMaterialSource, MaterialSource::Color2);
  rs(RenderState::AmbientMaterialSource, MaterialSource::Material);
  rs(RenderState::EmissiveMaterialSource, MaterialSource::Material);
  rs(RenderState::PointSize, FloatBits(1.0f));
  rs(RenderState::PointSizeMin, FloatBits(0.0f));
  rs(RenderState::PointScaleA, FloatBits(1.0f));
  rs(RenderState::PointSizeMax, FloatBits(64.0f));
  rs(RenderState::MultiSampleAntialias, kTrue);
  rs(RenderState::MultiSampleMask, 0xFFFFFFFFu);
  // One bit per channel, red, green, blue and alpha from the lowest up; 0xF writes all four.
  rs(RenderState::ColorWriteEnable, 0xFu);
  rs(RenderState::BlendOp, BlendOperation::Add);
  rs(RenderState::PositionOrder, 3);  // cubic
  rs(RenderState::NormalOrder, 1);    // linear

  for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
    auto& st = s.stageStates[stage];
    st.fill(0);
    auto ts = [&st](TextureStageState type, uint32_t value) { st[uint32_t(type)] = value; };
    // Only stage 0 is active at first: it multiplies the texture with Current, which at stage 0 is
    // the diffuse colour. The Disable at stage 1 ends the cascade there.
    ts(TextureStageState::ColorOp, stage == 0 ? TextureOp::Modulate : TextureOp::Disable);
    ts(TextureStageState::ColorArg1, TextureArg::Texture);
    ts(TextureStageState::ColorArg2, TextureArg::Current);
    // Alpha is not modulated like colour: stage 0 takes the texture's alpha alone.
    ts(TextureStageState::AlphaOp, stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
    ts(TextureStageState::AlphaArg1, TextureArg::Texture);
    ts(TextureStageState::AlphaArg2, TextureArg::Current);
    // Stage n reads coordinate set n by default, so this one value differs from stage to stage
    // beyond the first.
    ts(TextureStageState::TexCoordIndex, stage);
    ts(TextureStageState::AddressU, TextureAddress::Wrap);
    ts(TextureStageState::AddressV, TextureAddress::Wrap);
    ts(TextureStageState::AddressW, TextureAddress::Wrap);
    ts(TextureStageState::MagFilter, TextureFilter::Point);
    ts(TextureStageState::MinFilter, TextureFilter::Point);
    ts(TextureStageState::MipFilter, TextureFilter::None);
    ts(TextureStageState::MaxAnisotropy, 1);
    ts(TextureStageState::TextureTransformFlags, TextureTransform::Disable);
    ts(TextureStageState::ColorArg0, TextureArg::Current);
    ts(TextureStageState::AlphaArg0, TextureArg::Current);
    ts(TextureStageState::ResultArg, TextureArg::Current);
  }
  // The starting values of matrices, material and lights come from the types' own initialisers, so
  // a change there also changes what a new or reset device starts with.
  s.world = s.view = s.projection = Matrix{};
  s.textureTransforms.fill(Matrix{});
  s.material = Material{};
  s.lights.fill(Light{});
  s.lightEnabled.fill(0);
}

HResult GlDevice::SetRenderState(RenderState state, uint32_t value) {
  if (!ValidRenderState(state)) return D3DERR_INVALIDCALL;
  pipe.renderStates[uint32_t(state)] = value;
  // Only these reach uniforms; the rest are read at each draw, so they need no new upload.
  switch (state) {
    case RenderState::TextureFactor: case RenderState::AlphaRef: case RenderState::Ambient:
    case RenderState::FogColor: case RenderState::FogStart: case RenderState::FogEnd:
    case RenderState::FogDensity:
      // A program whose uploadedSerial still equals serial skips its upload, so a render state
      // that newly feeds a uniform must join this list or draws keep using its old value.
      ++pipe.serial;
      break;
    default: break;
  }
  return S_OK;
}

HResult GlDevice::GetRenderState(RenderState state, uint32_t* value) {
  if (!ValidRenderState(state) || !value) return D3DERR_INVALIDCALL;
  *value = pipe.renderStates[uint32_t(state)];
  return S_OK;
}

// Leaves serial alone, so a changed stage value does not by itself cause a uniform upload; it
// takes effect through what a draw reads from stageStates.
HResult GlDevice::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) {
  if (!ValidStageState(stage, type)) return D3DERR_INVALIDCALL;
  pipe.stageStates[stage][uint32_t(type)] = value;
  return S_OK;
}

HResult GlDevice::GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) {
  if (!ValidStageState(stage, type) || !value) return D3DERR_INVALIDCALL;
  *value = pipe.stageStates[stage][uint32_t(type)];
  return S_OK;
}

HResult GlDevice::SetTransform(TransformState state, const Matrix* matrix) {
  Matrix* slot = TransformSlot(pipe, state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *slot = *matrix;
  ++pipe.serial;
  return S_OK;
}

HResult GlDevice::GetTransform(TransformState state, Matrix* matrix) {
  Matrix* slot = TransformSlot(pipe, state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return S_OK;
}

HResult GlDevice::SetMaterial(const Material* material) {
  if (!material) return D3DERR_INVALIDCALL;
  pipe.material = *material;
  ++pipe.serial;
  return S_OK;
}

HResult GlDevice::GetMaterial(Material* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = pipe.material;
  return S_OK;
}

// The index is the slot in the light array, so indices from kMaxActiveLights up are refused.
// Storing a light does not switch it on; that is left to LightEnable.
HResult GlDevice::SetLight(uint32_t index, const Light* light) {
  if (index >= kMaxActiveLights || !light) return D3DERR_INVALIDCALL;
  pipe.lights[index] = *light;
  ++pipe.serial;
  return S_OK;
}

HResult GlDevice::GetLight(uint32_t index, Light* light) {
  if (index >= kMaxActiveLights || !light) return D3DERR_INVALIDCALL;
  *light = pipe.lights[index];
  return S_OK;
}

HResult GlDevice::LightEnable(uint32_t index, int32_t enable) {
  if (index >= kMaxActiveLights) return D3DERR_INVALIDCALL;
  // Any non-zero value is stored as 1, so enabling with -1 reads back as 1 from GetLightEnable.
  pipe.lightEnabled[index] = enable ? 1 : 0;
  ++pipe.serial;
  return S_OK;
}

HResult GlDevice::GetLightEnable(uint32_t index, int32_t* enable) {
  if (index >= kMaxActiveLights || !enable) return D3DERR_INVALIDCALL;
  *enable = pipe.lightEnabled[index];
  return S_OK;
}

// The rectangle is stored as given, without comparing it to the target's size. SetRenderTarget and
// a reset replace it with the full target, so a caller wanting a smaller viewport sets it after
// changing targets.
HResult GlDevice::SetViewport(const Viewport* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  pipe.viewport = *viewport;
  ++pipe.serial;
  return S_OK;
}

HResult GlDevice::SetScissorRect(const Rect* rect) {
  // A null rectangle turns the scissor off and leaves the old rectangle stored but unused. No
  // uniform depends on the scissor, so serial stays as it is.
  pipe.scissorOn = rect != nullptr;
  if (rect) pipe.scissor = *rect;
  return S_OK;
}

HResult GlDevice::GetViewport(Viewport* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = pipe.viewport;
  return S_OK;
}

}  // namespace gfx
