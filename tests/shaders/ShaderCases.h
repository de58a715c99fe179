// The instruction table shared by the interpreter and GPU tests: a body of vs.1.1 text ending in a
// write of oT0, run against the fixture's inputs and constants, and the result worked out by hand.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/ShaderInterpreter.h"

namespace gfx::test {

struct ShaderCase {
  const char* body;
  ShaderVector expected;  // oT0
};

// v0 (1, 2, 3, 4), v1 (0.5 x4), v2 (9, 4, 4, 9), v3 (9, 0.5, 9, 0.5), v4 (1.25, -1.25, 3.5, 7.75);
// c0 (2 x4), c1 (0, 1, -4, 8), c2 (4, 0.25, 12, -0.375), c3 (5.7, -0.5, 2.5, -1.5),
// c4-c7 the rows (1,0,0,0) (0,2,0,0) (0,0,3,0) (1,1,1,1), c8 (0.5, 0.25, 0, 2),
// c9 (-0.5, 0.25, 0, 2), c10 (0.5, -0.25, 0, 2), c11 (1, 2, 0, 200), c95 (7, 7, 7, 7).
ShaderInputs CaseInputs();
ShaderConstants CaseConstants();

std::span<const ShaderCase> ShaderCases();

}  // namespace gfx::test
