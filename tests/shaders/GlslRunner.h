// GlslRunner: runs translated vertex shaders on the GL driver and reads their outputs back.
//
// A hidden window of SDL's offscreen driver gives a GL 3.3 core context through EGL (llvmpipe on
// machines without a GPU). Each program is the translator's fragment with a main() that copies the
// outputs into transform-feedback varyings; points are drawn with rasterisation off and the captured
// outputs come back as ShaderOutputs. Test-only, on a context of its own; it loads GL and compiles
// through the graphics layer's own table and GlslBuild.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "gfx/ShaderInterpreter.h"

namespace gfx::test {

class GlslRunner {
 public:
  GlslRunner();
  ~GlslRunner();
  GlslRunner(const GlslRunner&) = delete;
  GlslRunner& operator=(const GlslRunner&) = delete;

  // Empty when the context came up; else what failed.
  const std::string& error() const { return error_; }

  // Compiles `fragment` (as TranslateShader returns it), runs it once per vertex and fills `outputs`.
  // Returns false with the driver's log in *log when compiling or linking fails.
  bool Run(const std::string& fragment, std::span<const ShaderInputs> vertices, const ShaderConstants& constants,
           std::vector<ShaderOutputs>& outputs, std::string* log);

 private:
  struct Gl;
  Gl* gl_ = nullptr;
  std::string error_;
};

}  // namespace gfx::test
