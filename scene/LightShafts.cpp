// The light shafts: the sun glow with every object painted black over it, drawn into a small
// target, then added over the frame seven times, each a little larger about the sun's point on the
// screen, so the bright parts smear outward from the sun into rays that the trees cut. Everything
// is drawn only where the sprite can make the mask bright, and the seven passes are summed at the
// mask's size before they reach the frame.
#include <algorithm>
#include <cmath>

#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "media/TextureTable.h"
#include "scene/SceneApp.h"

namespace scene {

using gfx::RenderState;
using gfx::TextureStageState;

namespace {

// How far beyond the sprite bilinear filtering of the 256 x 256 mask reaches, with a texel to spare.
constexpr float kMaskFilterReach = 2.0f / 256;

struct Span {
  float lo, hi;
};

// The part of the mask that can be bright: the sprite's extent (mask coordinates are the fractions
// of the viewport the sprite was placed in), widened by what bilinear filtering reaches. Wrapped
// addressing lets a sample at one edge read the other, so a span touching one edge takes the other.
Span BrightSpan(float centre, float halfSize) {
  Span s{std::max(0.0f, centre - halfSize - kMaskFilterReach), std::min(1.0f, centre + halfSize + kMaskFilterReach)};
  if (s.lo <= kMaskFilterReach) s.hi = 1;
  if (s.hi >= 1 - kMaskFilterReach) s.lo = 0;
  return s;
}

// Pass i shows the mask enlarged by 1 + 2m about the sun's point c: mask coordinate t lands at
// c + (1 + 2m)(t - c). Enlarged about any other point, the copies of a gap between two trunks would
// slide sideways past each other instead of drawing out along the line from the sun.
Span OnScreen(Span mask, float c, float m) {
  return {c + (1 + 2 * m) * (mask.lo - c), c + (1 + 2 * m) * (mask.hi - c)};
}

// What all the passes together cover: the first and the last bound it (the sun's point may lie off
// the viewport, outside the span).
Span AllPasses(Span mask, float c) {
  const Span first = OnScreen(mask, c, 0), last = OnScreen(mask, c, 0.05f * float(kShaftPasses - 1));
  return {std::max(0.0f, std::min(first.lo, last.lo)), std::min(1.0f, std::max(first.hi, last.hi))};
}

}  // namespace

void SceneApp::DrawSunMask(gfx::Device* d) {
  d->SetRenderState(RenderState::Lighting, gfx::kFalse);
  gfx::Surface* oldTarget = nullptr;
  gfx::Surface* oldDepth = nullptr;
  d->GetRenderTarget(&oldTarget);
  d->GetDepthStencilSurface(&oldDepth);
  gfx::Surface* maskTarget = pools.textures.GetTextureSurface(sunMaskTarget, 0);
  gfx::Surface* maskDepth = pools.textures.GetTextureSurface(sunMaskDepth, 0);
  // Without its target the mask would be drawn over the frame itself.
  if (maskTarget != nullptr && gfx::Succeeded(d->SetRenderTarget(maskTarget, maskDepth))) {
    d->Clear(0, nullptr, gfx::Clear::Target, 0xFF000000u, 1.0f, 0);

    // Nothing drawn into the mask leaves the sprite's rectangle anything but the clear black, so
    // the rasteriser is kept inside it (a margin of pixels for rounding): the leaves around the
    // sun, sampled for nothing, had most of the mask's few tiles to themselves.
    const SunPlacement& sprite = sun.placement;
    if (clipSunMask) {
      gfx::Viewport mask;
      d->GetViewport(&mask);
      const float w = float(mask.Width), h = float(mask.Height);
      const float hw = sprite.size * 0.5f * 0.75f, hh = sprite.size * 0.5f;
      const auto edge = [](float v, float side, float margin) {
        return int32_t(std::clamp(std::floor(v * side) + margin, 0.0f, side));
      };
      const gfx::Rect inside{edge(sprite.x - hw, w, -2), edge(sprite.y - hh, h, -2), edge(sprite.x + hw, w, 3),
                             edge(sprite.y + hh, h, 3)};
      d->SetScissorRect(&inside);
    }
    d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
    d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
    sun.DrawSun(d, pools, 1.0f);

    d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
    d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
    d->SetRenderState(RenderState::TextureFactor, 0);
    d->SetTextureStageState(0, TextureStageState::ColorOp, gfx::TextureOp::SelectArg2);
    d->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    d->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TextureArg::TFactor);
    // Only the objects cut the light; a hill in front of the sun does not. Only those in front of
    // the sprite can darken it; the rest of the mask stays black whatever is drawn there.
    const float halfWidth = sprite.size * 0.5f * 0.75f + kMaskFilterReach, halfHeight = sprite.size * 0.5f + kMaskFilterReach;
    world::Matrix view, projection;
    d->GetTransform(gfx::TransformState::View, &view);
    d->GetTransform(gfx::TransformState::Projection, &projection);
    const world::FrustumPlanes behindTheSprite = world::ComputeFrustum(
        view, projection, sprite.x - halfWidth, sprite.y - halfHeight, sprite.x + halfWidth, sprite.y + halfHeight);
    // Black is black whatever a second texture would multiply it by, so stage 1 samples nothing
    // here. Only the textures' alpha shapes the mask, at a fifth of the frame's scale and blurred
    // again by every shaft pass, so the nearest mip level serves as well as a blend of two and
    // halves the texels read per fragment (sampling is most of the mask's cost).
    uint32_t colourOp1 = 0, mipFilter0 = 0;
    d->GetTextureStageState(1, TextureStageState::ColorOp, &colourOp1);
    d->GetTextureStageState(0, TextureStageState::MipFilter, &mipFilter0);
    if (leanSunMask) {
      d->SetTextureStageState(1, TextureStageState::ColorOp, gfx::TextureOp::Disable);
    }
    if (sunMaskNearestMip && mipFilter0 == gfx::TextureFilter::Linear) {
      d->SetTextureStageState(0, TextureStageState::MipFilter, gfx::TextureFilter::Point);
    }
    objectMap.DrawObjects(d, pools, behindTheSprite);
    d->SetTextureStageState(0, TextureStageState::MipFilter, mipFilter0);
    d->SetTextureStageState(1, TextureStageState::ColorOp, colourOp1);

    d->SetTextureStageState(0, TextureStageState::ColorOp, gfx::TextureOp::Modulate);
    d->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    d->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TextureArg::Diffuse);
    d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
    d->SetRenderState(RenderState::Lighting, gfx::kFalse);
    d->SetScissorRect(nullptr);
    d->SetRenderTarget(oldTarget, oldDepth);
  }
  gfx::SafeRelease(maskTarget);
  gfx::SafeRelease(maskDepth);
  gfx::SafeRelease(oldTarget);
  gfx::SafeRelease(oldDepth);
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
}


