// The light shafts: the sun glow with every object painted black over it, drawn into a small
// target, then added over the frame seven times, each a little larger about the screen centre, so
// the bright parts smear into rays that the trees cut.
#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/TextureTable.h"
#include "scene/SceneApp.h"

namespace scene {

using gfx::RenderState;
using gfx::TextureStageState;

void SceneApp::DrawSunMask(gfx::Device* d) {
  d->SetRenderState(RenderState::Lighting, gfx::kFalse);
  gfx::Surface* oldTarget = nullptr;
  gfx::Surface* oldDepth = nullptr;
  d->GetRenderTarget(&oldTarget);
  d->GetDepthStencilSurface(&oldDepth);
  gfx::Surface* maskTarget = media::textureTable.GetTextureSurface(sunMaskTarget, 0);
  gfx::Surface* maskDepth = media::textureTable.GetTextureSurface(sunMaskDepth, 0);
  // Without its target the mask would be drawn over the frame itself.
  if (maskTarget != nullptr && gfx::Succeeded(d->SetRenderTarget(maskTarget, maskDepth))) {
    d->Clear(0, nullptr, gfx::Clear::Target, 0xFF000000u, 1.0f, 0);

    d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
    d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
    sun.DrawSun(d, 1.0f);

    d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
    d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
    d->SetRenderState(RenderState::TextureFactor, 0);
    d->SetTextureStageState(0, TextureStageState::ColorOp, gfx::TextureOp::SelectArg2);
    d->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    d->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TextureArg::TFactor);
    // Only the objects cut the light; a hill in front of the sun does not.
    objectMap.DrawObjects(d, frustum);

    d->SetTextureStageState(0, TextureStageState::ColorOp, gfx::TextureOp::Modulate);
    d->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    d->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TextureArg::Diffuse);
    d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
    d->SetRenderState(RenderState::Lighting, gfx::kFalse);
    d->SetRenderTarget(oldTarget, oldDepth);
  }
  gfx::SafeRelease(maskTarget);
  gfx::SafeRelease(maskDepth);
  gfx::SafeRelease(oldTarget);
  gfx::SafeRelease(oldDepth);
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
}

void SceneApp::DrawLightShafts(gfx::Device* d, const gfx::Viewport& viewport) {
  media::bufferPool.UseVertexBuffer(screenQuad);
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
  media::textureTable.SetTexture(0, sunMaskTarget);
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  // The mask times itself: its bright core adds far more than its dim fringe.
  d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcColor);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
  for (int i = 0; i < kShaftPasses; ++i) {
    const uint32_t grey = uint32_t((1 - float(i) / 9) * 255);
    const float m = 0.05f * float(i);
    if (uint8_t* data = media::bufferPool.LockVertices(screenQuad)) {
      media::WriteScreenQuad(reinterpret_cast<media::ScreenVertex*>(data), viewport, -m, -m, 1 + 2 * m, 1 + 2 * m,
                             grey * 0x01010101u, 0, 0, 1, 1);
      media::bufferPool.UnlockVertices(screenQuad);
    }
    d->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
  }
  d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
}

}  // namespace scene
