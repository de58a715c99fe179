// The clock and frame-rate overlays and the glyphs they draw with.
//
// Every glyph is a textured quad drawn twice through the one 4-vertex buffer the loading screen made:
// first multiplying the frame by the inverse of a slightly larger copy (a soft shadow that keeps the
// digits legible over a bright sky), then adding the glyph in the overlay colour. Positions and sizes
// are fractions of the viewport, so the overlay keeps its proportions on any size of window.
#include "app/OverlayText.h"
#include "app/ScreenSaverApp.h"
#include "media/BufferPool.h"
#include "media/MediaArchive.h"
#include "media/ResourceBlob.h"
#include "media/TextureTable.h"

#include <cstdlib>
#include <cstring>

namespace app {

namespace {

constexpr int kDigitsArchive = 452;
constexpr const char* kDigitsFolder = "Digits\\";
constexpr const char* kGlyphFiles[15] = {
    "digit_0.JPG", "digit_1.JPG", "digit_2.JPG",    "digit_3.JPG",   "digit_4.JPG",
    "digit_5.JPG", "digit_6.JPG", "digit_7.JPG",    "digit_8.JPG",   "digit_9.JPG",
    "digit_ddot.JPG", "digit_dot.JPG", "digit_A.JPG", "digit_M.JPG", "digit_P.JPG",
};
// The shadow copy is this much larger than the glyph and shares its top-left corner.
constexpr float kShadowScale = 1.07f;

}  // namespace

void ScreenSaverApp::LoadDigitGlyphs(gfx::Device*) {
  media::ResourceBlob blob;
  media::LoadResourceBlob(*resources, &blob, kDigitsArchive);
  for (size_t i = 0; i < digitGlyphs.size(); ++i) {
    char path[64];
    std::strcpy(path, kDigitsFolder);
    std::strcat(path, kGlyphFiles[i]);
    digitGlyphs[i] = {};
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // No entry of our archives is enciphered, so no key goes with the lookup (as for the world's).
    // A missing entry leaves its glyph without a texture; its quads are drawn in the plain colour.
    if (!media::ExtractEntry(&data, &size, path, &blob, nullptr)) continue;
    digitGlyphs[i] = pools.textures.LoadTexture(data, size, kGlyphFiles[i], kDigitsFolder, true);
    std::free(data);
  }
  log.Write("Load Digit textures complete");
}

void ScreenSaverApp::DrawOverlays(gfx::Device* d) {
  using gfx::RenderState;
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  d->SetTexture(0, nullptr);
  d->SetRenderState(RenderState::AlphaRef, 0);
  pools.buffers.UseVertexBuffer(quadBuffer);
  // Without the loading screen's quad there is nothing to draw the glyphs with (and a draw would
  // read whatever buffer was selected before).
  const bool quadReady = quadBuffer >= 0 && quadBuffer < pools.buffers.vertexBufferCount &&
                         pools.buffers.vertexSlots[size_t(quadBuffer)].buffer != nullptr;
  const gfx::Color tint = 0xFF000000u | uint32_t(overlayColor[0]) << 16 | uint32_t(overlayColor[1]) << 8 |
                          uint32_t(overlayColor[2]);
  const float advance = glyphWidth * glyphAdvance;
  auto drawLine = [&](const GlyphLine& line, float x0, float y) {
    for (int n = 0; n < line.count; ++n) {
      const int glyph = line.glyphs[size_t(n)];
      if (glyph == kNoGlyph) continue;
      const float x = x0 + float(n) * advance;
      pools.textures.SetTexture(0, digitGlyphs[size_t(glyph)].index);
      d->SetRenderState(RenderState::SrcBlend, gfx::Blend::Zero);
      d->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcColor);
      pools.buffers.FillScreenQuad(quadBuffer, x, y, kShadowScale * glyphWidth, kShadowScale * glyphHeight,
                                   0xFFFFFFFFu, 0, 0, 1, 1);
      d->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
      d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
      d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
      pools.buffers.FillScreenQuad(quadBuffer, x, y, glyphWidth, glyphHeight, tint, 0, 0, 1, 1);
      d->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
    }
  };
  if (quadReady && settings.ShowTime != 0) {
    const bool twentyFourHour = settings.DigClock_24H != 0;
    // The 12-hour text is two glyphs longer and starts two advances earlier, so both end alike.
    drawLine(ClockLine(clock->LocalTime(), twentyFourHour), twentyFourHour ? clockX : clockX - 2 * advance,
             clockY);
  }
  if (quadReady && settings.ShowFPS != 0) drawLine(CounterLine(framesPerSecond), fpsX, fpsY);
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
}

}  // namespace app