void SceneApp::DrawLightShafts(gfx::Device* d, const gfx::Viewport& viewport) {
  const SunPlacement& sprite = sun.placement;
  const Span u = BrightSpan(sprite.x, sprite.size * 0.5f * 0.75f);
  const Span v = BrightSpan(sprite.y, sprite.size * 0.5f);
  if (u.hi <= u.lo || v.hi <= v.lo) return;

  pools.buffers.UseVertexBuffer(screenQuad);
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);

  // The passes add up in a target of the mask's size, which is then added to the frame once: the
  // sum is as smooth as the 256 x 256 mask it comes from, so the small target loses nothing the eye
  // sees (at 1280 x 720 no pixel moves by more than 3 %), and seven full-screen blends become one.
  // Without that target they go to the frame.
  gfx::Surface* frameTarget = nullptr;
  gfx::Surface* frameDepth = nullptr;
  gfx::Surface* sumTarget = pools.textures.GetTextureSurface(shaftTarget, 0);
  const bool summed = sumTarget != nullptr;
  gfx::Viewport passViewport = viewport;
  if (summed) {
    d->GetRenderTarget(&frameTarget);
    d->GetDepthStencilSurface(&frameDepth);
    if (gfx::Succeeded(d->SetRenderTarget(sumTarget, nullptr))) {
      d->GetViewport(&passViewport);
      d->Clear(0, nullptr, gfx::Clear::Target, 0xFF000000u, 1.0f, 0);
    } else {
      gfx::SafeRelease(frameTarget);
      gfx::SafeRelease(frameDepth);
      gfx::SafeRelease(sumTarget);
    }
  }

  pools.textures.SetTexture(0, sunMaskTarget);
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  // The mask times itself: its bright core adds far more than its dim fringe.
  d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcColor);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
  // Only where the mask can be bright: everywhere else a pass would add black.
  for (int i = 0; i < kShaftPasses; ++i) {
    const uint32_t grey = uint32_t((1 - float(i) / 9) * 255);
    const float m = 0.05f * float(i);
    const Span x = OnScreen(u, sprite.x, m), y = OnScreen(v, sprite.y, m);
    if (uint8_t* data = pools.buffers.LockVertices(screenQuad)) {
      media::WriteScreenQuad(reinterpret_cast<media::ScreenVertex*>(data), passViewport, x.lo, y.lo, x.hi - x.lo,
                             y.hi - y.lo, grey * 0x01010101u, u.lo, v.lo, u.hi, v.hi);
      pools.buffers.UnlockVertices(screenQuad);
    }
    d->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
  }

  if (sumTarget != nullptr) {
    d->SetRenderTarget(frameTarget, frameDepth);
    // Each pixel of the frame reads the sum where its own centre fell in the small target: half a
    // texel on, as the small target's texels hold the values of their top-left pixel centres.
    const float du = 0.5f / float(passViewport.Width), dv = 0.5f / float(passViewport.Height);
    const Span cx = AllPasses(u, sprite.x), cy = AllPasses(v, sprite.y);
    pools.textures.SetTexture(0, shaftTarget);
    d->SetRenderState(RenderState::SrcBlend, gfx::Blend::One);
    if (cx.hi > cx.lo && cy.hi > cy.lo) {
      if (uint8_t* data = pools.buffers.LockVertices(screenQuad)) {
        media::WriteScreenQuad(reinterpret_cast<media::ScreenVertex*>(data), viewport, cx.lo, cy.lo, cx.hi - cx.lo,
                               cy.hi - cy.lo, 0xFFFFFFFFu, cx.lo + du, cy.lo + dv, cx.hi + du, cy.hi + dv);
        pools.buffers.UnlockVertices(screenQuad);
      }
      d->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
    }
  }
  gfx::SafeRelease(sumTarget);
  gfx::SafeRelease(frameTarget);
  gfx::SafeRelease(frameDepth);
  d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
}

}  // namespace scene
