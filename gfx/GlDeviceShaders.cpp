// Vertex shaders and the constant file of the GL device.
#include <cstring>

#include "gfx/GlDeviceImpl.h"

namespace gfx {

HResult GlDevice::CreateVertexShader(const uint32_t*, const uint32_t*, uint32_t* handle, uint32_t) {
  if (handle) *handle = 0;
  return E_NOTIMPL;
}

HResult GlDevice::SetVertexShader(uint32_t handleOrFvf) {
  pipe.vertexShader = handleOrFvf;
  return S_OK;
}

HResult GlDevice::GetVertexShader(uint32_t* handleOrFvf) {
  if (!handleOrFvf) return D3DERR_INVALIDCALL;
  *handleOrFvf = pipe.vertexShader;
  return S_OK;
}

HResult GlDevice::DeleteVertexShader(uint32_t) { return D3DERR_INVALIDCALL; }

HResult GlDevice::SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) {
  if (!data || reg >= kVertexShaderConstants || count > kVertexShaderConstants - reg) {
    return D3DERR_INVALIDCALL;
  }
  std::memcpy(pipe.shaderConstants[reg].data(), data, size_t(count) * 4 * sizeof(float));
  ++pipe.serial;
  return S_OK;
}

HResult GlDevice::GetVertexShaderConstant(uint32_t reg, void* data, uint32_t count) {
  if (!data || reg >= kVertexShaderConstants || count > kVertexShaderConstants - reg) {
    return D3DERR_INVALIDCALL;
  }
  std::memcpy(data, pipe.shaderConstants[reg].data(), size_t(count) * 4 * sizeof(float));
  return S_OK;
}

}  // namespace gfx
