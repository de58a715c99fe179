#include "gfx/GlProgramCache.h"

#include <cstdio>
#include <string>

#include "gfx/GlFunctions.h"

namespace gfx {
namespace {

GLuint CompileStage(const GlFunctions& gl, GLenum type, const std::string& text) {
  const GLuint shader = gl.CreateShader(type);
  const char* src = text.c_str();
  gl.ShaderSource(shader, 1, &src, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "glenmoor: %s shader does not compile: %s\n",
                 type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const GlFunctions& gl, const std::string& vs, const std::string& fs) {
  const GLuint v = CompileStage(gl, GL_VERTEX_SHADER, vs);
  const GLuint f = v ? CompileStage(gl, GL_FRAGMENT_SHADER, fs) : 0;
  if (!v || !f) {
    if (v) gl.DeleteShader(v);
    return 0;
  }
  const GLuint p = gl.CreateProgram();
  gl.AttachShader(p, v);
  gl.AttachShader(p, f);
  gl.LinkProgram(p);
  gl.DeleteShader(v);
  gl.DeleteShader(f);
  GLint ok = 0;
  gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl.GetProgramInfoLog(p, sizeof log, nullptr, log);
    std::fprintf(stderr, "glenmoor: program does not link: %s\n", log);
    gl.DeleteProgram(p);
    return 0;
  }
  return p;
}

void LookUp(const GlFunctions& gl, GlProgram& p) {
  auto u = [&](const char* name) { return gl.GetUniformLocation(p.program, name); };
  GlProgramUniforms& l = p.uniforms;
  l.worldView = u("ffWorldView");
  l.projection = u("ffProjection");
  l.normalMatrix = u("ffNormalMatrix");
  l.viewportRect = u("ffViewportRect");
  l.posFixup = u("ffPosFixup");
  l.lightDir = u("ffLightDir");
  l.lightDiffuse = u("ffLightDiffuse");
  l.lightAmbient = u("ffLightAmbient");
  l.globalAmbient = u("ffGlobalAmbient");
  l.matDiffuse = u("ffMatDiffuse");
  l.matAmbient = u("ffMatAmbient");
  l.matEmissive = u("ffMatEmissive");
  l.textureFactor = u("ffTextureFactor");
  l.alphaRef = u("ffAlphaRef");
  l.fogColor = u("ffFogColor");
  l.fogParams = u("ffFogParams");
  l.shaderConstants = u("vsC[0]");
  gl.UseProgram(p.program);
  gl.Uniform1i(u("ffTexture0"), 0);
  gl.Uniform1i(u("ffTexture1"), 1);
}

}  // namespace

GlProgram* GlProgramCache::Find(const GlFunctions& gl, const FixedFunctionKey& key,
                                std::string_view shaderGlsl) {
  uint32_t i = key.Hash() % kCapacity;
  for (int probe = 0; probe < kCapacity; ++probe, i = (i + 1) % kCapacity) {
    if (!used_[i]) break;
    if (slots_[i].key == key) return slots_[i].program ? &slots_[i] : nullptr;
  }
  if (used_[i]) {
    // Full: the scene never comes near this; recycle the slot the key hashes to.
    gl.DeleteProgram(slots_[i].program);
    --count_;
  }
  GlProgram& p = slots_[i];
  p = GlProgram{};
  p.key = key;
  used_[i] = true;
  ++count_;
  p.program = Link(gl, FixedFunctionVertexSource(key, shaderGlsl), FixedFunctionFragmentSource(key));
  if (!p.program) {
    ++failures_;
    return nullptr;
  }
  LookUp(gl, p);
  return &p;
}

void GlProgramCache::Destroy(const GlFunctions& gl) {
  for (int i = 0; i < kCapacity; ++i) {
    if (used_[i] && slots_[i].program) gl.DeleteProgram(slots_[i].program);
    used_[i] = false;
    slots_[i] = GlProgram{};
  }
  count_ = 0;
}

}  // namespace gfx
