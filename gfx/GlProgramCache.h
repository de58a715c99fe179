// GlProgramCache: the GL programs of the fixed-function emulation and of vertex shaders, one per
// distinct FixedFunctionKey, compiled on first use and kept for the device's life.
//
// A fixed open-addressed table: a lookup that hits hashes the key and compares bytes, nothing more,
// so the frame loop never allocates here. A miss generates the texts, compiles and links (load-time
// work; the scene's state combinations are few). The uniform locations of each program are looked up
// once at link time.
#pragma once

#include <GL/glcorearb.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "gfx/FixedFunctionShader.h"

namespace gfx {

struct GlFunctions;

struct GlProgramUniforms {
  GLint worldView = -1, projection = -1, normalMatrix = -1, viewportRect = -1, posFixup = -1;
  GLint lightDir = -1, lightDiffuse = -1, lightAmbient = -1, globalAmbient = -1;
  GLint matDiffuse = -1, matAmbient = -1, matEmissive = -1;
  GLint textureFactor = -1, alphaRef = -1, fogColor = -1, fogParams = -1;
  GLint shaderConstants = -1;
};

struct GlProgram {
  FixedFunctionKey key;
  GLuint program = 0;
  GlProgramUniforms uniforms;
  uint32_t uploadedSerial = 0;  // the device state serial whose values the uniforms hold
};

class GlProgramCache {
 public:
  static constexpr int kCapacity = 512;

  // The program for a key, made on a miss; null when it does not compile (the draw is then skipped).
  // shaderGlsl is the vertex shader's translated text for keys with a vertex shader.
  GlProgram* Find(const GlFunctions& gl, const FixedFunctionKey& key, std::string_view shaderGlsl);
  void Destroy(const GlFunctions& gl);
  int size() const { return count_; }
  // Programs that failed to build (each is tried once).
  int failures() const { return failures_; }

 private:
  std::array<GlProgram, kCapacity> slots_{};
  std::array<bool, kCapacity> used_{};
  int count_ = 0;
  int failures_ = 0;
};

}  // namespace gfx
