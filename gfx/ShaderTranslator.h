// ShaderTranslator: a vs.1.x program (see ShaderProgram.h) as a fragment of GLSL 3.30 core.
//
// Contract with the drawing code that compiles the result. The fragment has no #version line and no
// main(); the caller prepends "#version 330 core" and appends a main() that calls RunVertexShader()
// and maps the outputs below to gl_Position and its own varyings. It declares:
//
//   layout(location = N) in vec4 vsInN;   one for each input register vN the program reads; an
//                                         attribute the stream does not supply should be given the
//                                         generic value (0, 0, 0, 1)
//   uniform vec4 vsC[96];                 c0-c95 exactly as SetVertexShaderConstant left them; the
//                                         program's own `def` constants are applied inside the function
//                                         and win over these registers
//   vec4 vsOutPos;                        oPos, clip space exactly as the program wrote it (Direct3D
//                                         depth range 0..w; no transposition, no flip)
//   vec4 vsOutD0, vsOutD1;                oD0, oD1, clamped to [0, 1]
//   vec4 vsOutT[8];                       oT0-oT7
//   float vsOutFog, vsOutPts;             x of oFog (clamped to [0, 1]) and of oPts
//   void RunVertexShader();               computes the outputs for the current vertex
//
// Outputs the program leaves unwritten keep these defaults: vsOutPos (0, 0, 0, 1), vsOutD0 (1, 1, 1, 1),
// vsOutD1 (0, 0, 0, 0), vsOutT[i] (0, 0, 0, 1), vsOutFog 1 (no fog), vsOutPts 1. Temporaries start at 0
// and a0.x at 0. Every other name the fragment declares begins with "vs"; the caller must not declare
// names of that form.
//
// The arithmetic is Direct3D's, the same as ShaderInterpreter's: scalar instructions read the
// component in the fourth swizzle slot; rcp and rsq give 1 exactly for 1 and FLT_MAX for 0 (rsq of
// |x|); log and logp of 0 give -FLT_MAX; expp and logp give their four-component vs.1.1 results;
// frc writes only x and y; mov to a0.x takes floor(x); a relative read outside c0-c95 gives zero.
//
// Runs at load time and allocates its text; never touches a device.
#pragma once

#include <string>

#include "gfx/ShaderProgram.h"

namespace gfx {

// The program must have come from AssembleShader or DecodeShader.
std::string TranslateShader(const ShaderProgram& program);

}  // namespace gfx
