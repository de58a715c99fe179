// The loading screen: a picture over the whole viewport and four corner pieces blended over it,
// presented twice so that both buffers of the flip chain show it while the scene loads. The images
// live only while it draws; the 4-vertex quad it makes stays for the overlays.
#include "app/ScreenSaverApp.h"
#include "gfx/D3dxTexture.h"
#include "media/BufferPool.h"
#include "platform/Resources.h"

namespace app {

namespace {

constexpr int kBackground = 499;
// The corner pieces, each 256 x 128 pixels whatever the viewport's size.
constexpr float kCornerWidth = 256, kCornerHeight = 128;

gfx::Texture* LoadingTexture(gfx::Device* d, const platform::ResourceSet& resources, int id) {
  const std::span<const uint8_t> bytes = resources.Find("CustomData", id);
  gfx::Texture* texture = nullptr;
  if (gfx::Succeeded(gfx::CreateTextureFromFileInMemoryEx(
          d, bytes.data(), uint32_t(bytes.size()), 0, 0, 0, 0, gfx::Format::Unknown, gfx::Pool::Managed,
          gfx::kDefault, gfx::kDefault, 0, nullptr, nullptr, &texture)))
    return texture;
  // A device that cannot take the picture at its size or format may still take a small 16-bit one.
  texture = nullptr;
  if (gfx::Succeeded(gfx::CreateTextureFromFileInMemoryEx(
          d, bytes.data(), uint32_t(bytes.size()), 128, 128, 0, 0, gfx::Format::R5G6B5, gfx::Pool::Managed,
          gfx::kDefault, gfx::kDefault, 0, nullptr, nullptr, &texture)))
    return texture;
  return nullptr;
}

}  // namespace

gfx::HResult ScreenSaverApp::ShowLoadingScreen(gfx::Device* d) {
  using gfx::RenderState;
  using gfx::TextureStageState;
  log.Write("Load Not_table_alpha texture complete");

  pools.buffers.CreatePoolVertexBuffer(quadBuffer, media::kFvfScreen, 4);
  if (auto* v = reinterpret_cast<media::ScreenVertex*>(pools.buffers.LockVertices(quadBuffer))) {
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) v[i] = {0, 0, 0.99f, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
    pools.buffers.UnlockVertices(quadBuffer);
  }

  // Drawn in this order: the background, then the corners bottom-right, bottom-left, top-left, top-right.
  constexpr int kImages[5] = {kBackground, 493, 494, 495, 497};
  gfx::Texture* textures[5] = {};
  for (int i = 0; i < 5; ++i) textures[i] = LoadingTexture(d, *resources, kImages[i]);
  log.Write("Load Loading Texture complete.");

  // The corner pieces' alpha is the texture's: the scene's state takes stage 0's alpha from the
  // vertex colour alone, which would draw their transparent parts as opaque black plates. So the
  // alpha arguments are set with the operation, and kept and given back like it.
  uint32_t blend = 0, source = 0, destination = 0, alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
  d->GetRenderState(RenderState::AlphaBlendEnable, &blend);
  d->GetRenderState(RenderState::SrcBlend, &source);
  d->GetRenderState(RenderState::DestBlend, &destination);
  d->GetTextureStageState(0, TextureStageState::AlphaOp, &alphaOp);
  d->GetTextureStageState(0, TextureStageState::AlphaArg1, &alphaArg1);
  d->GetTextureStageState(0, TextureStageState::AlphaArg2, &alphaArg2);

  for (int present = 0; present < 2; ++present) {
    d->Clear(0, nullptr, gfx::Clear::ZBuffer, 0, 1.0f, 0);
    d->BeginScene();
    gfx::Viewport viewport;
    d->GetViewport(&viewport);
    d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);

    pools.buffers.FillScreenQuad(quadBuffer, 0, 0, 1, 1, 0xFFFFFFFFu, 0, 0, 1, 1);
    pools.buffers.UseVertexBuffer(quadBuffer);
    d->SetTexture(0, textures[0]);
    d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
    d->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
    d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
    d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    d->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);

    const float w = kCornerWidth / float(viewport.Width), h = kCornerHeight / float(viewport.Height);
    const float corners[4][2] = {{1 - w, 1 - h}, {0, 1 - h}, {0, 0}, {1 - w, 0}};
    for (int i = 0; i < 4; ++i) {
      pools.buffers.FillScreenQuad(quadBuffer, corners[i][0], corners[i][1], w, h, 0xFFFFFFFFu, 0, 0, 1, 1);
      d->SetTexture(0, textures[i + 1]);
      d->SetTextureStageState(0, TextureStageState::AlphaOp, gfx::TextureOp::Modulate);
      d->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::TextureArg::Texture);
      d->SetTextureStageState(0, TextureStageState::AlphaArg2, gfx::TextureArg::Diffuse);
      d->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
    }

    d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
    d->EndScene();
    presentParity = 1 - presentParity;
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }
  log.Write("Draw Loading Screen complete.");
  d->SetTexture(0, nullptr);
  for (gfx::Texture*& t : textures) gfx::SafeRelease(t);
  log.Write("Unload Loading Data complete.");

  d->SetRenderState(RenderState::AlphaBlendEnable, blend);
  d->SetRenderState(RenderState::SrcBlend, source);
  d->SetRenderState(RenderState::DestBlend, destination);
  d->SetTextureStageState(0, TextureStageState::AlphaOp, alphaOp);
  d->SetTextureStageState(0, TextureStageState::AlphaArg1, alphaArg1);
  d->SetTextureStageState(0, TextureStageState::AlphaArg2, alphaArg2);
  return 0;
}

}  // namespace app
