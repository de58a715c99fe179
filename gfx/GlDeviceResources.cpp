// Textures, vertex buffers and index buffers of the GL device.
#include "gfx/GlDeviceImpl.h"

namespace gfx {

HResult GlDevice::CreateTexture(uint32_t, uint32_t, uint32_t, uint32_t, Format, Pool,
                                Texture** texture) {
  if (texture) *texture = nullptr;
  return E_NOTIMPL;
}

HResult GlDevice::SetTexture(uint32_t stage, Texture* texture) {
  if (stage >= kMaxTextureStages) return D3DERR_INVALIDCALL;
  if (texture) texture->AddRef();
  SafeRelease(pipe.textures[stage]);
  pipe.textures[stage] = texture;
  return S_OK;
}

HResult GlDevice::GetTexture(uint32_t stage, Texture** texture) {
  if (stage >= kMaxTextureStages || !texture) return D3DERR_INVALIDCALL;
  *texture = pipe.textures[stage];
  if (*texture) (*texture)->AddRef();
  return S_OK;
}

HResult GlDevice::CreateVertexBuffer(uint32_t, uint32_t, uint32_t, Pool, VertexBuffer** buffer) {
  if (buffer) *buffer = nullptr;
  return E_NOTIMPL;
}

HResult GlDevice::CreateIndexBuffer(uint32_t, uint32_t, Format, Pool, IndexBuffer** buffer) {
  if (buffer) *buffer = nullptr;
  return E_NOTIMPL;
}

}  // namespace gfx
