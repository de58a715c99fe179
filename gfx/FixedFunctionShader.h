// FixedFunctionShader: the GLSL that stands in for the fixed-function pipeline, generated from a small
// key that holds every state which changes the program's code.
//
// The device builds a FixedFunctionKey from its state before each draw, looks it up in its program
// cache and, on a miss only, generates and compiles the texts made here. State that is only a
// number (matrices, colours, the alpha reference, the texture factor, fog distances) travels in
// uniforms, so it never makes a new program. The vertex side is either generated (lighting, vertex
// colours, texture-coordinate routing, pre-transformed positions) or, for a vertex shader, the
// translator's fragment wrapped in a main() that maps its outputs; the pixel side is always the
// texture-stage emulation.
//
// Conventions of the texts (the device must match them): attributes of a vertex format at
// kAttrib* locations, shader inputs vN at location N; clip positions leave the vertex program in
// Direct3D's form and pass through ffPosFixup (half-pixel shift, y direction, depth range); texture
// coordinates are used unchanged (rows are uploaded top first).
//
// Pure text generation: no GL, no state; allocates only the strings it returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gfx/Types.h"

namespace gfx {

// Texture stages the emulation runs; later stages are treated as disabled.
constexpr int kFixedFunctionStages = 2;

// Attribute locations of vertex-format elements.
constexpr int kAttribPosition = 0;
constexpr int kAttribNormal = 1;
constexpr int kAttribDiffuse = 2;
constexpr int kAttribSpecular = 3;
constexpr int kAttribTexCoord0 = 4;  // sets 0..7 at 4..11

struct FixedFunctionStage {
  uint8_t colorOp = TextureOp::Disable;
  uint8_t colorArg1 = TextureArg::Texture;
  uint8_t colorArg2 = TextureArg::Current;
  uint8_t alphaOp = TextureOp::Disable;
  uint8_t alphaArg1 = TextureArg::Texture;
  uint8_t alphaArg2 = TextureArg::Current;
  uint8_t texCoordSet = 0;  // which coordinate set of the vertex feeds the stage
  uint8_t textured = 0;     // a texture is bound
};

// Every member is a small integer and the struct has no padding, so keys compare and hash as bytes.
struct FixedFunctionKey {
  uint32_t fvf = 0;           // vertex format of a fixed-function draw; 0 with a vertex shader
  uint32_t vertexShader = 0;  // the shader's handle; 0 for fixed function
  uint8_t lighting = 0;       // lit by light 0 (only vertices with XYZ are ever lit)
  uint8_t lightEnabled = 0;   // light 0 is on and directional
  uint8_t normalizeNormals = 0;
  uint8_t colorVertex = 0;
  uint8_t diffuseSource = 0;  // MaterialSource values
  uint8_t ambientSource = 0;
  uint8_t emissiveSource = 0;
  uint8_t specularEnable = 0;
  uint8_t fogMode = 0;        // FogMode value in use (table mode, else vertex mode); 0 when fog is off
  uint8_t alphaFunc = 0;      // Cmp value; 0 when the alpha test is off
  uint8_t pad[2] = {};
  FixedFunctionStage stages[kFixedFunctionStages];

  bool operator==(const FixedFunctionKey& o) const;
  uint32_t Hash() const;
};
static_assert(sizeof(FixedFunctionKey) == 20 + 8 * kFixedFunctionStages);

// Whether a stage's operation reads its texture (a stage that would sample a missing texture is
// skipped, with every stage after it).
bool StageReadsTexture(const FixedFunctionStage& stage);

// Program texts for a key. vertexShaderGlsl is the translator's fragment (no #version, no main) when
// key.vertexShader is set, and ignored otherwise.
std::string FixedFunctionVertexSource(const FixedFunctionKey& key,
                                      std::string_view vertexShaderGlsl = {});
std::string FixedFunctionFragmentSource(const FixedFunctionKey& key);

}  // namespace gfx
