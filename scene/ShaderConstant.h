// ShaderConstant: one vertex-shader constant register and its value.
//
// The river and the grass keep the constants their shaders read in tables of these, so the draw that
// loads them and the tests that run the shader texts on them share one list.
#pragma once

#include <array>
#include <cstdint>

namespace scene {

struct ShaderConstant {
  uint32_t reg;
  std::array<float, 4> value;
};

}  // namespace scene
