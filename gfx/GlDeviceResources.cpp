// Textures, vertex buffers and index buffers of the GL device.
#include "gfx/GlBuffers.h"
#include "gfx/GlDeviceImpl.h"
#include "gfx/GlTexture.h"

namespace gfx {

// Creates textures and buffers and keeps the texture bound to each stage. Creation methods null
// the output first and hand over an object only on success, with the reference belonging to the
// caller. While `pipe.failCreations` is above zero, CreateTexture uses up one count and returns
// `pipe.failResult` instead of creating anything.
HResult GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                Format format, Pool pool, Texture** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (pipe.failCreations > 0) {
    --pipe.failCreations;
    return pipe.failResult;
  }
  GlTexture* t = nullptr;
  const HResult hr = GlTexture::Create(this, width, height, levels, usage, format, pool, &t);
  *texture = t;
  return hr;
}

// No reference is taken, so binding does not keep a texture alive. Null empties the stage.
HResult GlDevice::SetTexture(uint32_t stage, Texture* texture) {
  if (stage >= kMaxTextureStages) return D3DERR_INVALIDCALL;
  // Bindings are weak (see GlPipelineState): a texture unbinds itself when it dies.
  pipe.textures[stage] = texture;
  return S_OK;
}

// An empty stage yields null with S_OK; otherwise the caller must release the added reference.
HResult GlDevice::GetTexture(uint32_t stage, Texture** texture) {
  if (stage >= kMaxTextureStages || !texture) return D3DERR_INVALIDCALL;
  *texture = pipe.textures[stage];
  if (*texture) (*texture)->AddRef();
  return S_OK;
}

HResult GlDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                     VertexBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0) return D3DERR_INVALIDCALL;
  auto* b = new GlVertexBuffer(this, length, usage, fvf, pool);
  // A constructor cannot return an error, so failure is read from Valid and the object is
  // released.
  if (!b->Valid()) {
    b->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *buffer = b;
  return S_OK;
}

HResult GlDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                    IndexBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // Indices are 16 or 32 bits wide; other formats are refused before anything is allocated.
  if (length == 0 || (format != Format::Index16 && format != Format::Index32)) return D3DERR_INVALIDCALL;
  auto* b = new GlIndexBuffer(this, length, usage, format, pool);
  if (!b->Valid()) {
    b->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *buffer = b;
  return S_OK;
}

}  // namespace gfx
