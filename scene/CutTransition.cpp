/*
 * Fades a snapshot over the frame in two blended passes, both driven by one alpha from 0 to 255.
 * InitTransition has to succeed first, because updating and drawing test ready and otherwise
 * return at once. Nothing here renders into the snapshot texture; drawing only reads it.
 */
#include "scene/CutTransition.h"

#include <algorithm>

#include "gfx/D3dxTexture.h"
#include "gfx/Device.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "scene/ScreenQuad.h"

namespace scene {

void CutTransition::InitTransition(gfx::Device* device, media::DeviceResources& pools, gfx::Format backBufferFormat,
                                   gfx::Format depthFormat) {
  // Cleared first, so that each early return below leaves drawing switched off.
  ready = false;
  gfx::Caps caps;
  if (gfx::Failed(device->GetDeviceCaps(&caps))) return;
  size = std::min<uint32_t>(caps.MaxTextureWidth, 1024);
  if (size == 0) return;
  if (gfx::Failed(gfx::CreateTexture(device, size, size, 1, gfx::Usage::RenderTarget, backBufferFormat,
                                     gfx::Pool::Default, &texture))) {
    texture = nullptr;
    return;
  }
  // A depth surface must be at least as large as the render target it is used with, hence the same
  // size. If it fails, the texture is released too, so the two exist together or not at all.
  if (gfx::Failed(device->CreateDepthStencilSurface(size, size, depthFormat, gfx::MultiSampleType::None,
                                                    &depthSurface))) {
    depthSurface = nullptr;
    gfx::SafeRelease(texture);
    return;
  }
  ready = true;
  pools.buffers.CreatePoolVertexBuffer(quad, media::kFvfScreen, 4);
  FillStillQuad(pools, quad);
}

void CutTransition::Release() {
  gfx::SafeRelease(depthSurface);
  gfx::SafeRelease(texture);
  ready = false;
}

// Moves alpha by speed per unit of dt and stops at the end of the range: at speed 20 a fall from
// 255 to 0 takes 12.75 units.
void CutTransition::UpdateTransition(float dt) {
  if (!ready) return;
  if (rising) {
    alpha += dt * speed;
    if (alpha > 255) alpha = 255;
  } else {
    alpha -= dt * speed;
    if (alpha < 0) alpha = 0;
  }
}

void CutTransition::DrawTransition(gfx::Device* device, media::DeviceResources& pools) {
  using gfx::RenderState;
  if (!ready) return;
  const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 255.0f));
  device->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
  pools.buffers.FillScreenQuad(quad, 0, 0, 1, 1, a * 0x1000000u + 0xFFFFFFu, 0, 0, 1, 1);
  pools.buffers.UseVertexBuffer(quad);
  device->SetTexture(0, nullptr);
  // The first pass scales the frame by 1 - a/255 and ignores the quad's colour; the second adds
  // the snapshot times a/255. With a = 51 that gives 80 % frame plus 20 % snapshot. Alpha blending
  // is not enabled here, so it must already be on.
  device->SetRenderState(RenderState::SrcBlend, gfx::Blend::Zero);
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
  device->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
  device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
  const gfx::Color tinted = gfx::ColorArgb(a, colour[0], colour[1], colour[2]);
  pools.buffers.FillScreenQuad(quad, 0, 0, 1, 1, tinted, 0, 0, 1, 1);
  device->SetTexture(0, texture);
  device->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
  device->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
}

}  // namespace scene
