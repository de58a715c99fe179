// Streams, indices and draws of the GL device.
#include "gfx/GlDeviceImpl.h"

namespace gfx {

HResult GlDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  if (buffer) buffer->AddRef();
  SafeRelease(pipe.stream0);
  pipe.stream0 = buffer;
  pipe.stream0Stride = stride;
  return S_OK;
}

HResult GlDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) {
  if (buffer) buffer->AddRef();
  SafeRelease(pipe.indices);
  pipe.indices = buffer;
  pipe.baseVertexIndex = baseVertexIndex;
  return S_OK;
}

HResult GlDevice::DrawPrimitive(PrimitiveType, uint32_t, uint32_t) {
  if (!core.inScene) return D3DERR_INVALIDCALL;
  return E_NOTIMPL;
}

HResult GlDevice::DrawIndexedPrimitive(PrimitiveType, uint32_t, uint32_t, uint32_t, uint32_t) {
  if (!core.inScene) return D3DERR_INVALIDCALL;
  return E_NOTIMPL;
}

HResult GlDevice::DrawPrimitiveUP(PrimitiveType, uint32_t, const void*, uint32_t) {
  if (!core.inScene) return D3DERR_INVALIDCALL;
  return E_NOTIMPL;
}

}  // namespace gfx
