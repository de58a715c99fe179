// Vertex shaders and the constant file of the GL device.
//
// A shader is made from its declaration (what each input register reads from stream 0) and its token
// stream; both come from outside and are checked by their parsers before anything else sees them.
// The token stream is translated to GLSL once; the program that runs it is made at the first draw
// for each pixel-side state, like every fixed-function program.
#include <cstdio>
#include <cstring>
#include <memory>

#include "gfx/GlDeviceImpl.h"
#include "gfx/GlslBuild.h"
#include "gfx/ShaderProgram.h"
#include "gfx/ShaderTranslator.h"

namespace gfx {
namespace {

GlVertexShader* Slot(GlPipelineState& pipe, uint32_t handle) {
  if (!IsVertexShaderHandle(handle)) return nullptr;
  const uint32_t i = handle - kVertexShaderHandleBase - 1;
  return i < kMaxVertexShaders && pipe.shaders[i].used ? &pipe.shaders[i] : nullptr;
}

// The translated text compiles as a vertex stage here, so a shader the driver refuses fails at
// creation rather than silently drawing nothing later.
bool Compiles(const GlFunctions& gl, const std::string& glsl) {
  FixedFunctionKey key;
  key.vertexShader = 1;
  const std::string text = FixedFunctionVertexSource(key, glsl);
  std::string log;
  const GLuint shader = CompileGlsl(gl, GL_VERTEX_SHADER, text.c_str(), &log);
  if (!shader) {
    std::fprintf(stderr, "glenmoor: translated vertex shader does not compile: %s\n", log.c_str());
    return false;
  }
  gl.DeleteShader(shader);
  return true;
}

}  // namespace

HResult GlDevice::CreateVertexShader(const uint32_t* declaration, const uint32_t* function,
                                     uint32_t* handle, uint32_t) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = 0;
  if (!declaration || !function) return D3DERR_INVALIDCALL;
  if (pipe.shaderCount >= kMaxVertexShaders) return E_OUTOFMEMORY;
  VertexDeclaration decl;
  std::string error;
  if (!ParseVertexDeclaration(declaration, decl, &error)) {
    std::fprintf(stderr, "glenmoor: vertex declaration refused: %s\n", error.c_str());
    return D3DERR_INVALIDCALL;
  }
  // Only stream 0 exists on this device.
  for (int i = 0; i < decl.elementCount; ++i) {
    if (decl.elements[size_t(i)].stream != 0) return D3DERR_INVALIDCALL;
  }
  const size_t words = MeasureShader(function);
  auto program = std::make_unique<ShaderProgram>();
  if (words == 0 || !DecodeShader(std::span(function, words), *program, &error)) {
    std::fprintf(stderr, "glenmoor: vertex shader refused: %s\n", error.c_str());
    return D3DERR_INVALIDCALL;
  }
  std::string glsl = TranslateShader(*program);
  MakeCurrent();
  if (!Compiles(core.gl, glsl)) return D3DERR_INVALIDCALL;
  const uint32_t index = pipe.shaderCount++;
  GlVertexShader& s = pipe.shaders[index];
  s.used = true;
  s.declaration = decl;
  s.glsl = std::move(glsl);
  *handle = kVertexShaderHandleBase + 1 + index;
  return S_OK;
}

HResult GlDevice::SetVertexShader(uint32_t handleOrFvf) {
  if (IsVertexShaderHandle(handleOrFvf)) {
    GlVertexShader* s = Slot(pipe, handleOrFvf);
    if (!s) return D3DERR_INVALIDCALL;
    // Constants of the declaration are loaded whenever the shader is set.
    const VertexDeclaration& d = s->declaration;
    for (int i = 0; i < d.constantCount; ++i) {
      const DeclarationConstant& c = d.constants[size_t(i)];
      if (c.reg < kVertexShaderConstants) pipe.shaderConstants[c.reg] = c.value;
    }
    ++pipe.serial;
  }
  pipe.vertexShader = handleOrFvf;
  return S_OK;
}

HResult GlDevice::GetVertexShader(uint32_t* handleOrFvf) {
  if (!handleOrFvf) return D3DERR_INVALIDCALL;
  *handleOrFvf = pipe.vertexShader;
  return S_OK;
}

HResult GlDevice::DeleteVertexShader(uint32_t handle) {
  GlVertexShader* s = Slot(pipe, handle);
  if (!s) return D3DERR_INVALIDCALL;
  s->used = false;
  s->glsl.clear();
  if (pipe.vertexShader == handle) pipe.vertexShader = 0;
  return S_OK;
}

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
