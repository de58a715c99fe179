// ShaderInterpreter: runs a vs.1.x program (see ShaderProgram.h) for one vertex on the CPU.
//
// It computes what the translated GLSL computes (ShaderTranslator.h states the rules: scalar
// component, rcp/rsq/log special values, expp/logp, frc, a0 rounding, zero for relative reads
// outside c0-c95, output defaults and clamping), in single precision, so that tests can check a
// shader's effect at chosen vertices against formulas and against the GPU.
//
// Plain data in, plain data out; no allocation, no device, no state between calls.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "gfx/ShaderDeclaration.h"
#include "gfx/ShaderProgram.h"

namespace gfx {

using ShaderVector = std::array<float, 4>;

struct ShaderInputs {
  // An input the vertex does not supply reads as (0, 0, 0, 1), as a declaration leaves it.
  std::array<ShaderVector, kShaderInputCount> v = Fill({0, 0, 0, 1});

  static constexpr std::array<ShaderVector, kShaderInputCount> Fill(ShaderVector value) {
    std::array<ShaderVector, kShaderInputCount> all{};
    for (ShaderVector& x : all) x = value;
    return all;
  }
};

struct ShaderConstants {
  std::array<ShaderVector, kShaderConstCount> c{};  // as SetVertexShaderConstant leaves them
};

struct ShaderOutputs {
  ShaderVector pos{};
  ShaderVector d0{};
  ShaderVector d1{};
  std::array<ShaderVector, kShaderTexCoordCount> t{};
  float fog = 0;
  float pts = 0;
};

// Fills the registers a declaration loads from one vertex: streams[s] holds that vertex's bytes in
// stream s (little-endian, from the vertex's first byte on). Registers the declaration does not load
// are left as they are. Returns false, loading nothing, when an element lies outside its bytes.
bool LoadShaderInputs(const VertexDeclaration& declaration, std::span<const std::span<const uint8_t>> streams,
                      ShaderInputs& inputs);

// The program must have come from AssembleShader or DecodeShader.
void RunShader(const ShaderProgram& program, const ShaderInputs& inputs, const ShaderConstants& constants,
               ShaderOutputs& outputs);

}  // namespace gfx
