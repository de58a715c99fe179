/*
 * Turns a fixed-function key into a linked GL program, building it when the key is first asked
 * for. Find probes the table linearly from the key's hash; on a miss it generates both shader
 * texts, builds them and has LookUp record the uniform locations. A failed build keeps its slot
 * with program 0, so later lookups return null without compiling again. Destroy empties the table
 * and needs the GL context still there.
 */
#include "gfx/GlProgramCache.h"

#include <cstdio>
#include <string>

#include "gfx/GlFunctions.h"
#include "gfx/GlslBuild.h"

namespace gfx {
namespace {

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
  // Uniform1i writes to the current program, hence the bind. The sampler units are stored in the
  // program itself, so setting them once is enough.
  gl.UseProgram(p.program);
  gl.Uniform1i(u("ffTexture0"), 0);
  gl.Uniform1i(u("ffTexture1"), 1);
}

}  // namespace

GlProgram* GlProgramCache::Find(const GlFunctions& gl, const FixedFunctionKey& key,
                                std::string_view shaderGlsl) {
  uint32_t i = key.Hash() % kCapacity;
  for (int probe = 0; probe < kCapacity; ++probe, i = (i + 1) % kCapacity) {
    // Single slots are never emptied, so the first free one proves that the key is absent.
    if (!used_[i]) break;
    if (slots_[i].key == key) return slots_[i].program ? &slots_[i] : nullptr;
  }
  if (used_[i]) {
    // Full: the scene never comes near this; recycle the slot the key hashes to.
    gl.DeleteProgram(slots_[i].program);
    --count_;
  }
  GlProgram& p = slots_[i];
  // This also puts uploadedSerial back to 0, while the state's serial starts at 1, so the new
  // program counts as not yet holding the current values.
  p = GlProgram{};
  p.key = key;
  used_[i] = true;
  ++count_;
  std::string log;
  p.program = BuildGlslProgram(gl, FixedFunctionVertexSource(key, shaderGlsl).c_str(),
                               FixedFunctionFragmentSource(key).c_str(), &log);
  if (!p.program) {
    std::fprintf(stderr, "glenmoor: %s\n", log.c_str());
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
